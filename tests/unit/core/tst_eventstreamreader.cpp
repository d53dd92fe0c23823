// The event-stream reader: line ends, comments, multi-line data, named and unfinished events, fed at
// once, byte by byte and cut at a CRLF pair.
#include "core/net/eventstreamreader.h"

#include <QTest>

class TestEventStreamReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void streams_data();
    void streams();
    void finishForgetsTheOpenEvent();
    void jsonObject();
};

using Events = QList<QByteArray>;

void TestEventStreamReader::streams_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<Events>("events");

    const QByteArray first(R"({"type":"progress"})");
    const QByteArray second(R"({"type":"done"})");
    QTest::newRow("LF") << "data: " + first + "\n\ndata: " + second + "\n\n" << Events{first, second};
    QTest::newRow("CRLF") << "data: " + first + "\r\n\r\ndata: " + second + "\r\n\r\n"
                          << Events{first, second};
    QTest::newRow("CR") << "data: " + first + "\r\rdata: " + second + "\r\r" << Events{first, second};
    // In the first event CRLF ends the data line and LF is the blank line; in the second, CR ends
    // the line and CRLF is the blank one.
    QTest::newRow("mixed line ends") << QByteArray("data: a\r\n\ndata: b\r\r\n") << Events{"a", "b"};
    QTest::newRow("comments and blank lines")
        << QByteArray(": ping\n\n:\ndata: a\n: between\n\n\n\n") << Events{"a"};
    // The third data field is empty but still counts as a line, which is where the LF at the end
    // comes from.
    QTest::newRow("multi-line data joined with LF")
        << QByteArray("data: {\"a\":\ndata:1}\ndata:\n\n") << Events{"{\"a\":\n1}\n"};
    QTest::newRow("one blank after the colon is dropped")
        << QByteArray("data:  two\n\ndata:none\n\n") << Events{" two", "none"};
    // The name "ping" applies to its own event only; the last event has no name and is delivered
    // like a "message".
    QTest::newRow("named event ignored, message kept")
        << QByteArray("event: ping\ndata: x\n\nevent: message\ndata: y\n\nid: 7\nretry: 5\ndata: z\n\n")
        << Events{"y", "z"};
    // A bare "data" means an empty value: one gives an empty event, two give two empty lines
    // joined by an LF.
    QTest::newRow("field without colon") << QByteArray("data\n\ndata\ndata\n\n") << Events{"", "\n"};
    QTest::newRow("no data, no event") << QByteArray("event: message\n\nid: 1\n\n") << Events{};
    QTest::newRow("open last event") << "data: " + first + "\n\ndata: " + second + "\n" << Events{first};
    // The literal is split because the d and a of "data" are hex digits and would be read as part
    // of the \xBF escape.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "data: a\n\n")
                                     << Events{"a"};
    QTest::newRow("UTF-8 kept") << QByteArray("data: Gr\xC3\xBC\xC3\x9F"
                                              "e\n\n")
                                << Events{"Gr\xC3\xBC\xC3\x9F"
                                          "e"};
}

void TestEventStreamReader::streams()
{
    QFETCH(QByteArray, stream);
    QFETCH(Events, events);

    // Each way of feeding gets its own reader, since a reader keeps unfinished lines and events
    // between calls.
    EventStreamReader whole;
    QCOMPARE(whole.feed(stream), events);

    EventStreamReader byByte;
    Events collected;
    for (char byte : std::as_const(stream))
        collected += byByte.feed(QByteArrayView(&byte, 1));
    QCOMPARE(collected, events);

    // Cut after every CR, so a CRLF pair is split between two chunks.
    EventStreamReader cutAtCr;
    collected.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        if (stream.at(i) == '\r') {
            // The chunk ends with the CR, so the LF of a pair arrives first in the next one.
            // Counted as a second line end, it would look like a blank line and send the event too
            // early.
            collected += cutAtCr.feed(QByteArrayView(stream).sliced(start, i + 1 - start));
            start = i + 1;
        }
    }
    // The rest is empty when the stream ends in a CR, so an empty chunk must be harmless.
    collected += cutAtCr.feed(QByteArrayView(stream).sliced(start));
    QCOMPARE(collected, events);
}

void TestEventStreamReader::finishForgetsTheOpenEvent()
{
    EventStreamReader reader;
    // One finished line and one cut in the middle; without finish() both would run into the event
    // fed next.
    QVERIFY(reader.feed("data: old\ndata: half").isEmpty());
    reader.finish();
    QCOMPARE(reader.feed("data: new\n\n"), Events{"new"});
}

void TestEventStreamReader::jsonObject()
{
    QCOMPARE(EventStreamReader::jsonObject(R"({"type":"done","n":1})").value("n").toInt(), 1);
    // Valid JSON that is not an object gives an empty object, the same as broken text.
    QVERIFY(EventStreamReader::jsonObject("[1,2]").isEmpty());
    QVERIFY(EventStreamReader::jsonObject("{kein json").isEmpty());
}

QTEST_GUILESS_MAIN(TestEventStreamReader)
#include "tst_eventstreamreader.moc"
