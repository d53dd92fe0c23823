// The event-stream reader on 4 MB of events (and on 2 MB, to see that it is linear), fed in 1-byte and in
// 64 KiB chunks, against one QByteArray::split('\n') over the same bytes. Each figure is the best of
// several runs; the runs of all measurements alternate, so that a busy machine disturbs them alike.
#include "benchtiming.h"
#include "core/net/eventstreamreader.h"

#include <QTest>

#include <algorithm>

namespace {

constexpr qsizetype largeSize = 4 * 1024 * 1024;
constexpr qsizetype smallSize = largeSize / 2;
constexpr qsizetype bigChunk = 64 * 1024;
constexpr int repetitions = 15;

// Progress events as a gateway sends them, with a comment now and then.
QByteArray streamOf(qsizetype size)
{
    QByteArray stream;
    stream.reserve(size + 256);
    for (int i = 0; stream.size() < size; ++i) {
        if (i % 16 == 0)
            stream += ": keep-alive\n\n";
        stream += "data: {\"type\":\"progress\",\"message\":\"Schritt " + QByteArray::number(i) +
                  " von vielen, die Antwort wird geschrieben\"}\n\n";
    }
    return stream;
}

qsizetype readInChunks(const QByteArray &stream, qsizetype chunk)
{
    EventStreamReader reader;
    qsizetype events = 0;
    const QByteArrayView all(stream);
    for (qsizetype start = 0; start < all.size(); start += chunk)
        events += reader.feed(all.sliced(start, std::min(chunk, all.size() - start))).size();
    return events;
}

qsizetype splitOnce(const QByteArray &stream)
{
    return stream.split('\n').size();
}


} // namespace

class BenchEventStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readerIsLinearAndNearASplit();
};

void BenchEventStream::readerIsLinearAndNearASplit()
{
    const QByteArray large = streamOf(largeSize);
    const QByteArray small = streamOf(smallSize);
    QCOMPARE(readInChunks(large, 1), readInChunks(large, bigChunk));

    BenchTiming split, bytesLarge, bytesSmall, chunksLarge, chunksSmall;
    for (int i = 0; i < repetitions; ++i) {
        split.measure([&] { return splitOnce(large); });
        bytesLarge.measure([&] { return readInChunks(large, 1); });
        bytesSmall.measure([&] { return readInChunks(small, 1); });
        chunksLarge.measure([&] { return readInChunks(large, bigChunk); });
        chunksSmall.measure([&] { return readInChunks(small, bigChunk); });
    }
    qInfo("stream of %lld bytes, %lld events", qlonglong(large.size()),
          qlonglong(readInChunks(large, bigChunk)));
    qInfo("QByteArray::split('\\n'), 4 MB:   %8.2f ms", split.best);
    qInfo("reader, 1-byte chunks, 4 MB:     %8.2f ms (%.2fx the split; target <= 3)", bytesLarge.best,
          bytesLarge.best / split.best);
    qInfo("reader, 64 KiB chunks, 4 MB:     %8.2f ms (%.2fx the split; target <= 3)", chunksLarge.best,
          chunksLarge.best / split.best);
    qInfo("ratio 4 MB / 2 MB: 1-byte %.2f, 64 KiB %.2f (linear: 2.0)", bytesLarge.best / bytesSmall.best,
          chunksLarge.best / chunksSmall.best);
}

QTEST_GUILESS_MAIN(BenchEventStream)
#include "bench_event_stream.moc"
