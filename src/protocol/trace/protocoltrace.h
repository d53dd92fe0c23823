#pragma once

#include <QChar>
#include <QString>

// The process-wide protocol trace: the most recent protocol lines (commands received, replies sent, cell
// editors opened) that incident reports quote. Callable from any thread.
class ProtocolTrace
{
public:
    static constexpr QChar received{'<'};
    static constexpr QChar sent{'>'};
    static constexpr QChar cellEditor{'E'};

    // Adds one line at the current local time (ProtocolTraceRing::append).
    static void append(QChar direction, const QString &text);
    // The ring as text (ProtocolTraceRing::dump). Its signature fits NYX::setProtocolTraceDump.
    static QString dump();

    ProtocolTrace() = delete;
};
