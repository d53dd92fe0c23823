/*
 * Wraps long lines in two settings: wrapToColumn builds a new string, while reflowParagraphs edits
 * a QTextDocument through a cursor. Both choose their cuts with lastBlankWithin and fall back to
 * cutting a word at the width.
 */
#include "documents/text/textwrapping.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace NYX {

namespace {

// Where the next piece of a line ends, starting at start: the last whitespace at start + width down to
// start + 1, or -1 when the piece must cut a word.
int lastBlankWithin(const QString &line, int start, int width)
{
    // The caller must make sure the line is longer than start + width, as that index is read
    // first. Stopping at start + 1 keeps a piece from being empty. With width 5, "hello world" is
    // cut at index 5.
    for (int i = start + width; i >= start + 1; --i) {
        if (line.at(i).isSpace())
            return i;
    }
    return -1;
}

} // namespace

QString wrapToColumn(const QString &text, int width)
{
    if (width <= 0)
        return text;
    QStringList pieces;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        int start = 0;
        while (line.size() - start > width) {
            const int blank = lastBlankWithin(line, start, width);
            if (blank >= 0) {
                pieces << line.mid(start, blank - start);
                start = blank + 1;
            } else {
                pieces << line.mid(start, width);
                start += width;
            }
        }
        pieces << line.mid(start);
    }
    return pieces.join(QLatin1Char('\n'));
}

void reflowParagraphs(QTextDocument *document, int width, bool joinTyping, bool &reflowing)
{
    if (!document || width <= 0 || document->isRedoAvailable())
        return;
    reflowing = true;
    QTextCursor cursor(document);
    bool editOpen = false;
    // Opens the edit block at the first real change, so a pass that changes nothing leaves the
    // undo stack alone.
    const auto edit = [&] {
        if (!editOpen) {
            cursor.joinPreviousEditBlock();
            editOpen = true;
        }
    };

    QTextBlock block = document->firstBlock();
    while (block.isValid()) {
        if (block.text().size() <= width) {
            block = block.next();
            continue;
        }
        const int firstNumber = block.blockNumber();
        QTextBlock last = block;
        bool lastCutOnBlank = false;
        while (last.text().size() > width) {
            const QString text = last.text();
            const int blank = lastBlankWithin(text, 0, width);
            edit();
            if (blank >= 0) {
                cursor.setPosition(last.position() + blank);
                cursor.deleteChar();
                cursor.insertBlock();
                lastCutOnBlank = true;
            } else {
                cursor.setPosition(last.position() + width);
                cursor.insertBlock();
                lastCutOnBlank = false;
            }
            // The block after the cut holds the remainder, which is measured next.
            last = last.next();
        }

        // The rest of the paragraph flows up behind the last piece of a line cut at a blank.
        if (joinTyping && lastCutOnBlank && last.blockNumber() != firstNumber) {
            const QTextBlock next = last.next();
            if (last.text().size() <= width && next.isValid() && !next.text().trimmed().isEmpty()) {
                edit();
                if (!last.text().endsWith(QLatin1Char(' '))) {
                    cursor.setPosition(next.position());
                    cursor.insertText(QStringLiteral(" "));
                }
                // A block's length includes its separator, so this position is the separator
                // itself, and deleting it merges the next block into this one.
                cursor.setPosition(last.position() + last.length() - 1);
                cursor.deleteChar();
                // Fetches the merged block again and measures it anew. With width 5, "aa bb cc"
                // above "dd" becomes "aa bb" and "cc", then "cc dd", which fits.
                block = document->findBlockByNumber(last.blockNumber());
                continue;
            }
        }
        block = last.next();
    }
    if (editOpen)
        cursor.endEditBlock();
    // Cleared only after the edit block has ended, since ending it can still send change
    // notifications.
    reflowing = false;
}

} // namespace NYX
