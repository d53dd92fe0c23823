/*
 * Finds one occurrence per call with QTextDocument::find and, when that fails, searches once more
 * from the opposite end.
 */
#include "protocol/trace/debugtextsearch.h"

#include <QTextDocument>

QTextCursor DebugTextSearch::forward(const QTextDocument *document, const QTextCursor &from,
                                     const QString &text)
{
    if (!document || text.isEmpty()) {
        return QTextCursor();
    }
    QTextCursor found = document->find(text, from);
    // The second search covers the whole document, so a sole occurrence that is already selected
    // is found again.
    if (found.isNull()) {
        QTextCursor start(const_cast<QTextDocument *>(document));
        start.movePosition(QTextCursor::Start);
        found = document->find(text, start);
    }
    return found;
}

QTextCursor DebugTextSearch::backward(const QTextDocument *document, const QTextCursor &from,
                                      const QString &text)
{
    if (!document || text.isEmpty()) {
        return QTextCursor();
    }
    // A backward search starts before the selection of from, so repeated steps move on.
    QTextCursor found = document->find(text, from, QTextDocument::FindBackward);
    if (found.isNull()) {
        QTextCursor end(const_cast<QTextDocument *>(document));
        end.movePosition(QTextCursor::End);
        found = document->find(text, end, QTextDocument::FindBackward);
    }
    return found;
}
