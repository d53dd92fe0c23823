#pragma once

#include <QByteArrayView>
#include <QList>

// Cuts received protocol bytes into frames: each frame runs up to and including the next "</ENVELOPE>"
// and holds whatever preceded the envelope. Bytes after the last closing tag are not a frame yet; they
// wait for the rest of their envelope. One pass over the bytes, so a large batch costs linear time.
class EnvelopeFramer
{
public:
    static constexpr QByteArrayView closingTag{"</ENVELOPE>"};

    struct Frames
    {
        QList<QByteArrayView> frames; // views into the bytes given to cut, in stream order
        qsizetype consumed = 0;       // bytes covered by the frames, counted from the front
    };

    // searchFrom: the bytes before it are known to hold no closing tag (an earlier search went over them),
    // so the search for the first one starts there.
    static Frames cut(QByteArrayView bytes, qsizetype searchFrom = 0);

    EnvelopeFramer() = delete;
};
