/*
 * Recognizes a batch that is exactly one handshake keyword; everything else yields None and is
 * left to the caller.
 */
#include "protocol/engine/handshake.h"

#include <array>
#include <utility>

Handshake::Line Handshake::recognize(QByteArrayView batch)
{
    static constexpr std::array<std::pair<QByteArrayView, Line>, 8> keywords{{
        {"PROTOCOL?", Line::Protocol},
        {"PROGRAMNAME?", Line::ProgramName},
        {"USER?", Line::User},
        {"PASSWORD?", Line::Password},
        {"TIMEOUT", Line::Timeout},
        {"START", Line::Start},
        {"FAILED TO START", Line::FailedToStart},
        {"AUTHFAILED", Line::AuthFailed},
    }};
    // The longest keyword bounds the work for a large batch.
    constexpr qsizetype longestKeyword = 15;
    // "START\r\n" is recognized, "START x" and "start" are not. A keyword longer than the 15
    // characters of "FAILED TO START" would need longestKeyword raised, or it would never match.
    const QByteArrayView trimmed = batch.trimmed();
    if (trimmed.size() > longestKeyword) {
        return Line::None;
    }
    for (const auto &[keyword, line] : keywords) {
        if (trimmed == keyword) {
            return line;
        }
    }
    return Line::None;
}
