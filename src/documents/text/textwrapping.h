#pragma once

#include <QString>

class QTextDocument;

namespace NYX {

// Hard-wraps every line longer than width: each piece ends at the last whitespace that still fits (the
// whitespace is dropped) or, for a word longer than the width, after width characters. Line feeds and
// empty lines stay. A width of 0 or less gives the text unchanged.
QString wrapToColumn(const QString &text, int width);

// Wraps the document's over-long lines in place, one block per line, with one edit cursor whose first
// change joins the previous undo step (typing and the wrap it causes undo together). With joinTyping the
// rest of a paragraph flows up behind a line that was cut at a blank, up to the next blank line.
// reflowing is set while the pass edits, so the caller can ignore its own change notifications. Does
// nothing for a width of 0 or less or while the document has a redo step.
void reflowParagraphs(QTextDocument *document, int width, bool joinTyping, bool &reflowing);

} // namespace NYX
