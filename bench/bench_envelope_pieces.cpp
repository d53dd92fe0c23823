// One envelope of 100 MB (a FILE whose Base64 text comes in lines of 76 characters) handed to a protocol
// worker in 64 KiB pieces, each cut at its last line end as the session cuts what it receives, against
// the same envelope handed over in one piece. Each piece is one run of the worker, as on a connection;
// framing goes on where the previous run stopped, so the pieces should cost about what one piece costs
// (target: ratio at most 1.5). For comparison, the framing alone with every run searching its kept bytes
// from the front, as it was done before (over the first sixth of the pieces only). Each figure is the
// best of 3 runs, on the wall clock and in processor time (a busy machine makes each start of a worker
// run wait for a processor, which only the wall clock sees).
#include "benchtiming.h"
#include "protocol/engine/envelopeframer.h"
#include "protocol/engine/protocolhandler.h"

#include <QTest>

#include <algorithm>
#include <ctime>

namespace {

constexpr qsizetype envelopeBytes = 100 * 1000 * 1000;
constexpr qsizetype pieceBytes = 64 * 1024;
constexpr int repetitions = 3;
constexpr qsizetype base64LineBytes = 76;

QByteArray largeEnvelope()
{
    QByteArray envelope = "<ENVELOPE ID=\"1\" PID=\"7\"><COMMANDS><FILE FILEID=\"big.bin\" FILELEN=\"1\">\n";
    const QByteArray line = QByteArray(base64LineBytes, 'Q') + '\n';
    envelope.reserve(envelopeBytes + line.size() + 64);
    while (envelope.size() < envelopeBytes) {
        envelope += line;
    }
    envelope += "</FILE></COMMANDS></ENVELOPE>\n";
    return envelope;
}

// The pieces a session hands on: what arrived up to its last line end, the rest kept for later.
QList<QByteArrayView> sessionPieces(const QByteArray &bytes)
{
    QList<QByteArrayView> pieces;
    qsizetype start = 0;
    qsizetype received = 0;
    while (received < bytes.size()) {
        received = qMin(received + pieceBytes, bytes.size());
        const qsizetype lineEnd = QByteArrayView(bytes).first(received).lastIndexOf('\n');
        if (lineEnd >= start) {
            pieces.append(QByteArrayView(bytes).sliced(start, lineEnd + 1 - start));
            start = lineEnd + 1;
        }
    }
    return pieces;
}

qsizetype handOver(const QList<QByteArrayView> &pieces)
{
    ProtocolHandler handler;
    for (const QByteArrayView piece : pieces) {
        handler.appendInput(piece.toByteArray());
        handler.startRun();
        handler.wait();
    }
    return handler.pendingInputSize() + pieces.size();
}

// Framing alone over the growing kept bytes, searching from searchOn (true) or from the front.
qsizetype frameKept(const QList<QByteArrayView> &pieces, bool searchOn)
{
    QByteArray kept;
    qsizetype searched = 0;
    qsizetype frames = 0;
    for (const QByteArrayView piece : pieces) {
        kept.append(piece);
        const EnvelopeFramer::Frames cut = EnvelopeFramer::cut(kept, searchOn ? searched : 0);
        frames += cut.frames.size();
        kept.remove(0, cut.consumed);
        searched = qMax<qsizetype>(0, kept.size() - (EnvelopeFramer::closingTag.size() - 1));
    }
    return frames;
}

// The processor time of the process (all threads), in milliseconds: unlike the wall clock it leaves out
// the waits for a processor of a busy machine, which each start of a worker run adds to.
double processorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct ProcessorTiming
{
    double best = 1e300;

    template<typename Work>
    void measure(Work work)
    {
        const double start = processorMs();
        work();
        best = std::min(best, processorMs() - start);
    }
};

} // namespace

class BenchEnvelopePieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void piecesCostAboutOnePiece();
};

void BenchEnvelopePieces::piecesCostAboutOnePiece()
{
    const QByteArray envelope = largeEnvelope();
    const QList<QByteArrayView> pieces = sessionPieces(envelope);
    const QList<QByteArrayView> whole{QByteArrayView(envelope)};
    QCOMPARE(frameKept(pieces, true), 1);

    // Searching from the front grows with the square of the size: it is timed over the first sixth.
    const QList<QByteArrayView> head = pieces.first(pieces.size() / 6);
    BenchTiming onePiece, manyPieces, framingOn, framingFromFront;
    ProcessorTiming onePieceProcessor, manyPiecesProcessor;
    for (int i = 0; i < repetitions; ++i) {
        onePiece.measure([&] { return handOver(whole); });
        manyPieces.measure([&] { return handOver(pieces); });
        onePieceProcessor.measure([&] { return handOver(whole); });
        manyPiecesProcessor.measure([&] { return handOver(pieces); });
        framingOn.measure([&] { return frameKept(head, true); });
    }
    framingFromFront.measure([&] { return frameKept(head, false); });
    qInfo("envelope of %lld bytes; %lld pieces of at most %lld bytes", qlonglong(envelope.size()),
          qlonglong(pieces.size()), qlonglong(pieceBytes));
    qInfo("worker runs, one piece:  %9.2f ms", onePiece.best);
    qInfo("worker runs, %lld pieces: %9.2f ms", qlonglong(pieces.size()), manyPieces.best);
    qInfo("ratio pieces / one piece: %.2f (target <= 1.5)", manyPieces.best / onePiece.best);
    qInfo("processor time, one piece %.2f ms, %lld pieces %.2f ms: ratio %.2f", onePieceProcessor.best,
          qlonglong(pieces.size()), manyPiecesProcessor.best,
          manyPiecesProcessor.best / onePieceProcessor.best);
    qInfo("framing alone over the first %lld pieces: %.2f ms going on, %.2f ms searching from the front",
          qlonglong(head.size()), framingOn.best, framingFromFront.best);
}

QTEST_GUILESS_MAIN(BenchEnvelopePieces)
#include "bench_envelope_pieces.moc"
