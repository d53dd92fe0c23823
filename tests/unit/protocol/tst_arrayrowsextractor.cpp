/*
 * Compares two ways of reading array rows: from the whole DOM, and from the text before the DOM is
 * built. For each envelope callsOf runs the commands through parser, adapter and element handlers
 * and returns the controller calls; the list from the whole DOM is the reference for the other.
 * The first tests use ArrayRowsExtractor on its own, with extract and then assign, the later ones
 * EnvelopeParser, which does both in one call. Envelopes that must stay whole or be refused have
 * tests of their own.
 */
#include "protocol/commands/desktopprotocoladapter.h"
#include "protocol/commands/protocolparser.h"
#include "protocol/engine/arrayrowsextractor.h"
#include "protocol/engine/envelopeparser.h"

#include "protocol/xml/xmltree.h"
#include "recordingcontroller.h"
#include "recordinghost.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QTest>
#include <QThread>

// The rows of array statements are taken out of an envelope before it is read into a DOM. The element
// handlers must then make exactly the calls they make when they read the rows from the whole DOM.
class TestArrayRowsExtractor : public QObject
{
    Q_OBJECT

private slots:
    void sameCallsAsTheWholeDom_data();
    void sameCallsAsTheWholeDom();
    void envelopeStaysWhole_data();
    void envelopeStaysWhole();
    void parserGivesTheCallsOfTheWholeDom_data();
    void parserGivesTheCallsOfTheWholeDom();
    void parserRefusesWhatTheDomRefuses_data();
    void parserRefusesWhatTheDomRefuses();
};

namespace {

// A host that hands the element handlers the rows taken out of the envelope.
class ExtractingHost : public RecordingHost
{
public:
    // Pairs of a rows element and its rows. The elements belong to the tree that is run with this
    // host, so list and tree must come from the same extraction.
    QList<ArrayRowsExtractor::ElementRows> pairs;

    // False means that nothing was taken out for this element; rows is then left untouched.
    bool extractedRows(const XmlElement &rowsElement, QList<ArrayRowBatch::Row> &rows) const override
    {
        for (const auto &entry : pairs) {
            if (entry.first == rowsElement) {
                rows = entry.second;
                return true;
            }
        }
        return false;
    }
};

// Every command of the envelope through parser, adapter and element handlers on a worker thread, as the
// protocol handler offers them; returns the controller's calls.
QStringList callsOf(const XmlTree &document, RecordingHost &host)
{
    RecordingController controller;
    // The host holds this local controller through a QPointer, which becomes null when the
    // controller is destroyed at the end of the function.
    host.setController(&controller);
    DesktopProtocolAdapter adapter(&host);
    adapter.setCurrentController(&controller);
    ProtocolParser parser;
    parser.setCallbacks(&adapter);
    const XmlElement commands = document.documentElement().firstChildElement(QStringLiteral("COMMANDS"));
    QThread *worker = QThread::create([&] {
        for (XmlElement command = commands.firstChildElement(); !command.isNull();
             command = command.nextSiblingElement()) {
            parser.handleCommandElement(command);
        }
    });
    worker->start();
    // This thread handles no events while it waits, so the commands in these tests must not depend
    // on an answer from the controller. The calls they queue are delivered by sendPostedEvents
    // below.
    worker->wait();
    delete worker;
    QCoreApplication::sendPostedEvents();
    return controller.calls();
}

QString envelope(const QString &commands)
{
    return QStringLiteral("<ENVELOPE ID=\"3\" PID=\"77\"><COMMANDS>%1</COMMANDS></ENVELOPE>").arg(commands);
}

} // namespace

// rowsBlocks is the number of ROWS elements that must be taken out, not the number of rows. The
// expected calls are not written down here, because the test derives them from the whole DOM.
void TestArrayRowsExtractor::sameCallsAsTheWholeDom_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("rowsBlocks");

    QTest::newRow("display array, colours on rows and cells")
        << envelope(QStringLiteral(
               "<DISPLAYARRAY CONTEXT=\"1\" ARRCOUNT=\"3\"><FIELDLIST><FIELD NAME=\"sa.*\"/></FIELDLIST>"
               "<ROWS><ROW SUBSCRIPT=\"1\"><VS><V>1</V><V BGCOLOR=\"red\">A &amp; B</V></VS></ROW>"
               "<ROW SUBSCRIPT=\"2\" FGCOLOR=\"blue\"><VS><V>2</V><V FGCOLOR=\"\">C</V></VS></ROW>"
               "<ROW><VS><V>3</V><V> x </V></VS></ROW>"
               "<ROW SUBSCRIPT=\"8\" BGCOLOR=\"gray\"><VS><V>a</V><V>b</V></VS></ROW>"
               "<ROW SUBSCRIPT=\"9\"><VS><V FGCOLOR=\"navy\">a</V><V>b</V><V BGCOLOR=\" \">c</V></VS></ROW>"
               "</ROWS></DISPLAYARRAY>"))
        << 1;
    // White space, character references, CDATA, nested elements, comments and processing
    // instructions inside a value: cases in which a simple cut between the tags would give a
    // different text than the DOM.
    QTest::newRow("texts as the DOM reads them")
        << envelope(QString::fromUtf8(
               "<DISPLAYARRAY><FIELDLIST/><ROWS>\n  <ROW SUBSCRIPT=\"7\">\n   <VS>\n"
               "<V>  </V><V>&#32;</V><V><![CDATA[ ]]></V><V>a<B>b<I>c</I></B>d</V><V>e<!-- x -->f<?pi y?></V>"
               "<V>&#228;&lt;&#x1F600;</V><V/><V>l\xC3\xA4nger \xF0\x9F\x98\x80 text</V>\n</VS>\n </ROW>\n"
               "</ROWS></DISPLAYARRAY>"))
        << 1;
    QTest::newRow("only ROW elements, only the first child, only V values")
        << envelope(QStringLiteral(
               "<DISPLAYARRAY><FIELDLIST><FIELD NAME=\"sa.a\"/><FIELD NAME=\"sa.b\"/></FIELDLIST><ROWS>"
               "<X SUBSCRIPT=\"9\"><VS><V>no</V></VS></X>text"
               "<ROW SUBSCRIPT=\"5\"><VS><V>a</V><W>no</W><V "
               "BGCOLOR=\"Green\">b</V></VS><VS><V>no</V></VS></ROW>"
               "<ROW SUBSCRIPT=\"6\"/><ROW "
               "SUBSCRIPT=\"x\"><OTHER><V>c</V></OTHER></ROW></ROWS></DISPLAYARRAY>"))
        << 1;
    // Five blocks: two in INPUTARRAY, two empty ones in the lower-case displayarray and one in
    // WAITFOREVENT. The MESSAGE in front contains 3 UTF-16 units that take 6 bytes in UTF-8, so
    // mixing up the two ways of counting would shift the position of the rows.
    QTest::newRow("input array with FULL, wait with rows, lower-case tag, two ROWS")
        << envelope(QString::fromUtf8(
               "<MESSAGE TEXT=\"\xC3\xA4\xF0\x9F\x98\x80\"/>"
               "<INPUTARRAY ARRCOUNT=\"2\"><FIELDLIST><FIELD NAME=\"sa.*\"/></FIELDLIST>"
               "<ROWS FULL=\"1\"><ROW SUBSCRIPT=\"1\"><VS><V>x</V></VS></ROW></ROWS>"
               "<ROWS><ROW SUBSCRIPT=\"2\"><VS><V>y</V></VS></ROW></ROWS></INPUTARRAY>"
               "<displayarray><ROWS/><ROWS></ROWS></displayarray>"
               "<WAITFOREVENT CACHED=\"1\"><ROWS FULL=\"2\"><ROW SUBSCRIPT=\"4\" BGCOLOR=\"yellow\">"
               "<VS><V>w</V></VS></ROW></ROWS></WAITFOREVENT>"))
        << 5;
}

void TestArrayRowsExtractor::sameCallsAsTheWholeDom()
{
    QFETCH(QString, xml);
    QFETCH(int, rowsBlocks);

    // The reference run: the plain host has no extracted rows to offer, so the handlers read them
    // from the tree.
    XmlTree whole;
    QVERIFY(whole.setContent(xml));
    RecordingHost plainHost;
    const QStringList expected = callsOf(whole, plainHost);

    ArrayRowsExtractor::Result result = ArrayRowsExtractor::extract(xml);
    QVERIFY(result.extracted);
    QCOMPARE(result.rowsBlocks.size(), rowsBlocks);
    // The blank after ROW keeps the ROWS tags from matching; those may remain in the shortened
    // text.
    QVERIFY(!result.text.contains(QLatin1String("<ROW ")));
    XmlTree cut;
    QVERIFY(cut.setContent(result.text));
    ExtractingHost host;
    // Connects the blocks with the elements of the shortened tree. It must run before callsOf,
    // because the host can offer only what is in pairs by then.
    QVERIFY(ArrayRowsExtractor::assign(cut, result, host.pairs));
    QCOMPARE(callsOf(cut, host), expected);
}

// Envelopes from which extract must take nothing: no rows at all, rows of a command that is not an
// array statement, text that is not well-formed, and a document type, where &e; has a meaning only
// through its declaration.
void TestArrayRowsExtractor::envelopeStaysWhole_data()
{
    QTest::addColumn<QString>("xml");

    QTest::newRow("no rows") << envelope(QStringLiteral("<DISPLAYARRAY><FIELDLIST/></DISPLAYARRAY>"));
    QTest::newRow("ROWS of another command")
        << envelope(QStringLiteral("<CALL><ROWS><ROW><VS><V>a</V></VS></ROW></ROWS></CALL>"));
    QTest::newRow("not well-formed") << envelope(
        QStringLiteral("<DISPLAYARRAY><ROWS><ROW><VS><V>a</VS></ROW></ROWS></DISPLAYARRAY>"));
    QTest::newRow("document type")
        << QStringLiteral("<!DOCTYPE ENVELOPE [<!ENTITY e \"x\">]>") +
               envelope(QStringLiteral(
                   "<DISPLAYARRAY><ROWS><ROW><VS><V>&e;</V></VS></ROW></ROWS></DISPLAYARRAY>"));
}

void TestArrayRowsExtractor::envelopeStaysWhole()
{
    QFETCH(QString, xml);
    const ArrayRowsExtractor::Result result = ArrayRowsExtractor::extract(xml);
    QVERIFY(!result.extracted);
    QVERIFY(result.rowsBlocks.isEmpty());
}

// The connection's parser takes the plain rows straight out of the text and everything else through the
// reader; either way the handlers make the calls of the whole DOM.
void TestArrayRowsExtractor::parserGivesTheCallsOfTheWholeDom_data()
{
    // Reuses the rows above together with their two columns, so the columns must not be added
    // again here.
    sameCallsAsTheWholeDom_data();
    // Two blocks are expected, the filled ROWS and the empty one at the end. ROWSET only begins
    // with the same letters and must not be counted.
    QTest::newRow("blanks between the tags, quotes of both kinds, references, empty elements")
        << envelope(QStringLiteral(
               "<DISPLAYARRAY><FIELDLIST/><ROWS FULL='1' >\n <ROW SUBSCRIPT = '3'\tBGCOLOR=\"a&gt;\" >\n"
               "  <VS>\n   <V>&lt;&amp;&gt;&quot;&apos;</V> <V/>\t<V FGCOLOR='x'>  </V><V>\n\u00A0</V>"
               "<V>a\tb\nc ]] &gt;</V></VS>\n </ROW ><ROW SUBSCRIPT=\"4\"/><ROW SUBSCRIPT=\"5\"><VS/></ROW>"
               "<ROW SUBSCRIPT=\"6\"></ROW></ROWS ><ROWSET/><ROWS/></DISPLAYARRAY>"))
        << 2;
    // The harder spelling changes only the way the rows are read: the block still has to be taken
    // out, hence 1.
    QTest::newRow("what only the reader takes: character references, carriage returns, a comment")
        << envelope(QStringLiteral("<DISPLAYARRAY><ROWS><ROW SUBSCRIPT=\"1\"><VS><V>&#65;\r\nB</V>"
                                   "<V><!-- c -->d</V></VS></ROW></ROWS></DISPLAYARRAY>"))
        << 1;
    // Only the DISPLAYARRAY block counts. The commented text must not be mistaken for rows, and
    // those of CALL stay in the tree.
    QTest::newRow("rows inside a comment and in another command stay where they are")
        << envelope(
               QStringLiteral("<!-- <ROWS><ROW><VS><V>no</V></VS></ROW></ROWS> -->"
                              "<CALL><ROWS><ROW><VS><V>kept</V></VS></ROW></ROWS></CALL>"
                              "<DISPLAYARRAY><ROWS><ROW><VS><V>yes</V></VS></ROW></ROWS></DISPLAYARRAY>"))
        << 1;
}

void TestArrayRowsExtractor::parserGivesTheCallsOfTheWholeDom()
{
    QFETCH(QString, xml);
    QFETCH(int, rowsBlocks);

    XmlTree whole;
    QVERIFY(whole.setContent(xml));
    RecordingHost plainHost;
    const QStringList expected = callsOf(whole, plainHost);

    // One call to parse fills both the tree and the host's pairs, which keeps them matched for
    // callsOf.
    EnvelopeParser parser;
    XmlTree document;
    ExtractingHost host;
    QVERIFY(parser.parse(xml, document, host.pairs));
    QCOMPARE(host.pairs.size(), rowsBlocks);
    QCOMPARE(callsOf(document, host), expected);
}

// Mistakes inside the rows, the part that is taken out of the text. A shortcut that skips over
// them without checking would accept an envelope which the DOM rejects.
void TestArrayRowsExtractor::parserRefusesWhatTheDomRefuses_data()
{
    QTest::addColumn<QString>("xml");

    QTest::newRow("an attribute twice")
        << envelope(QStringLiteral("<DISPLAYARRAY><ROWS><ROW SUBSCRIPT=\"1\" "
                                   "SUBSCRIPT=\"2\"><VS><V>a</V></VS></ROW></ROWS></DISPLAYARRAY>"));
    QTest::newRow("]]> in a value") << envelope(
        QStringLiteral("<DISPLAYARRAY><ROWS><ROW><VS><V>a]]>b</V></VS></ROW></ROWS></DISPLAYARRAY>"));
    QTest::newRow("attributes without a blank between them") << envelope(QStringLiteral(
        "<DISPLAYARRAY><ROWS><ROW A=\"1\"B=\"2\"><VS><V>a</V></VS></ROW></ROWS></DISPLAYARRAY>"));
    QTest::newRow("an unknown entity") << envelope(
        QStringLiteral("<DISPLAYARRAY><ROWS><ROW><VS><V>&nbsp;</V></VS></ROW></ROWS></DISPLAYARRAY>"));
    QTest::newRow("rows never closed")
        << QStringLiteral("<ENVELOPE><COMMANDS><DISPLAYARRAY><ROWS><ROW><VS><V>a</V></VS></ROW>");
}

void TestArrayRowsExtractor::parserRefusesWhatTheDomRefuses()
{
    QFETCH(QString, xml);

    // QDomDocument serves as the reference here: message, line and column of the parser's error
    // must equal its own, so the texts are not written down in the test.
    QDomDocument dom;
    QString domMessage;
    int domLine = 0;
    int domColumn = 0;
    QVERIFY(!dom.setContent(xml, &domMessage, &domLine, &domColumn));
    EnvelopeParser parser;
    XmlTree document;
    QList<ArrayRowsExtractor::ElementRows> rows;
    EnvelopeParser::Error error;
    QVERIFY(!parser.parse(xml, document, rows, &error));
    // A refused envelope must not leave rows behind, even if some were read before the mistake was
    // found.
    QVERIFY(rows.isEmpty());
    QCOMPARE(error.message, domMessage);
    QCOMPARE(error.line, domLine);
    QCOMPARE(error.column, domColumn);
}

QTEST_GUILESS_MAIN(TestArrayRowsExtractor)
#include "tst_arrayrowsextractor.moc"
