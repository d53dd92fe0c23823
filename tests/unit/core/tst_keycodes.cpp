/*
 * Data-driven tests of the two translations between numeric key codes, held as text, and key
 * names: keyCodeToName() and keyNameToCode(). Both are expected to hand back unchanged whatever
 * they don't recognise, so a plain action name or an odd number passes through without an error.
 * The first two tests check one direction each against a table. The third chains them, name to
 * code to name, and records where the way back ends at a different name than it started from.
 */
#include "core/values/keycodes.h"

#include <QTest>

class TestKeyCodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codeToName_data();
    void codeToName();
    void nameToCode_data();
    void nameToCode();
    void nameSurvivesRoundTrip_data();
    void nameSurvivesRoundTrip();
};

void TestKeyCodes::codeToName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");

    // Function keys are numbered from 3000 for f1, so key n has the code 2999 + n: f12 is 2999 +
    // 12 = 3011 and f29 is 3028.
    QTest::newRow("F1") << "3000"
                        << "f1";
    QTest::newRow("F12") << "3011"
                         << "f12";
    QTest::newRow("F29") << "3028"
                         << "f29";
    QTest::newRow("up") << "2000"
                        << "up";
    QTest::newRow("down") << "2001"
                          << "down";
    QTest::newRow("left") << "2002"
                          << "left";
    QTest::newRow("right") << "2003"
                           << "right";
    QTest::newRow("prevpage") << "2006"
                              << "prevpage";
    QTest::newRow("help") << "2008"
                          << "help";
    QTest::newRow("accept") << "2016"
                            << "accept";
    // 2005 lies between right (2003) and prevpage (2006). A gap within the named range must come
    // back as its number, not as a neighbour's name.
    QTest::newRow("unnamed code between") << "2005"
                                          << "2005";
    QTest::newRow("first unnamed code") << "126"
                                        << "126";
    // One below f1: a range check that is off by one would turn 2999 into "f0".
    QTest::newRow("last code before F1") << "2999"
                                         << "2999";
    QTest::newRow("printable character") << "65"
                                         << "A";
    // 125 is the upper end of the codes shown as their own character; 126, tested above, already
    // stays a number.
    QTest::newRow("highest character") << "125"
                                       << "}";
    QTest::newRow("escape") << "27"
                            << "escape";
    QTest::newRow("return") << "13"
                            << "return";
    QTest::newRow("tab is not printable") << "9"
                                          << "9";
    QTest::newRow("negative") << "-1"
                              << "-1";
    QTest::newRow("not a number") << "abc"
                                  << "abc";
    QTest::newRow("empty") << ""
                           << "";
}

void TestKeyCodes::codeToName()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(NYX::keyCodeToName(code), name);
}

void TestKeyCodes::nameToCode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");

    // Names match in either case, and F5 gives 2999 + 5 = 3004.
    QTest::newRow("F5 upper case") << "F5"
                                   << "3004";
    QTest::newRow("f5 lower case") << "f5"
                                   << "3004";
    QTest::newRow("f1") << "f1"
                        << "3000";
    QTest::newRow("f12") << "f12"
                         << "3011";
    QTest::newRow("up") << "up"
                        << "2000";
    QTest::newRow("UP") << "UP"
                        << "2000";
    QTest::newRow("down") << "down"
                          << "2001";
    QTest::newRow("left") << "left"
                          << "2002";
    QTest::newRow("right") << "right"
                           << "2003";
    QTest::newRow("prevpage") << "prevpage"
                              << "2006";
    QTest::newRow("help") << "help"
                          << "2008";
    // "enter" and the code 2016 belong together in this direction only: 2016 is named "accept",
    // and "accept" itself is not turned into a code.
    QTest::newRow("enter") << "enter"
                           << "2016";
    QTest::newRow("esc") << "esc"
                         << "27";
    QTest::newRow("Escape") << "Escape"
                            << "27";
    QTest::newRow("return") << "return"
                            << "13";
    QTest::newRow("accept stays a name") << "accept"
                                         << "accept";
    QTest::newRow("f without number") << "fx"
                                      << "fx";
    QTest::newRow("bare f") << "f"
                            << "f";
    // A number parser that takes signs would read -1 here and compute 2999 - 1 = 2998, so the text
    // after the f must be checked for more than being a number.
    QTest::newRow("f with sign") << "f-1"
                                 << "f-1";
    QTest::newRow("other f name") << "find"
                                  << "find";
    QTest::newRow("leading blank is kept") << " up"
                                           << " up";
    // The lookup ignores case, but a name that isn't found must be returned as it was written, not
    // in the folded form used for comparing.
    QTest::newRow("action name keeps its case") << "MyAction"
                                                << "MyAction";
    QTest::newRow("empty") << ""
                           << "";
}

void TestKeyCodes::nameToCode()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(NYX::keyNameToCode(name), code);
}

void TestKeyCodes::nameSurvivesRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("back");

    // For these names both directions agree, so the expected name equals the given one. f64 goes
    // well past f29, the highest function key in the other tables.
    for (const char *name :
         {"up", "down", "left", "right", "prevpage", "help", "escape", "return", "f1", "f12", "f64"})
        QTest::newRow(name) << name << name;
    // The directions are not symmetric: several names share one code.
    QTest::newRow("enter names back as accept") << "enter"
                                                << "accept";
    QTest::newRow("esc names back as escape") << "esc"
                                              << "escape";
    QTest::newRow("F5 names back in lower case") << "F5"
                                                 << "f5";
}

void TestKeyCodes::nameSurvivesRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, back);
    const QString code = NYX::keyNameToCode(name);
    // Unknown text passes through both functions unchanged, so a name missing from both would
    // still survive the round trip. Requiring a code that differs from the name rules out that
    // empty success.
    QVERIFY2(code != name, qPrintable(code));
    QCOMPARE(NYX::keyCodeToName(code), back);
}

QTEST_GUILESS_MAIN(TestKeyCodes)
#include "tst_keycodes.moc"
