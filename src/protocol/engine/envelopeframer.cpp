#include "protocol/engine/envelopeframer.h"

#include <QByteArrayMatcher>

EnvelopeFramer::Frames EnvelopeFramer::cut(QByteArrayView bytes)
{
    static const QByteArrayMatcher matcher(closingTag.data(), closingTag.size());
    Frames result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype hit = matcher.indexIn(bytes.data(), bytes.size(), from);
        if (hit < 0) {
            break;
        }
        const qsizetype end = hit + closingTag.size();
        result.frames.append(bytes.sliced(from, end - from));
        from = end;
    }
    result.consumed = from;
    return result;
}
