/*
 * Splits bytes at each closing tag into views, which are valid only while the caller's buffer is.
 */
#include "protocol/engine/envelopeframer.h"

#include <QByteArrayMatcher>

EnvelopeFramer::Frames EnvelopeFramer::cut(QByteArrayView bytes, qsizetype searchFrom)
{
    static const QByteArrayMatcher matcher(closingTag.data(), closingTag.size());
    Frames result;
    qsizetype from = 0;
    qsizetype searchStart = qBound(qsizetype(0), searchFrom, bytes.size());
    for (;;) {
        const qsizetype hit = matcher.indexIn(bytes.data(), bytes.size(), searchStart);
        if (hit < 0) {
            break;
        }
        // The tag has 11 bytes: in "<A></ENVELOPE>x" the hit is 3 and the end 14, which leaves "x"
        // unconsumed.
        const qsizetype end = hit + closingTag.size();
        result.frames.append(bytes.sliced(from, end - from));
        from = end;
        searchStart = end;
    }
    result.consumed = from;
    return result;
}
