#pragma once

#include <QStringList>

namespace NYX {

// Asks the processor to fetch the characters of every text of the list ahead of a loop that reads them
// all. Each text of a list lives apart on the heap; read one after the other, a cold list waits for memory
// once per text, fetched together it waits about once.
inline void prefetchTexts(const QStringList &texts)
{
    for (const QString &text : texts)
        __builtin_prefetch(text.constData());
}

} // namespace NYX
