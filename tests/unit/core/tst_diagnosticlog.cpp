/*
 * Exercises the diagnostic log and the password masking on real files in the application's data
 * folder. Lines are handed to a queue, so the tests read a log through readAll, which flushes the
 * queue before it opens the file; one test instead polls the file without a flush. The folder path
 * is found once in initTestCase, before the tests run, and is shared through m_folder. The tests
 * use separate log names, so their contents do not mix. One test deletes the whole folder and
 * relies on the next write to create it again for the tests that follow.
 */
#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "core/log/secretmask.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// A Qt message handler is a plain function without an object of its own, so what it catches has to
// be kept at file level.
QStringList s_messages;

// The message type is ignored, so a warning or an info message would raise the count just as a
// debug message does.
void collectMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_messages.append(message);
}

// The file with every line queued so far.
QByteArray readAll(const QString &path)
{
    // Lines still waiting in the queue would be missing from the bytes read below.
    NYX::flushDiagnosticLogs();
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing log shows up as a failed
    // comparison in the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The size must be at least 1, since the last byte is found at size - 1. A failed QVERIFY in here
// returns from this helper only; the calling test goes on.
void writeFileOfSize(const QString &path, qint64 size, char fill)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.resize(size));
    // resize() leaves zero bytes; mark the first and last byte so the moved file can be recognised.
    QVERIFY(file.seek(0));
    file.write(&fill, 1);
    QVERIFY(file.seek(size - 1));
    file.write(&fill, 1);
}

} // namespace

class TestDiagnosticLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dataFolderIsTmpInAppData();
    void lineIsStampedAndUtf8();
    void linesReachTheFileWithoutAFlush();
    void rotationAtThreshold_data();
    void rotationAtThreshold();
    void unopenableLogLosesTheLineWithADebugMessage();
    void maskSecrets_data();
    void maskSecrets();
    void logLinesCarryNoPassword();

private:
    // The path has no slash at its end, so each user adds "/" and the file name.
    QString m_folder;
};

void TestDiagnosticLog::initTestCase()
{
    // Both names must be set before the folder is asked for, because Qt builds AppDataLocation
    // from them.
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    m_folder = NYX::writableTmpDir();
}

void TestDiagnosticLog::dataFolderIsTmpInAppData()
{
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(appData.endsWith(QStringLiteral("/KORVEL/NYX - Korvel Desktop Client")));
    QCOMPARE(m_folder, appData + QStringLiteral("/tmp"));
    // Asking for the path in initTestCase must also have created the folder.
    QVERIFY(QFileInfo(m_folder).isDir());
}

void TestDiagnosticLog::lineIsStampedAndUtf8()
{
    const QString path = m_folder + QStringLiteral("/format.log");
    QFile::remove(path);
    // The stamp holds whole milliseconds, so the window is widened by one on each side to keep a
    // line written at its very edge inside.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    NYX::writeDiagnosticLog(QStringLiteral("format.log"), QStringLiteral("first Größe"));
    NYX::writeDiagnosticLog(QStringLiteral("format.log"), QStringLiteral("second"));
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

    const QList<QByteArray> lines = readAll(path).split('\n');
    QCOMPARE(lines.size(), 3); // two lines, each ended by a line feed
    QVERIFY(lines.at(2).isEmpty());
    // Group 1 is the time stamp, group 2 the text after the bracket and one blank.
    static const QRegularExpression format(
        QStringLiteral(R"(^\[(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})\] (.*)$)"));
    const QRegularExpressionMatch first = format.match(QString::fromUtf8(lines.at(0)));
    QVERIFY2(first.hasMatch(), lines.at(0).constData());
    // The ö and ß come back intact only if the file holds UTF-8; Latin-1 bytes would decode to
    // replacement characters.
    QCOMPARE(first.captured(2), QStringLiteral("first Größe"));
    const QDateTime stamp =
        QDateTime::fromString(first.captured(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The parsed stamp carries no zone and is taken as local time, so a log stamped in UTC would
    // fall outside the window on a machine with an offset.
    QVERIFY(stamp >= before && stamp <= after);
    QVERIFY(format.match(QString::fromUtf8(lines.at(1))).hasMatch());

    // Fixed input shows the padding: month 1 becomes 01, minute 5 becomes 05 and second 9 becomes
    // 09.
    QCOMPARE(NYX::diagnosticLogLine(QDateTime(QDate(2025, 1, 31), QTime(14, 5, 9, 123)), QStringLiteral("x")),
             QStringLiteral("[2025-01-31T14:05:09.123] x\n"));

    NYX::writeMdiLog(QStringLiteral("to mdi"));
    // Only the end is compared, because mdi.log is not removed first and may hold earlier lines.
    QVERIFY(readAll(m_folder + QStringLiteral("/mdi.log")).endsWith("] to mdi\n"));

    // A data folder removed while the client runs is made again by the next line.
    QVERIFY(QDir(m_folder).removeRecursively());
    NYX::writeDiagnosticLog(QStringLiteral("format.log"), QStringLiteral("third"));
    // A count of 1 shows that the two earlier lines went away with the folder and that the file
    // was started anew.
    QCOMPARE(readAll(path).count('\n'), 1);
    QVERIFY(readAll(path).endsWith("] third\n"));
}

void TestDiagnosticLog::linesReachTheFileWithoutAFlush()
{
    // Lines go out in batches behind the caller's back, in order, each line whole.
    const QString path = m_folder + QStringLiteral("/batch.log");
    QFile::remove(path);
    constexpr int lines = 500;
    for (int i = 0; i < lines; ++i)
        NYX::writeDiagnosticLog(QStringLiteral("batch.log"), QStringLiteral("line %1").arg(i));
    // Reads without flushing; readAll would push the queue out itself and hide a writer that never
    // runs on its own.
    const auto written = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The expression is evaluated again until it matches or the time limit of the macro is
    // reached, with the event loop running in between.
    QTRY_COMPARE(written().count('\n'), lines);
    const QList<QByteArray> text = written().split('\n');
    for (int i = 0; i < lines; ++i)
        QVERIFY2(text.at(i).endsWith("] line " + QByteArray::number(i)), text.at(i).constData());
}

void TestDiagnosticLog::rotationAtThreshold_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("rotated");
    // The threshold itself still counts as fitting: 8388608 bytes stay, 8388609 are moved.
    QTest::newRow("exactly 8 MiB stays") << NYX::logRotateThreshold << false;
    QTest::newRow("one byte more moves to .1") << NYX::logRotateThreshold + 1 << true;
}

void TestDiagnosticLog::rotationAtThreshold()
{
    QFETCH(qint64, size);
    QFETCH(bool, rotated);
    // Pins the constant to 8 * 1024 * 1024, so a changed limit fails here and not only through the
    // row names.
    QCOMPARE(NYX::logRotateThreshold, qint64(8388608));

    const QString path = m_folder + QStringLiteral("/rotate.log");
    const QString previous = path + QStringLiteral(".1");
    writeFileOfSize(path, size, 'A');
    QVERIFY(QFile::exists(path));
    {
        // An older .1 file shows both outcomes: a rotation must replace it, and a write without
        // rotation must leave it alone. The inner block closes it before the logger may have to
        // rename over it.
        QFile old(previous);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("older generation");
    }

    NYX::writeDiagnosticLog(QStringLiteral("rotate.log"), QStringLiteral("next line"));

    const QByteArray current = readAll(path);
    const QByteArray moved = readAll(previous);
    if (rotated) {
        QVERIFY(current.startsWith('['));
        QVERIFY(current.endsWith("] next line\n"));
        QCOMPARE(current.count('\n'), 1);
        QCOMPARE(moved.size(), size);
        QCOMPARE(moved.front(), 'A');
        QCOMPARE(moved.back(), 'A');
    } else {
        // The size is judged before the line is added, so a file at exactly the limit may grow
        // past it with this write.
        QVERIFY(current.size() > size);
        QCOMPARE(current.front(), 'A');
        QVERIFY(current.endsWith("] next line\n"));
        QCOMPARE(moved, QByteArray("older generation"));
    }
    QFile::remove(path);
    QFile::remove(previous);
}

void TestDiagnosticLog::unopenableLogLosesTheLineWithADebugMessage()
{
    // A folder with the log's name cannot be opened for writing, which makes the failure
    // independent of user rights.
    QVERIFY(QDir(m_folder).mkpath(QStringLiteral("blocked.log")));
    s_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    NYX::writeDiagnosticLog(QStringLiteral("blocked.log"), QStringLiteral("lost"));
    // The handler has to stay in place until after the flush, since the open may fail only when
    // the queue is written.
    NYX::flushDiagnosticLogs();
    // Restored before the checks, because a failed check returns at once and would leave the
    // collecting handler installed.
    qInstallMessageHandler(previous);
    QCOMPARE(s_messages.size(), 1);
    QVERIFY(s_messages.at(0).startsWith(QStringLiteral("cannot open diagnostic log file:")));
    QVERIFY(s_messages.at(0).contains(QStringLiteral("blocked.log")));
    QVERIFY(QFileInfo(m_folder + QStringLiteral("/blocked.log")).isDir());
}

void TestDiagnosticLog::maskSecrets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::newRow("plain text untouched") << "connected to host 10.0.0.1 as bob"
                                          << "connected to host 10.0.0.1 as bob";
    QTest::newRow("word password without value") << "password dialog shown"
                                                 << "password dialog shown";
    // An unquoted value ends at the next blank, so the port after it survives.
    QTest::newRow("key=value") << "user=bob password=hunter2 port=22"
                               << "user=bob password=*** port=22";
    QTest::newRow("form body") << "&user=bob&passwd=s3cr%21t&x=1"
                               << "&user=bob&passwd=***&x=1";
    QTest::newRow("colon") << "Password: hunter2\nnext"
                           << "Password: ***\nnext";
    // Inside quotes the value runs to the closing quote, blanks included.
    QTest::newRow("xml attribute") << R"(<LOGIN USER="bob" PASSWORD="hunter 2"/>)"
                                   << R"(<LOGIN USER="bob" PASSWORD="***"/>)";
    QTest::newRow("single quotes") << "db_password='a b'"
                                   << "db_password='***'";
    // The escaped quote in p\"w does not end the value; stopping there would leave the w readable.
    QTest::newRow("json member") << R"({"application":"erp","password":"p\"w","username":"bob"})"
                                 << R"({"application":"erp","password":"***","username":"bob"})";
    QTest::newRow("xml element") << "<PASSWORD>hunter2</PASSWORD><USER>bob</USER>"
                                 << "<PASSWORD>***</PASSWORD><USER>bob</USER>";
    QTest::newRow("german key") << "Passwort=geheim"
                                << "Passwort=***";
    QTest::newRow("two in one line") << "password=a password=b"
                                     << "password=*** password=***";
}

void TestDiagnosticLog::maskSecrets()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(NYX::maskSecrets(text), masked);
}

void TestDiagnosticLog::logLinesCarryNoPassword()
{
    // The caller passes the password in plain text, so the masking must happen inside the writer.
    NYX::writeDiagnosticLog(QStringLiteral("startup.log"),
                            QStringLiteral("ssh login user=bob password=hunter2"));
    const QByteArray log = readAll(m_folder + QStringLiteral("/startup.log"));
    QVERIFY(log.contains("user=bob password=***"));
    QVERIFY(!log.contains("hunter2"));
}

QTEST_GUILESS_MAIN(TestDiagnosticLog)
#include "tst_diagnosticlog.moc"
