/*
 * Tests of a process-wide table of named values that the running program sets for itself. One test
 * walks through storing, replacing and clearing; the other lets a writer and a reader thread work
 * on the same name at once. The table is shared by both tests, so each one clears it at its end.
 */
#include "core/values/programenvironment.h"

#include <QTest>
#include <QtConcurrent>

class TestProgramEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storesReplacesAndClears();
    void readersSeeWholeValuesWhileWritersChangeThem();
};

void TestProgramEnvironment::storesReplacesAndClears()
{
    const QString name = QStringLiteral("DBDATE");
    QCOMPARE(NYX::programEnvironmentValue(name), QString());
    NYX::setProgramEnvironmentValue(name, QStringLiteral("DMY4."));
    NYX::setProgramEnvironmentValue(QStringLiteral("DBMONEY"), QStringLiteral(","));
    QCOMPARE(NYX::programEnvironmentValue(name), QStringLiteral("DMY4."));
    // Names are case-sensitive: "dbdate" finds nothing although DBDATE is set.
    QCOMPARE(NYX::programEnvironmentValue(QStringLiteral("dbdate")), QString());
    NYX::setProgramEnvironmentValue(name, QStringLiteral("MDY4/"));
    QCOMPARE(NYX::programEnvironmentValue(name), QStringLiteral("MDY4/"));
    NYX::clearProgramEnvironment();
    QCOMPARE(NYX::programEnvironmentValue(name), QString());
    QCOMPARE(NYX::programEnvironmentValue(QStringLiteral("DBMONEY")), QString());
}

void TestProgramEnvironment::readersSeeWholeValuesWhileWritersChangeThem()
{
    const QString name = QStringLiteral("DBDATE");
    const QStringList values{QStringLiteral("DMY4."), QStringLiteral("Y4MD-")};
    // Set before the threads start; otherwise an early read would find no value and be counted as
    // torn.
    NYX::setProgramEnvironmentValue(name, values.first());
    constexpr int rounds = 20000;

    QFuture<void> writer = QtConcurrent::run([&] {
        for (int i = 0; i < rounds; ++i) {
            NYX::setProgramEnvironmentValue(name, values.at(i % 2));
            // Fifty further names, V0 to V49, make the table grow while the reader looks up its
            // entry.
            NYX::setProgramEnvironmentValue(QStringLiteral("V%1").arg(i % 50), values.at(i % 2));
        }
    });
    QFuture<int> reader = QtConcurrent::run([&] {
        int torn = 0;
        // A mixture of the two values, such as "DMMD-", is in neither list entry and adds one.
        for (int i = 0; i < rounds; ++i)
            torn += values.contains(NYX::programEnvironmentValue(name)) ? 0 : 1;
        return torn;
    });
    writer.waitForFinished();
    QCOMPARE(reader.result(), 0);
    NYX::clearProgramEnvironment();
}

QTEST_GUILESS_MAIN(TestProgramEnvironment)
#include "tst_programenvironment.moc"
