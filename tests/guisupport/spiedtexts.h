#pragma once

#include <QSignalSpy>
#include <QStringList>

// The first argument of every call a spy recorded, as text: the replies a controller sent, in order.
inline QStringList spiedTexts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &call : spy)
        texts << call.at(0).toString();
    return texts;
}
