#pragma once

#include <QString>
#include <QTextCursor>

class QTextDocument;

// The search of the debug window over its text: plain, case-insensitive, one occurrence per step, and
// wrapping around at either end. Works on the document only, so it needs no widget.
class DebugTextSearch
{
public:
    // The next occurrence after from (after its selection); the first one when none follows. A null
    // cursor when the text does not occur at all.
    static QTextCursor forward(const QTextDocument *document, const QTextCursor &from, const QString &text);
    // The previous occurrence before from; the last one when none precedes. Null when there is none.
    static QTextCursor backward(const QTextDocument *document, const QTextCursor &from, const QString &text);

    DebugTextSearch() = delete;
};
