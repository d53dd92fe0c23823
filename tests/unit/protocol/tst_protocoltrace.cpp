// The protocol trace ring, the password mask of its reply copies and the debug window's text search.
#include "protocol/trace/debugtextsearch.h"
#include "protocol/trace/passwordfieldmask.h"
#include "protocol/trace/protocoltracering.h"
#include "protocol/xml/xmltree.h"

#include <QTest>
#include <QTextDocument>
#include <QTime>

namespace {

// The tree belongs to the caller, who keeps it alive while the element is in use. XML that does
// not parse ends the whole run through qFatal, because a helper that returns a value cannot use
// QVERIFY and a broken fixture would otherwise look like a masking failure.
XmlElement commandElement(XmlTree &document, const QString &xml)
{
    if (!document.setContent(xml)) {
        qFatal("fixture does not parse: %s", qPrintable(xml));
    }
    return document.documentElement();
}

// Has the mask note one command, named as the protocol handler names it.
void learn(PasswordFieldMask &mask, XmlTree &document, const QString &xml)
{
    const XmlElement command = commandElement(document, xml);
    mask.learn(command.tagName().toUpper(), command);
}

} // namespace

// QTest runs the private slots in the order they are declared, and runs a slot once per row where
// a slot of the same name plus _data exists. A helper declared among them would be run as a test
// too.
class TestProtocolTrace : public QObject
{
    Q_OBJECT

private slots:
    void emptyRingDump();
    void repeatsFoldIntoOneEntry();
    void repeatWindowIsEightEntries();
    void ringKeepsTheNewest120();
    void shorten_data();
    void shorten();

    void passwordMask_data();
    void passwordMask();
    void passwordPromptMasksTheNextAcceptOnly();

    void searchWrapsAround();
};

void TestProtocolTrace::emptyRingDump()
{
    QCOMPARE(ProtocolTraceRing().dump(), QStringLiteral("(no protocol trace captured)"));
}

// A repeat keeps the place and time of the first occurrence and adds a count and the time of the
// latest one. Lines that came once carry no suffix.
void TestProtocolTrace::repeatsFoldIntoOneEntry()
{
    ProtocolTraceRing ring;
    ring.append(QLatin1Char('>'), QStringLiteral("reply"), QTime(8, 0, 0, 5));
    // Ten equal lines one second apart, from 09:00:00.001 to 09:00:09.001, so the folded entry
    // must show x10 and the tenth time.
    for (int i = 0; i < 10; ++i) {
        ring.append(QLatin1Char('<'), QStringLiteral("pid=1 ppid=2 MENU"), QTime(9, 0, i, 1));
    }
    // The same text in another direction is another line.
    ring.append(QLatin1Char('>'), QStringLiteral("pid=1 ppid=2 MENU"), QTime(9, 1, 0, 0));
    QCOMPARE(ring.dump(), QStringLiteral("08:00:00.005 > reply\n"
                                         "09:00:00.001 < pid=1 ppid=2 MENU   (x10, last 09:00:09.001)\n"
                                         "09:01:00.000 > pid=1 ppid=2 MENU"));
}

// A repeat is looked for only among the newest 8 entries. Both sides of that limit are tested: 7
// other lines after the first occurrence still fold, 8 do not.
void TestProtocolTrace::repeatWindowIsEightEntries()
{
    ProtocolTraceRing ring;
    const QTime time(10, 0);
    ring.append(QLatin1Char('<'), QStringLiteral("again"), time);
    // The number makes each text different, so none of these lines folds and the ring holds 1 + 7
    // = 8 entries.
    for (int i = 0; i < 7; ++i) {
        ring.append(QLatin1Char('<'), QStringLiteral("other %1").arg(i), time);
    }
    // Among the last 8 entries: folded.
    ring.append(QLatin1Char('<'), QStringLiteral("again"), time);
    QCOMPARE(ring.entries().size(), 8);
    // The count rises on the old entry, which stays first: folding does not move it to the end.
    QCOMPARE(ring.entries().first().count, 2);

    ring.append(QLatin1Char('<'), QStringLiteral("other 7"), time);
    // Now 8 other lines follow it: a new entry.
    ring.append(QLatin1Char('<'), QStringLiteral("again"), time);
    // 8 entries, then "other 7" as the ninth and the unfolded "again" as the tenth. The entry from
    // the start is still there with its count of 2.
    QCOMPARE(ring.entries().size(), 10);
    // The stored text begins with the direction and a blank, which is why the same message in the
    // other direction does not fold.
    QCOMPARE(ring.entries().last().text, QStringLiteral("< again"));
    QCOMPARE(ring.entries().last().count, 1);
}

void TestProtocolTrace::ringKeepsTheNewest120()
{
    ProtocolTraceRing ring;
    // The texts must differ: equal lines would fold into one entry and never fill the ring.
    for (int i = 1; i <= 121; ++i) {
        ring.append(QLatin1Char('<'), QStringLiteral("line %1").arg(i), QTime(11, 0));
    }
    const QStringList lines = ring.dump().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 120);
    QCOMPARE(lines.first(), QStringLiteral("11:00:00.000 < line 2"));
    QCOMPARE(lines.last(), QStringLiteral("11:00:00.000 < line 121"));
}

// Each row pairs a raw message with the form the ring stores. White space is folded first and the
// length is measured afterwards; the three dots come on top of the 200 characters, so a cut text
// is 203 long.
void TestProtocolTrace::shorten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    // Runs of blanks, tabs and line breaks become one blank, and those at both ends disappear.
    QTest::newRow("white space folded") << " <A>\n\t <B/>  </A>\r\n"
                                        << "<A> <B/> </A>";
    // The limit itself is still whole: the dots appear only when something was left out.
    QTest::newRow("200 characters stay whole")
        << QString(200, QLatin1Char('x')) << QString(200, QLatin1Char('x'));
    QTest::newRow("5000-character envelope")
        << QString(5000, QLatin1Char('y')) << QString(200, QLatin1Char('y')) + QStringLiteral("...");
    // Only the first 1000 characters are looked at; folded they are short, but the text went on.
    QTest::newRow("1500 characters folding to 150")
        << QString(150, QLatin1Char('z')) + QString(1350, QLatin1Char(' '))
        << QString(150, QLatin1Char('z')) + QStringLiteral("...");
}

void TestProtocolTrace::shorten()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(ProtocolTraceRing::shorten(text), stored);
}

// Each row holds a command for the mask to learn from, a reply that follows it and the text
// expected for the trace. Bit 131072 (2 to the power of 17) in the attribute marks the fields as
// invisible, and their values become three asterisks whatever their length.
void TestProtocolTrace::passwordMask_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("masked");

    // Two fields are used so that each row also shows what must stay readable: only the value of a
    // learned field changes, never its tag or attributes.
    const QString reply = QStringLiteral("<TRIGGERED ID=\"ACCEPT\"><SVS><SV FN=\"user\" T=\"1\">anna</SV>"
                                         "<SV FN=\"pw\" T=\"1\">s3cret</SV></SVS></TRIGGERED>");
    const QString pwMasked = QStringLiteral("<TRIGGERED ID=\"ACCEPT\"><SVS><SV FN=\"user\" T=\"1\">anna</SV>"
                                            "<SV FN=\"pw\" T=\"1\">***</SV></SVS></TRIGGERED>");

    QTest::newRow("INPUT invisible, fields in FIELDLIST")
        << "<INPUT ATTRIBUTE=\"131072\"><FIELDLIST><FIELD NAME=\"pw\"/></FIELDLIST></INPUT>" << reply
        << pwMasked;
    // 135424 is 131072 + 4096 + 256, so the bit has to be tested by itself; comparing the whole
    // number would miss this field.
    QTest::newRow("INPUT invisible among other bits")
        << "<INPUT ATTRIBUTE=\"135424\"><FIELDLIST><FIELD NAME=\"pw\"/></FIELDLIST></INPUT>" << reply
        << pwMasked;
    QTest::newRow("INPUT without the bit")
        << "<INPUT ATTRIBUTE=\"16384\"><FIELDLIST><FIELD NAME=\"pw\"/></FIELDLIST></INPUT>" << reply << reply;
    // In two's complement -1 has all bits set, the invisible one included, so it must be sorted
    // out before the bit test.
    QTest::newRow("INPUT attribute -1 means none")
        << "<INPUT ATTRIBUTE=\"-1\"><FIELDLIST><FIELD NAME=\"pw\"/></FIELDLIST></INPUT>" << reply << reply;
    // "pw" is a direct child and gets masked. "user" sits inside a FIELDLIST, which the attribute
    // of CONSTRUCT does not reach, so "anna" stays.
    QTest::newRow("CONSTRUCT: the attribute reaches only direct fields")
        << "<CONSTRUCT ATTRIBUTE=\"131072\"><FIELD NAME=\"pw\"/><FIELDLIST><FIELD NAME=\"user\"/></FIELDLIST>"
           "</CONSTRUCT>"
        << reply << pwMasked;
    QTest::newRow("DISPLAYTO invisible")
        << "<DISPLAYTO ATTRIBUTE=\"131072\"><FIELDLIST><FIELD NAME=\"pw\"/></FIELDLIST><VS><V>x</V></VS>"
           "</DISPLAYTO>"
        << reply << pwMasked;
    // The text is split around the inner element. Replacing only the first piece would leave "b"
    // and "c" in the trace.
    QTest::newRow("nested value markup is masked whole")
        << "<INPUT ATTRIBUTE=\"131072\"><FIELDLIST><FIELD NAME=\"pw\"/></FIELDLIST></INPUT>"
        << "<TRIGGERED><SVS><SV FN=\"pw\">a<B>b</B>c</SV></SVS></TRIGGERED>"
        << "<TRIGGERED><SVS><SV FN=\"pw\">***</SV></SVS></TRIGGERED>";
    // Tab out of a password field: AFTER FIELD with the values, then BEFORE FIELD of the next field.
    const QString learnPw =
        QStringLiteral("<INPUT ATTRIBUTE=\"131072\"><FIELDLIST><FIELD NAME=\"pw\"/></FIELDLIST></INPUT>");
    // The elements are separated by a line break and do not form one XML document. "pw" occurs in
    // both, so stopping after the first would leave the second value readable.
    QTest::newRow("batch: each element is masked")
        << learnPw
        << "<TRIGGERED ID=\"12\" CNT=\"1\" MAXCNT=\"2\"><SVS><SV FN=\"user\">anna</SV><SV "
           "FN=\"pw\">s3cret</SV>"
           "</SVS></TRIGGERED>\n<TRIGGERED ID=\"13\" CNT=\"2\" MAXCNT=\"2\"><SVS><SV "
           "FN=\"pw\">s3cret</SV></SVS>"
           "</TRIGGERED>"
        << "<TRIGGERED ID=\"12\" CNT=\"1\" MAXCNT=\"2\"><SVS><SV FN=\"user\">anna</SV><SV FN=\"pw\">***</SV>"
           "</SVS></TRIGGERED>\n<TRIGGERED ID=\"13\" CNT=\"2\" MAXCNT=\"2\"><SVS><SV FN=\"pw\">***</SV></SVS>"
           "</TRIGGERED>";
    QTest::newRow("batch: lines without values stay as they are")
        << learnPw
        << "<TRIGGERED ID=\"12\"><SVS><SV FN=\"pw\">s3cret</SV></SVS></TRIGGERED>\n<TRIGGERED ID=\"13\"/>"
        << "<TRIGGERED ID=\"12\"><SVS><SV FN=\"pw\">***</SV></SVS></TRIGGERED>\n<TRIGGERED ID=\"13\"/>";
    // Here no line break separates the two root elements, so the line does not parse as one
    // document, yet both values must go.
    QTest::newRow("two elements on one line")
        << learnPw << "<A><SV FN=\"pw\">s3cret</SV></A><B><SV FN=\"pw\">s3cret</SV></B>"
        << "<A><SV FN=\"pw\">***</SV></A><B><SV FN=\"pw\">***</SV></B>";
    // The bare ampersand and the missing end tag keep this from parsing. The field must still be
    // found with FN after another attribute and in single quotes, and the rest comes back
    // character for character.
    QTest::newRow("not well-formed: masked by field name")
        << learnPw
        << "<TRIGGERED X=\"a&b\"><SVS><SV FN=\"user\">anna</SV><SV T=\"1\" FN='pw'>s3cret</SV></SVS>"
        << "<TRIGGERED X=\"a&b\"><SVS><SV FN=\"user\">anna</SV><SV T=\"1\" FN='pw'>***</SV></SVS>";
    // Without an end tag nothing tells where the value stops, so all that follows is dropped, even
    // the harmless "user" field.
    QTest::newRow("not well-formed: a value without its end tag is masked to the end")
        << learnPw << "<TRIGGERED><SVS><SV FN=\"pw\">s3cret<SV FN=\"user\">anna"
        << "<TRIGGERED><SVS><SV FN=\"pw\">***";
    // The first line lacks its closing tags while the second is complete. The damage must not keep
    // either line from being masked, and the line break between them stays.
    QTest::newRow("one broken line of a batch")
        << learnPw
        << "<TRIGGERED ID=\"12\"><SVS><SV FN=\"pw\">s3cret</SV>\n<TRIGGERED ID=\"13\"><SVS><SV "
           "FN=\"pw\">s3cret"
           "</SV></SVS></TRIGGERED>"
        << "<TRIGGERED ID=\"12\"><SVS><SV FN=\"pw\">***</SV>\n<TRIGGERED ID=\"13\"><SVS><SV FN=\"pw\">***"
           "</SV></SVS></TRIGGERED>";
    // An ACCEPT as the client writes it: the dialog's attributes, the envelope id, touched flags.
    QTest::newRow("accept of an input with a password field")
        << "<INPUT ATTRIBUTE=\"131072\"><FIELDLIST><FIELD NAME=\"custname\"/></FIELDLIST></INPUT>"
        << "<TRIGGERED ID=\"ACCEPT\" BUFFERTOUCHED=\"0\" LASTCURSOR=\"0\" INFIELD=\"custno\" "
           "ENVELOPEID=\"4711\">"
           "<SVS><SV FN=\"custno\" T=\"1\">42</SV><SV FN=\"custname\" T=\"1\">geheim</SV></SVS></TRIGGERED>"
        << "<TRIGGERED ID=\"ACCEPT\" BUFFERTOUCHED=\"0\" LASTCURSOR=\"0\" INFIELD=\"custno\" "
           "ENVELOPEID=\"4711\">"
           "<SVS><SV FN=\"custno\" T=\"1\">42</SV><SV FN=\"custname\" T=\"1\">***</SV></SVS></TRIGGERED>";
    // The reply writer's escapes and line break references are part of the value: none of it shows.
    QTest::newRow("escaped value with line breaks is masked whole")
        << learnPw
        << "<TRIGGERED ID=\"ACCEPT\"><SVS><SV FN=\"pw\" T=\"1\">&lt;a href=&quot;x&quot;&gt;&amp; "
           "'b'\t&#x0D;&#x0A;c</SV><SV FN=\"user\" T=\"1\">anna</SV></SVS></TRIGGERED>"
        << "<TRIGGERED ID=\"ACCEPT\"><SVS><SV FN=\"pw\" T=\"1\">***</SV><SV FN=\"user\" T=\"1\">anna</SV>"
           "</SVS></TRIGGERED>";
    QTest::newRow("no values in the reply")
        << "<INPUT ATTRIBUTE=\"131072\"><FIELDLIST><FIELD NAME=\"pw\"/></FIELDLIST></INPUT>"
        << "<TRIGGERED ID=\"-123\"/>"
        << "<TRIGGERED ID=\"-123\"/>";
}

void TestProtocolTrace::passwordMask()
{
    QFETCH(QString, command);
    QFETCH(QString, reply);
    QFETCH(QString, masked);

    // A new mask for each row, so that field names learned in one row cannot mask values in the
    // next.
    PasswordFieldMask mask;
    XmlTree document;
    learn(mask, document, command);
    QCOMPARE(mask.masked(reply), masked);
}

// A prompt's answer has no field name, so the mask cannot go by FN. An invisible prompt instead
// arms it for one ACCEPT, which uses the arming up.
void TestProtocolTrace::passwordPromptMasksTheNextAcceptOnly()
{
    PasswordFieldMask mask;
    XmlTree document;
    const QString answer =
        QStringLiteral("<TRIGGERED ID=\"ACCEPT\"><SVS><SV>topsecret</SV></SVS></TRIGGERED>");
    const QString masked = QStringLiteral("<TRIGGERED ID=\"ACCEPT\"><SVS><SV>***</SV></SVS></TRIGGERED>");

    learn(mask, document, QStringLiteral("<PROMPT TEXT=\"Kennwort\" FIELDATTRIBUTE=\"131072\"/>"));
    // A frontcall answer while the prompt is open is no prompt answer.
    const QString frontcall = QStringLiteral("<TRIGGERED ID=\"-123\"><SVS><SV>1</SV></SVS></TRIGGERED>");
    // The first call must leave the mask armed, otherwise the real answer after it would be
    // written out. The third call shows the same text unmasked because the second used the arming
    // up.
    QCOMPARE(mask.masked(frontcall), frontcall);
    QCOMPARE(mask.masked(answer), masked);
    QCOMPARE(mask.masked(answer), answer);

    // A prompt without the bit does not arm the mask, so its answer stays readable.
    learn(mask, document, QStringLiteral("<PROMPT TEXT=\"Name\" FIELDATTRIBUTE=\"0\"/>"));
    QCOMPARE(mask.masked(answer), answer);

    // The answer as the second element of a batch, and as text that is not well-formed.
    learn(mask, document, QStringLiteral("<PROMPT TEXT=\"Kennwort\" FIELDATTRIBUTE=\"131072\"/>"));
    const QString before = QStringLiteral("<TRIGGERED ID=\"7\"/>\n");
    // The element with ID 7 is no ACCEPT and passes unchanged without using up the arming, which
    // is still there for the second element.
    QCOMPARE(mask.masked(before + answer), before + masked);
    // Learned again, because the batch above used up the previous prompt.
    learn(mask, document, QStringLiteral("<PROMPT TEXT=\"Kennwort\" FIELDATTRIBUTE=\"131072\"/>"));
    QCOMPARE(mask.masked(QStringLiteral("<TRIGGERED ID=\"ACCEPT\"><SVS><SV>topsecret</SV><SVS>")),
             QStringLiteral("<TRIGGERED ID=\"ACCEPT\"><SVS><SV>***</SV><SVS>"));
}

// Each search starts from the cursor the last one returned, so the order of the calls is part of
// the test.
void TestProtocolTrace::searchWrapsAround()
{
    // "Beta" starts at position 6. The first line has 16 characters and the line break counts as
    // one, which puts "beta" at 17.
    QTextDocument document(QStringLiteral("alpha Beta gamma\nbeta delta"));
    QTextCursor cursor(&document);

    // Forward: first, second, then round to the first again; case is ignored.
    QTextCursor found = DebugTextSearch::forward(&document, cursor, QStringLiteral("BETA"));
    QCOMPARE(found.selectionStart(), 6);
    found = DebugTextSearch::forward(&document, found, QStringLiteral("BETA"));
    QCOMPARE(found.selectionStart(), 17);
    found = DebugTextSearch::forward(&document, found, QStringLiteral("BETA"));
    QCOMPARE(found.selectionStart(), 6);

    // Backward from the first: round to the last, then the one before it.
    found = DebugTextSearch::backward(&document, found, QStringLiteral("beta"));
    QCOMPARE(found.selectionStart(), 17);
    found = DebugTextSearch::backward(&document, found, QStringLiteral("beta"));
    QCOMPARE(found.selectionStart(), 6);

    // A text that is nowhere ends in a null cursor after the wrap instead of searching on, and an
    // empty search text gives a null cursor too.
    QVERIFY(DebugTextSearch::forward(&document, cursor, QStringLiteral("omega")).isNull());
    QVERIFY(DebugTextSearch::backward(&document, cursor, QString()).isNull());
}

// QTextDocument needs a GUI application object, which QTEST_MAIN creates before the tests run.
QTEST_MAIN(TestProtocolTrace)
#include "tst_protocoltrace.moc"
