// Cutting the byte stream into frames, recognising handshake lines, the one-line form of replies, the
// debug-file options and the decoding of received documents.
#include "protocol/engine/envelopeframer.h"
#include "protocol/engine/handshake.h"
#include "protocol/engine/inputlimit.h"
#include "protocol/engine/protocolhandler.h"
#include "protocol/engine/replyline.h"
#include "protocol/engine/sessiondebugfiles.h"

#include <QTest>
#include <QXmlStreamReader>

// Columns of a data table travel through Qt's meta-type system, so the enum is declared to it
// here, at global scope and ahead of the addColumn and QFETCH uses in the handshake test.
Q_DECLARE_METATYPE(Handshake::Line)

class TestFraming : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs the private slots as tests and pairs them by name: a slot ending in _data fills a
    // table, and the slot without that suffix runs once per row. Renaming one of a pair without
    // the other breaks the link.
    void cut_data();
    void cut();
    void framingGoesOnWhereTheLastRunStopped();
    void inputLimitSetting_data();
    void inputLimitSetting();
    void recognizeHandshake_data();
    void recognizeHandshake();
    void replyLine_data();
    void replyLine();
    void replyLineKeepsValues();
    void debugFileOptions_data();
    void debugFileOptions();
    void encodeXMLFile_data();
    void encodeXMLFile();
};

// In these rows consumed equals the summed size of the expected frames, so whatever follows the
// last closing tag stays with the caller for a later call. Types streamed into a row must match
// the columns in order, hence the int() casts around the sizes.
void TestFraming::cut_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<int>("consumed");

    const QByteArray a = "<ENVELOPE ID=\"1\"><COMMANDS/></ENVELOPE>";
    const QByteArray b = "<ENVELOPE ID=\"2\"><COMMANDS/></ENVELOPE>";
    QTest::newRow("nothing") << QByteArray() << QList<QByteArray>() << 0;
    QTest::newRow("incomplete") << QByteArray("<ENVELOPE><COMMANDS>") << QList<QByteArray>() << 0;
    QTest::newRow("one, with its line end left over") << a + "\n" << QList<QByteArray>{a} << int(a.size());
    // Both envelopes are 39 bytes long, so consumed is 39 + 1 + 39 = 79. The line feed between
    // them is not skipped: a frame begins where the previous one ended, which puts it at the front
    // of the second frame.
    QTest::newRow("two and a half") << a + "\n" + b + "\n<ENVELOPE ID=\"3\"><COMM"
                                    << QList<QByteArray>{a, "\n" + b} << int(a.size() + 1 + b.size());
    QTest::newRow("what precedes an envelope belongs to it")
        << "junk" + a << QList<QByteArray>{"junk" + a} << int(a.size() + 4);
    // Cutting three bytes off leaves the text ending in "</ENVELO", which must not count as an end
    // yet.
    QTest::newRow("closing tag split") << a.left(a.size() - 3) << QList<QByteArray>() << 0;
    QTest::newRow("closing tag is case-sensitive")
        << QByteArray("<envelope></envelope>") << QList<QByteArray>() << 0;
    // Invalid UTF-8 and a byte-order mark do not move frame borders: the bytes are cut as they are.
    QTest::newRow("raw bytes kept") << "\xEF\xBB\xBF\xFF" + a + "\xC3"
                                    << QList<QByteArray>{"\xEF\xBB\xBF\xFF" + a} << int(a.size() + 4);
}

// The frames are read as views and copied into byte arrays, because QCOMPARE needs the same list
// type on both sides. The input stays in a named variable so that it outlives the views.
void TestFraming::cut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(int, consumed);

    const EnvelopeFramer::Frames result = EnvelopeFramer::cut(bytes);
    QList<QByteArray> got;
    for (const QByteArrayView frame : result.frames) {
        got.append(frame.toByteArray());
    }
    QCOMPARE(got, frames);
    QCOMPARE(int(result.consumed), consumed);
}

void TestFraming::framingGoesOnWhereTheLastRunStopped()
{
    // An envelope in two runs, cut at every byte (also inside the closing tag): the worker frames it once
    // it is complete and keeps exactly what follows it. (Without a main window each frame ends its run
    // with a warning.)
    const QByteArray envelope = "<ENVELOPE ID=\"1\" PID=\"9\"><COMMANDS/></ENVELOPE>";
    // The envelope has 47 bytes and the unfinished second one adds 23 with its leading line feed,
    // so the loop tries the cuts 1 to 69.
    const QByteArray bytes = envelope + "\n<ENVELOPE ID=\"2\"><COMM";
    for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
        // A new handler per cut keeps input left over from one round out of the next.
        ProtocolHandler handler;
        handler.appendInput(bytes.first(cut));
        handler.startRun();
        // The pending input is compared after the run has ended; reading it earlier would race
        // with the worker taking frames out of it.
        QVERIFY(handler.wait(10000));
        // With cut 46 the final ">" is still missing and all 46 bytes must remain pending. With
        // cut 47 the envelope is complete and nothing remains; with cut 50 the three bytes after
        // it do.
        const bool framedAtOnce = cut >= envelope.size();
        QCOMPARE(handler.pendingInput(),
                 framedAtOnce ? bytes.first(cut).sliced(envelope.size()) : bytes.first(cut));
        handler.appendInput(bytes.sliced(cut));
        handler.startRun();
        QVERIFY(handler.wait(10000));
        // Wherever the split was, both runs together must leave the same 23 bytes: the first
        // envelope is gone and the second has no closing tag yet.
        QCOMPARE(handler.pendingInput(), bytes.sliced(envelope.size()));
    }
}

// The stored text counts mebibytes and the result is in bytes, so " 4 " gives 4 * 1048576 =
// 4194304 and blanks around the number do no harm. Negative, empty, non-numeric, zero and
// oversized values fall back to 256 MiB; a value that is too large is not clamped to some maximum.
void TestFraming::inputLimitSetting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint64>("bytes");
    // Being qint64, this makes the products below 64-bit and gives them the type of the column.
    const qint64 mib = 1024 * 1024;
    QTest::newRow("absent") << QStringLiteral("-1") << 256 * mib;
    QTest::newRow("empty") << QString() << 256 * mib;
    QTest::newRow("no number") << QStringLiteral("lots") << 256 * mib;
    QTest::newRow("zero") << QStringLiteral("0") << 256 * mib;
    QTest::newRow("four") << QStringLiteral(" 4 ") << 4 * mib;
    QTest::newRow("a gigabyte") << QStringLiteral("1024") << 1024 * mib;
    QTest::newRow("beyond any memory") << QStringLiteral("999999999") << 256 * mib;
}

void TestFraming::inputLimitSetting()
{
    QFETCH(QString, stored);
    QFETCH(qint64, bytes);
    QCOMPARE(InputLimit::fromSetting(stored), bytes);
}

// A keyword counts when it is the whole batch apart from surrounding white space such as a tab or
// CR LF. A second keyword or an envelope behind it turns the result into None, as does a different
// letter case.
void TestFraming::recognizeHandshake_data()
{
    QTest::addColumn<QByteArray>("batch");
    QTest::addColumn<Handshake::Line>("line");

    QTest::newRow("PROTOCOL?") << QByteArray("PROTOCOL?\n") << Handshake::Line::Protocol;
    QTest::newRow("FAILED TO START") << QByteArray("FAILED TO START\r\n") << Handshake::Line::FailedToStart;
    QTest::newRow("AUTHFAILED") << QByteArray("\tAUTHFAILED") << Handshake::Line::AuthFailed;
    QTest::newRow("lower case") << QByteArray("protocol?\n") << Handshake::Line::None;
    QTest::newRow("two keywords") << QByteArray("USER?\nPASSWORD?\n") << Handshake::Line::None;
    QTest::newRow("keyword and envelope") << QByteArray("PROTOCOL?\n<ENVELOPE/>") << Handshake::Line::None;
    QTest::newRow("empty") << QByteArray("\n") << Handshake::Line::None;
}

void TestFraming::recognizeHandshake()
{
    QFETCH(QByteArray, batch);
    QFETCH(Handshake::Line, line);
    QCOMPARE(Handshake::recognize(batch), line);
}

void TestFraming::replyLine_data()
{
    // A bare literal streamed into a row becomes a QString read as UTF-8, so it fits these columns
    // directly. The QByteArray columns of the other tables need the type spelled out.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("line");

    QTest::newRow("one line stays as it is")
        << "<TRIGGERED ID=\"1\"><SVS><SV>a&#x0A;b</SV></SVS></TRIGGERED>"
        << "<TRIGGERED ID=\"1\"><SVS><SV>a&#x0A;b</SV></SVS></TRIGGERED>";
    // White space between tags is layout and goes away, including the line feed after the root
    // element.
    QTest::newRow("indented document")
        << "<TRIGGERED ID=\"-123\">\n <SVS>\n  <SV>1</SV>\n  <SV/>\n </SVS>\n</TRIGGERED>\n"
        << "<TRIGGERED ID=\"-123\"><SVS><SV>1</SV><SV/></SVS></TRIGGERED>";
    // Inside a value a line break is content and is written as a character reference; CR LF counts
    // as one break.
    QTest::newRow("line breaks in a value") << "<TRIGGERED>\n <SV>one\r\ntwo\n</SV>\n</TRIGGERED>"
                                            << "<TRIGGERED><SV>one&#x0A;two&#x0A;</SV></TRIGGERED>";
    // An element holding nothing but white space keeps it, unlike the white space between SV and
    // its parent's tags.
    QTest::newRow("value of white space only") << "<TRIGGERED>\n <SV> \n </SV>\n</TRIGGERED>"
                                               << "<TRIGGERED><SV> &#x0A; </SV></TRIGGERED>";
    QTest::newRow("escapes survive") << "<T A=\"x&quot;&lt;\">\n<SV>&amp;&lt;&gt;\"</SV></T>"
                                     << "<T A=\"x&quot;&lt;\"><SV>&amp;&lt;&gt;\"</SV></T>";
    QTest::newRow("line feed in an attribute") << "<T A=\"a&#10;b\">\n<V/></T>"
                                               << "<T A=\"a&#x0A;b\"><V/></T>";
    QTest::newRow("declaration kept") << "<?xml version=\"1.0\"?>\n<T/>"
                                      << "<?xml version=\"1.0\"?><T/>";
    // Text that is not XML has no layout to drop, so its line breaks are all turned into
    // references.
    QTest::newRow("not XML") << "plain\ntext\r\nhere"
                             << "plain&#x0A;text&#x0A;here";

    // A batch: one element per event of a comma-joined id, each on a line of its own.
    QTest::newRow("batch of two")
        << "<TRIGGERED ID=\"31\" CNT=\"1\" MAXCNT=\"2\"/>\n<TRIGGERED ID=\"32\" CNT=\"2\" MAXCNT=\"2\"/>"
        << "<TRIGGERED ID=\"31\" CNT=\"1\" MAXCNT=\"2\"/>\n<TRIGGERED ID=\"32\" CNT=\"2\" MAXCNT=\"2\"/>";
    QTest::newRow("batch of three, values with line breaks")
        << "<T ID=\"1\"><SVS><SV>a&#x0A;b</SV></SVS></T>\n<T ID=\"2\">\n <SV>c\nd</SV>\n</T>\n<T ID=\"3\" "
           "A=\"e&#10;f\"/>"
        << "<T ID=\"1\"><SVS><SV>a&#x0A;b</SV></SVS></T>\n<T ID=\"2\"><SV>c&#x0A;d</SV></T>\n"
           "<T ID=\"3\" A=\"e&#x0A;f\"/>";
    QTest::newRow("batch ending in a line break") << "<A/>\n<B/>\n"
                                                  << "<A/>\n<B/>";
    QTest::newRow("batch beyond Latin-1") << "<T V=\"\u00e4\U0001F600\">\u20ac</T>\n<T V=\"\u00df\"/>"
                                          << "<T V=\"\u00e4\U0001F600\">\u20ac</T>\n<T V=\"\u00df\"/>";
    // The line break separates two lines when another element follows. Here plain text follows, so
    // the reply is not a batch and the break is escaped.
    QTest::newRow("element followed by no element") << "<A/>\njunk"
                                                    << "<A/>&#x0A;junk";
}

// The second comparison feeds the expected text back in, so a row must state a form that no longer
// changes. It also catches double escaping, for example "&#x0A;" turning into "&amp;#x0A;".
void TestFraming::replyLine()
{
    QFETCH(QString, reply);
    QFETCH(QString, line);
    QCOMPARE(ReplyLine::toLines(reply), line);
    // What leaves is its own form again.
    QCOMPARE(ReplyLine::toLines(line), line);
}

void TestFraming::replyLineKeepsValues()
{
    // What a server's parser reads from the line is what the reply held.
    const QString reply = QStringLiteral("<TRIGGERED>\n <SVS>\n  <SV FN=\"memo\">first\nsecond</SV>\n"
                                         "  <SV FN=\"blank\"> </SV>\n </SVS>\n</TRIGGERED>");
    const QString line = ReplyLine::toLines(reply);
    QVERIFY(!line.contains(QLatin1Char('\n')));
    QXmlStreamReader reader(line);
    QStringList values;
    while (!reader.atEnd()) {
        // readElementText() moves the reader on to the closing tag and reports an error on a child
        // element, which suits SV because it holds text alone.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("SV")) {
            values.append(reader.readElementText());
        }
    }
    // atEnd() is also true after a parse error, so the loop may have stopped early; checking first
    // reports the parser's message instead of a puzzling list difference.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(values, (QStringList{"first\nsecond", " "}));
}

// A file name stays empty while its option is absent. An option without a following argument gets
// its default name, debug.out for -d and debug.in for -r.
void TestFraming::debugFileOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("copyFile");
    QTest::addColumn<bool>("replay");
    QTest::addColumn<QString>("replayFile");

    QTest::newRow("none") << QStringList{"NYX5", "-D", "-p", "1351"} << false << "" << false << "";
    QTest::newRow("-d last") << QStringList{"NYX5", "-d"} << true << "debug.out" << false << "";
    QTest::newRow("-r with a file") << QStringList{"NYX5", "-r", "in.txt"} << false << "" << true << "in.txt";
    QTest::newRow("each its own file")
        << QStringList{"NYX5", "-d", "out.txt", "-r", "in.txt"} << true << "out.txt" << true << "in.txt";
    // Taking "-r" as the file name of -d does not use it up: it still counts as an option, and
    // being last it gets the default name.
    QTest::newRow("next argument taken as it is")
        << QStringList{"NYX5", "-d", "-r"} << true << "-r" << true << "debug.in";
    QTest::newRow("options are case-sensitive")
        << QStringList{"NYX5", "-R", "-Dd"} << false << "" << false << "";
}

void TestFraming::debugFileOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, copy);
    QFETCH(QString, copyFile);
    QFETCH(bool, replay);
    QFETCH(QString, replayFile);

    const SessionDebugFiles files = SessionDebugFiles::fromArguments(arguments);
    QCOMPARE(files.copyEnvelopes, copy);
    QCOMPARE(files.copyFileName, copyFile);
    QCOMPARE(files.replayInput, replay);
    QCOMPARE(files.replayFileName, replayFile);
}

// Despite the method's name the input is base64 and the result is the decoded text. Line feeds and
// the XML declaration are removed while a carriage return stays.
void TestFraming::encodeXMLFile_data()
{
    QTest::addColumn<QString>("base64");
    QTest::addColumn<QString>("text");

    auto encoded = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); };
    QTest::newRow("declaration and line feeds dropped")
        << encoded("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FORM>\r\n</FORM>\n") << "<FORM>\r</FORM>";
    // The length 9 is given because a QByteArray built from the bare literal would itself stop at
    // the zero byte, and the row would test nothing.
    QTest::newRow("up to the first zero byte") << encoded(QByteArray("<A/>\0rest", 9)) << "<A/>";
    QTest::newRow("UTF-8") << encoded("<A>\xC3\xA4</A>") << QString::fromUtf16(u"<A>\u00e4</A>");
    // "PEEv" decodes to "<A/" and "Pg==" to ">", so the line feed between them must be skipped
    // without ending the decoding.
    QTest::newRow("characters outside the alphabet skipped") << "PEEv\nPg=="
                                                             << "<A/>";
}

void TestFraming::encodeXMLFile()
{
    QFETCH(QString, base64);
    QFETCH(QString, text);
    ProtocolHandler handler;
    QCOMPARE(handler.encodeXMLFile(base64), text);
}

// Runs the slots with a core application and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFraming)
#include "tst_framing.moc"
