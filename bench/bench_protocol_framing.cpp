// Framing, repair and parsing of one large batch of envelopes (5,000 and 2,500 of a captured stream),
// against one bare QXmlStreamReader pass over the same bytes. Prints both ratios: 5,000 against 2,500
// envelopes (linear work gives about 2) and the pipeline's speed against the bare reader's. Each figure
// is the best of 15 runs.
#include "benchtiming.h"
#include "protocol/engine/envelopeframer.h"
#include "protocol/engine/envelopeparser.h"
#include "protocol/repair/framerepair.h"
#include "protocol/xml/xmltreereader.h"

#include <QDomDocument>
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

constexpr int largeBatch = 5000;
constexpr int smallBatch = 2500;
constexpr int repetitions = 15;

QList<QByteArray> capturedEnvelopes()
{
    QFile file(QStringLiteral(NYX_TEST_FIXTURES_DIR "/protocol/captured-envelopes.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read the captured stream");
    }
    QList<QByteArray> envelopes;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            envelopes.append(line + '\n');
        }
    }
    return envelopes;
}

QByteArray batchOf(int count)
{
    static const QList<QByteArray> envelopes = capturedEnvelopes();
    QByteArray batch;
    for (int i = 0; i < count; ++i) {
        batch += envelopes.at(i % envelopes.size());
    }
    return batch;
}

// What one protocol run does with a batch before dispatching: cut, decode, repair, parse into element
// trees (the rows of array statements taken out, one reader for the connection).
qsizetype frameRepairParse(const QByteArray &batch)
{
    qsizetype elements = 0;
    EnvelopeParser parser;
    QList<ArrayRowsExtractor::ElementRows> rows;
    const EnvelopeFramer::Frames cut = EnvelopeFramer::cut(batch);
    for (const QByteArrayView frame : cut.frames) {
        const RepairedFrame repaired = RepairedFrame::repair(QString::fromUtf8(frame));
        XmlTree document;
        if (parser.parse(repaired.text, document, rows)) {
            elements += document.documentElement().childNodes().size();
        }
    }
    return elements;
}

// The same with a DOM document read straight from each repaired text, a new reader per envelope: how the
// pipeline parsed before, for a before/after figure in one run.
qsizetype frameRepairSetContent(const QByteArray &batch)
{
    qsizetype elements = 0;
    const EnvelopeFramer::Frames cut = EnvelopeFramer::cut(batch);
    for (const QByteArrayView frame : cut.frames) {
        const RepairedFrame repaired = RepairedFrame::repair(QString::fromUtf8(frame));
        QDomDocument document;
        if (document.setContent(repaired.text)) {
            elements += document.documentElement().childNodes().size();
        }
    }
    return elements;
}

// The stages alone, to see where the time goes.
qsizetype frameOnly(const QByteArray &batch)
{
    return EnvelopeFramer::cut(batch).frames.size();
}

qsizetype frameAndRepair(const QByteArray &batch)
{
    qsizetype size = 0;
    for (const QByteArrayView frame : EnvelopeFramer::cut(batch).frames) {
        size += RepairedFrame::repair(QString::fromUtf8(frame)).text.size();
    }
    return size;
}

// One streaming pass over the same bytes (wrapped in one root, so that the reader reads them all).
qsizetype bareReaderPass(const QByteArray &batch)
{
    QXmlStreamReader reader("<STREAM>" + batch + "</STREAM>");
    qsizetype tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    if (reader.hasError()) {
        qFatal("bare reader: %s", qPrintable(reader.errorString()));
    }
    return tokens;
}

// The parse alone, as the pipeline does it, for comparison.
qsizetype domOnly(const QList<QString> &frames)
{
    qsizetype elements = 0;
    EnvelopeParser parser;
    QList<ArrayRowsExtractor::ElementRows> rows;
    for (const QString &frame : frames) {
        XmlTree document;
        if (parser.parse(frame, document, rows)) {
            elements += document.documentElement().childNodes().size();
        }
    }
    return elements;
}

} // namespace

class BenchProtocolFraming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framingIsLinearAndNearTheBareReader();
};

void BenchProtocolFraming::framingIsLinearAndNearTheBareReader()
{
    const QByteArray large = batchOf(largeBatch);
    const QByteArray small = batchOf(smallBatch);
    QCOMPARE(EnvelopeFramer::cut(large).frames.size(), largeBatch);

    QList<QString> decodedFrames;
    for (const QByteArrayView frame : EnvelopeFramer::cut(large).frames) {
        decodedFrames.append(QString::fromUtf8(frame));
    }

    BenchTiming pipelineLargeTiming, pipelineSmallTiming, bareTiming, framingTiming, repairTiming, domTiming,
        setContentTiming;
    for (int i = 0; i < repetitions; ++i) {
        bareTiming.measure([&] { return bareReaderPass(large); });
        pipelineLargeTiming.measure([&] { return frameRepairParse(large); });
        pipelineSmallTiming.measure([&] { return frameRepairParse(small); });
        framingTiming.measure([&] { return frameOnly(large); });
        repairTiming.measure([&] { return frameAndRepair(large); });
        domTiming.measure([&] { return domOnly(decodedFrames); });
        setContentTiming.measure([&] { return frameRepairSetContent(large); });
    }
    QVERIFY(pipelineLargeTiming.sink > 0 && bareTiming.sink > 0);
    const double pipelineLarge = pipelineLargeTiming.best;
    const double pipelineSmall = pipelineSmallTiming.best;
    const double bareLarge = bareTiming.best;
    qInfo("batch of %d envelopes: %lld bytes", largeBatch, qlonglong(large.size()));
    qInfo("frame+repair+parse, %d envelopes: %8.2f ms", largeBatch, pipelineLarge);
    qInfo("frame+repair+parse, %d envelopes: %8.2f ms", smallBatch, pipelineSmall);
    qInfo("  of which framing %.2f ms, framing+decoding+repair %.2f ms; the parse alone %.2f ms",
          framingTiming.best, repairTiming.best, domTiming.best);
    qInfo("bare QXmlStreamReader, %d envelopes: %8.2f ms", largeBatch, bareLarge);
    qInfo("ratio %d/%d envelopes: %.2f (linear: 2.0, target <= 2.2)", largeBatch, smallBatch,
          pipelineLarge / pipelineSmall);
    qInfo("speed against the bare reader: %.2f (target >= 0.5)", bareLarge / pipelineLarge);
    qInfo("  a new reader and setContent per envelope instead: %.2f ms, %.2f of the bare reader",
          setContentTiming.best, bareLarge / setContentTiming.best);
}

QTEST_GUILESS_MAIN(BenchProtocolFraming)
#include "bench_protocol_framing.moc"
