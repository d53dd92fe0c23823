#include "core/text/utf8append.h"

#include <QStringEncoder>

namespace NYX {

namespace {

constexpr char16_t kFirstNonAscii = 0x80;

} // namespace

void appendUtf8(QByteArray &out, QStringView text)
{
    // Most texts are ASCII, whose UTF-8 bytes are their characters: copied directly, and only the rest of
    // a text from its first other character goes through the encoder.
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *bytes = out.data() + start;
    qsizetype ascii = 0;
    for (const qsizetype length = text.size(); ascii < length; ++ascii) {
        const char16_t c = text[ascii].unicode();
        if (c >= kFirstNonAscii)
            break;
        bytes[ascii] = char(c);
    }
    if (ascii == text.size())
        return;
    const QStringView rest = text.sliced(ascii);
    QStringEncoder encoder(QStringEncoder::Utf8);
    const qsizetype restStart = start + ascii;
    out.resize(restStart + encoder.requiredSpace(rest.size()));
    const char *end = encoder.appendToBuffer(out.data() + restStart, rest);
    out.resize(end - out.constData());
}

} // namespace NYX
