// The repair passes of received frames and the control-character incident.
#include "core/incident/incidentreporter.h"
#include "protocol/repair/framerepair.h"
#include "protocol/repair/xmlcontrolcharreport.h"
#include "protocol/repair/xmlrepair.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTest>

// The passes are tested first one by one as functions of a text, then together through
// RepairedFrame, and last with the incident file. Only the last test touches the disk.
class TestXmlRepair : public QObject
{
    Q_OBJECT

private slots:
    void repairAmpersands_data();
    void repairAmpersands();
    void replaceXmlForbiddenChars_data();
    void replaceXmlForbiddenChars();
    void repairedFrameParses_data();
    void repairedFrameParses();
    void locateXmlPosition_data();
    void locateXmlPosition();
    void escapeForIncident_data();
    void escapeForIncident();
    void forbiddenCodePointList_data();
    void forbiddenCodePointList();
    void incidentNamesRowAndColumnAndIsFiledOncePerKey();
};

void TestXmlRepair::repairAmpersands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("repaired");

    QTest::newRow("no ampersand") << "<A>x</A>"
                                  << "<A>x</A>";
    // The name isn't one XML knows without a declaration, so a parser would reject it. Escaping
    // the ampersand keeps the characters as plain text instead of dropping them.
    QTest::newRow("undeclared entity") << "a&nbsp;b"
                                       << "a&amp;nbsp;b";
    // These five names are the ones XML predefines, so they need no declaration. Escaping them
    // again would turn a correct value into visible markup.
    QTest::newRow("named references stay") << "&amp;&lt;&gt;&quot;&apos;"
                                           << "&amp;&lt;&gt;&quot;&apos;";
    QTest::newRow("numeric references stay") << "&#228;&#xE4;&#xe4;"
                                             << "&#228;&#xE4;&#xe4;";
    QTest::newRow("bare ampersand") << "M&M"
                                    << "M&amp;M";
    QTest::newRow("ampersand at the end") << "x&"
                                          << "x&amp;";
    // Without its semicolon it is no reference, even though the digits are complete, so the
    // ampersand is escaped.
    QTest::newRow("reference without semicolon") << "&#228 x"
                                                 << "&amp;#228 x";
    QTest::newRow("upper-case X is no reference") << "&#XE4;"
                                                  << "&amp;#XE4;";
    QTest::newRow("empty hex reference") << "&#x;"
                                         << "&amp;#x;";
    QTest::newRow("case of names matters") << "&AMP;"
                                           << "&amp;AMP;";
    // 12 characters after '&' hold the reference at most.
    QTest::newRow("reference of exactly 12") << "&#0000000065;"
                                             << "&#0000000065;";
    // The limit counts everything after the ampersand: "#", ten digits and ";" make 12 and stay,
    // while the eleventh digit here makes 13 and the ampersand is escaped.
    QTest::newRow("reference longer than 12") << "&#00000000065;"
                                              << "&amp;#00000000065;";
    // Shows that the pass decides for each ampersand on its own: the finished reference isn't
    // escaped twice, the bare one and the unfinished one are.
    QTest::newRow("mixed") << "&amp; & &lt"
                           << "&amp; &amp; &amp;lt";
}

void TestXmlRepair::repairAmpersands()
{
    QFETCH(QString, text);
    QFETCH(QString, repaired);
    QCOMPARE(NYX::repairAmpersands(text), repaired);
}

void TestXmlRepair::replaceXmlForbiddenChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("repaired");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstPosition");

    // Tab, line feed and carriage return are the control characters XML allows, so they stay. When
    // nothing is replaced, the count is 0 and the position -1.
    QTest::newRow("clean") << "a\tb\nc\rd"
                           << "a\tb\nc\rd" << 0 << -1;
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, the "c" would become part of the character's number.
    QTest::newRow("raw ESC") << "ab\x1b"
                                "c"
                             << "ab c" << 1 << 2;
    // The length is given because the text starts with a NUL, at which fromUtf16() would otherwise
    // stop and return an empty text.
    QTest::newRow("NUL, VT, FF") << QString::fromUtf16(u"\u0000x\u000b\u000c", 4) << " x  " << 3 << 0;
    QTest::newRow("U+FFFE and U+FFFF") << QString::fromUtf16(u"a\ufffe\uffff") << "a  " << 2 << 1;
    // The five characters of the reference become a single blank, so the text gets shorter, unlike
    // with a raw character.
    QTest::newRow("decimal reference") << "x&#27;y"
                                       << "x y" << 1 << 1;
    // This pass accepts an upper-case X, which the ampersand pass doesn't. In a frame that goes
    // through the ampersand pass first, such a reference has already lost its meaning.
    QTest::newRow("hex reference, upper X") << "x&#X1B;y"
                                            << "x y" << 1 << 1;
    QTest::newRow("surrogate reference") << "&#xD800;"
                                         << " " << 1 << 0;
    // 1114112 is hexadecimal 110000, the first number past the last code point, so this is the
    // smallest value that is too large.
    QTest::newRow("above U+10FFFF") << "&#1114112;"
                                    << " " << 1 << 0;
    // Twenty digits don't fit into a 64-bit integer. The value must still count as forbidden and
    // must not wrap round to some allowed character.
    QTest::newRow("huge value") << "&#99999999999999999999;"
                                << " " << 1 << 0;
    QTest::newRow("allowed references stay") << "&#65;&#9;&#x0A;&#13;&#xFFFD;"
                                             << "&#65;&#9;&#x0A;&#13;&#xFFFD;" << 0 << -1;
    // The position is counted in the repaired text, after earlier references shrank to one blank.
    QTest::newRow("position after a reference") << "&#1;ab\x01"
                                                << " ab " << 2 << 0;
    QTest::newRow("second position") << "abc&#2;"
                                     << "abc " << 1 << 3;
}

void TestXmlRepair::replaceXmlForbiddenChars()
{
    QFETCH(QString, text);
    QFETCH(QString, repaired);
    QFETCH(int, count);
    QFETCH(int, firstPosition);

    const NYX::ForbiddenCharRepair result = NYX::replaceXmlForbiddenChars(text);
    QCOMPARE(result.text, repaired);
    QCOMPARE(result.count, count);
    QCOMPARE(result.firstPosition, firstPosition);
}

void TestXmlRepair::repairedFrameParses_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("value");

    // After escaping, the parser turns "&amp;" back into "&", so the reader sees the characters
    // exactly as they were sent.
    QTest::newRow("undeclared entity arrives as text") << "<V>a&nbsp;b</V>"
                                                       << "a&nbsp;b";
    QTest::newRow("umlaut reference") << "<V>&#228;</V>" << QString::fromUtf16(u"\u00e4");
    // The ampersand pass leaves this reference alone because it is well formed, and the control
    // pass then replaces it by a blank.
    QTest::newRow("control reference") << "<V>a&#27;b</V>"
                                       << "a b";
    // A long reference loses its '&' to the ampersand pass, so the control pass leaves it alone.
    QTest::newRow("long forbidden reference") << "<V>&#0000000000027;</V>"
                                              << "&#0000000000027;";
}

void TestXmlRepair::repairedFrameParses()
{
    QFETCH(QString, frame);
    QFETCH(QString, value);

    const RepairedFrame repaired = RepairedFrame::repair(frame);
    QDomDocument document;
    // The point of the repair: the parser must accept the frame. Comparing the repaired text alone
    // would not show that.
    QVERIFY(document.setContent(repaired.text));
    QCOMPARE(document.documentElement().text(), value);
}

void TestXmlRepair::locateXmlPosition_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    // The row is the SUBSCRIPT value, not the place in the frame, and the column counts the V
    // elements from 1, so the third value gives 3. The field list has a single entry, which names
    // the array for whatever column is hit.
    QTest::newRow("array row")
        << "<ENVELOPE><COMMANDS><DISPLAYARRAY><FIELDLIST><FIELD NAME=\"sa\"/></FIELDLIST><ROWS>"
           "<ROW SUBSCRIPT=\"4\"><VS><V>a</V><V>b</V><V>c#d</V></VS></ROW></ROWS></DISPLAYARRAY>"
           "</COMMANDS></ENVELOPE>"
        << "#"
        << "DISPLAYARRAY"
        << "sa" << 4 << 3;
    // A command with a NAME is reported together with it. Outside an array the value's place
    // selects the field, so the second V belongs to the second entry, "ort"; row 0 means that
    // there is no row.
    QTest::newRow("display to value")
        << "<ENVELOPE><COMMANDS><DISPLAYTO NAME=\"f1\"><FIELDLIST><FIELD NAME=\"kunde\"/><FIELD "
           "NAME=\"ort\"/>"
           "</FIELDLIST><VS><V>x</V><V>o#t</V></VS></DISPLAYTO></COMMANDS></ENVELOPE>"
        << "#"
        << "DISPLAYTO f1"
        << "ort" << 0 << 2;
    // The position lies in an attribute, so there is neither field nor column. The command before
    // it is complete and must not be named instead.
    QTest::newRow("attribute of a command")
        << "<ENVELOPE><COMMANDS><MESSAGE TEXT=\"ok\"/><ERROR TEXT=\"x#y\"/></COMMANDS></ENVELOPE>"
        << "#"
        << "ERROR"
        << "" << 0 << 0;
    // The second value has no entry in the field list. Its column is still reported and the field
    // stays empty, instead of reading past the list.
    QTest::newRow("value beyond the field list") << "<ENVELOPE><COMMANDS><DISPLAYTO><FIELDLIST><FIELD "
                                                    "NAME=\"a\"/></FIELDLIST><VS><V>1</V><V>#</V></VS>"
                                                    "</DISPLAYTO></COMMANDS></ENVELOPE>"
                                                 << "#"
                                                 << "DISPLAYTO"
                                                 << "" << 0 << 2;
    // The frame breaks off inside a tag. The search must end with empty texts and zeros, since an
    // incident may concern just such a frame.
    QTest::newRow("not well-formed") << "<ENVELOPE><COMMANDS><X"
                                     << "X"
                                     << ""
                                     << "" << 0 << 0;
}

void TestXmlRepair::locateXmlPosition()
{
    QFETCH(QString, frame);
    QFETCH(QString, marker);
    QFETCH(QString, command);
    QFETCH(QString, field);
    QFETCH(int, row);
    QFETCH(int, column);

    // indexOf() finds the first occurrence, so a marker must not appear earlier in its frame. "X"
    // qualifies because neither ENVELOPE nor COMMANDS contains it.
    const NYX::XmlPositionInfo info = NYX::locateXmlPosition(frame, frame.indexOf(marker));
    QCOMPARE(info.command, command);
    QCOMPARE(info.field, field);
    QCOMPARE(info.row, row);
    QCOMPARE(info.column, column);
}

void TestXmlRepair::escapeForIncident_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("excerpt");

    // Line breaks, tab and backslash get their short escapes, ESC a two-digit and U+FFFE a
    // four-digit one, while the umlaut stays readable. Doubling the backslash keeps real text
    // apart from an escape.
    QTest::newRow("escapes") << QString::fromUtf16(u"a\n\r\t\\\u001b\u00e4\ufffe") << 0 << 5 << 20
                             << QString::fromUtf16(u"a\\n\\r\\t\\\\\\x1B\u00e4\\uFFFE");
    // The character at the position counts towards the part after it: from 5 - 2 = 3 up to but not
    // including 5 + 3 = 8, which gives the five characters "34567".
    QTest::newRow("window") << "0123456789" << 5 << 2 << 3 << "34567";
    // Limits beyond the text are cut to its start and end, so a position near an edge yields a
    // shorter excerpt.
    QTest::newRow("window clipped at both ends") << "0123" << 1 << 60 << 60 << "0123";
}

void TestXmlRepair::escapeForIncident()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, excerpt);
    QCOMPARE(NYX::escapeForIncident(text, position, before, after), excerpt);
}

void TestXmlRepair::forbiddenCodePointList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("list");

    // No raw forbidden character is in the text, so a fixed wording stands in for an empty list.
    QTest::newRow("references only") << "a&#27;b"
                                     << "(numeric references)";
    // ESC occurs twice but is listed once, at the place of its first appearance; the order isn't
    // by number.
    QTest::newRow("distinct, in order")
        << QString::fromUtf16(u"\u001bx\u0001\u001b\uffff") << "U+001B U+0001 U+FFFF";
    // In UTF-16 the emoji is two surrogate units. Each half alone would be forbidden in XML, so
    // the pair has to be recognised as one character.
    QTest::newRow("a pair outside the BMP is no forbidden character")
        << QString::fromUtf16(u"\U0001F600\u0002") << "U+0002";
}

void TestXmlRepair::forbiddenCodePointList()
{
    QFETCH(QString, text);
    QFETCH(QString, list);
    QCOMPARE(NYX::forbiddenCodePointList(text), list);
}

void TestXmlRepair::incidentNamesRowAndColumnAndIsFiledOncePerKey()
{
    // The raw ESC sits in the third value of the row with SUBSCRIPT 4, which leads to "row 4,
    // column 3" in the report.
    const QString frame = QString::fromUtf16(
        u"<ENVELOPE ID=\"1\" PID=\"2\"><COMMANDS><DISPLAYARRAY><FIELDLIST><FIELD "
        u"NAME=\"sa_pos\"/></FIELDLIST>"
        u"<ROWS><ROW SUBSCRIPT=\"4\"><VS><V>a</V><V>b</V><V>c\u001bd</V></VS></ROW></ROWS></DISPLAYARRAY>"
        u"</COMMANDS></ENVELOPE>");
    const RepairedFrame repaired = RepairedFrame::repair(frame);
    QCOMPARE(repaired.replacedCount, 1);

    const QDir folder(NYX::pendingIncidentDir());
    const QStringList filter{QStringLiteral("xmlctrlchars_*.log")};
    // The folder may hold reports from earlier runs, so the test compares the increase and not the
    // total.
    const int before = int(folder.entryList(filter, QDir::Files).size());
    for (int i = 0; i < 3; ++i) {
        // The null controller leads to "unknown" for program and firma/db. The text from before
        // the control pass is needed because the repaired one has only a blank where ESC stood, so
        // the character could no longer be named.
        NYX::reportXmlControlChars(nullptr, repaired.beforeControlPass, repaired.text,
                                   repaired.firstReplacement, repaired.replacedCount);
    }
    const QStringList files = folder.entryList(filter, QDir::Files);
    // Three identical reports add a single file. If a repeat were filed as well, a program sending
    // the same bad value again and again would fill the folder.
    QCOMPARE(int(files.size()), before + 1);

    // entryList() sorts by name by default, so last() is the new report only as long as the names
    // of later reports sort behind earlier ones.
    QFile file(folder.filePath(files.last()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(file.readAll());
    // Just the start is compared up to the label of the context, as the excerpt after it is long;
    // the part that matters is looked for separately.
    QVERIFY2(report.startsWith(QStringLiteral("NYX5 XML CONTROL CHARACTERS REPLACED\n"
                                              "program : unknown\n"
                                              "command : DISPLAYARRAY\n"
                                              "field   : sa_pos\n"
                                              "firma/db: unknown\n"
                                              "----- recent protocol\n"
                                              "count   : 1\n"
                                              "chars   : U+001B\n"
                                              "where   : row 4, column 3\n"
                                              "context : ")),
             qPrintable(report));
    // The excerpt shows the character in its escaped form, so the report itself stays readable and
    // free of the raw ESC at this place.
    QVERIFY(report.contains(QStringLiteral("<V>c\\x1Bd</V>")));
}

QTEST_GUILESS_MAIN(TestXmlRepair)
#include "tst_xmlrepair.moc"
