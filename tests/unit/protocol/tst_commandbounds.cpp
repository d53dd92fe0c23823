// The counts of a command that size the client's structures: within their bounds a command passes,
// past one it is named for refusal.
#include "protocol/commands/commandbounds.h"
#include "protocol/xml/xmltree.h"

#include <QTest>

class TestCommandBounds : public QObject
{
    Q_OBJECT

private slots:
    void violation_data();
    void violation();
};

void TestCommandBounds::violation_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("violation");
    QTest::newRow("no counts") << QStringLiteral("<MESSAGE TEXT=\"x\"/>") << QString();
    QTest::newRow("ordinary array")
        << QStringLiteral("<DISPLAYARRAY CONTEXT=\"2\" ARRCOUNT=\"35000\" MAXARRSIZE=\"100000\"/>")
        << QString();
    QTest::newRow("at the bounds")
        << QStringLiteral("<INPUTARRAY CONTEXT=\"10000\" ARRCOUNT=\"1000000\" MAXARRSIZE=\"1000000\"/>")
        << QString();
    QTest::newRow("ARRCOUNT of two billion") << QStringLiteral("<DISPLAYARRAY ARRCOUNT=\"2000000000\"/>")
                                             << QStringLiteral("ARRCOUNT=2000000000 is above 1000000");
    QTest::newRow("ARRCOUNT one above") << QStringLiteral("<INPUTARRAY ARRCOUNT=\"1000001\"/>")
                                        << QStringLiteral("ARRCOUNT=1000001 is above 1000000");
    // A ceiling, not a size: the largest array of a dynamic array passes.
    QTest::newRow("MAXARRSIZE of a dynamic array")
        << QStringLiteral("<INPUTARRAY ARRCOUNT=\"3\" MAXARRSIZE=\"2147483647\"/>") << QString();
    QTest::newRow("CONTEXT of a hundred million") << QStringLiteral("<INPUT CONTEXT=\"100000000\"/>")
                                                  << QStringLiteral("CONTEXT=100000000 is above 10000");
    // Read as the handlers read them: no number (also one beyond int) is 0, a negative count sizes nothing.
    QTest::newRow("beyond int reads as 0")
        << QStringLiteral("<DISPLAYARRAY ARRCOUNT=\"99999999999\"/>") << QString();
    QTest::newRow("negative") << QStringLiteral("<MENU CONTEXT=\"-5\"/>") << QString();
}

void TestCommandBounds::violation()
{
    QFETCH(QString, command);
    QFETCH(QString, violation);
    XmlTree tree;
    QVERIFY(tree.setContent(command));
    QCOMPARE(CommandBounds::violation(tree.documentElement()), violation);
}

QTEST_GUILESS_MAIN(TestCommandBounds)
#include "tst_commandbounds.moc"
