/*
 * Adds a line-number gutter to a plain text edit and changes how keys and pasted data enter it.
 * The block count determines the gutter width, which is used both as the viewport's left margin
 * and as the gutter's own width, so the two have to agree. Scroll and repaint requests of the text
 * are passed on to the gutter, and paintLineNumbers reads its positions from the text's own block
 * layout.
 */
#include "documents/editor/texteditor.h"

#include "core/text/textcleaning.h"
#include "documents/editor/linenumberarea.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>

#include <memory>

TextEditor::TextEditor(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_lineNumberArea(new LineNumberArea(this))
{
    connect(this, &QPlainTextEdit::blockCountChanged, this, &TextEditor::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &TextEditor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TextEditor::highlightCurrentLine);
    // No signal has fired for the empty document yet, so the first margin and line selection are
    // set by hand.
    updateLineNumberAreaWidth(0);
    highlightCurrentLine();
}

int TextEditor::lineNumberAreaWidth(int minimumDigits) const
{
    // Counts decimal digits by division: 120 goes to 12 and then 1, two steps, giving three
    // digits, while 9 stays at one.
    int digits = 1;
    for (int count = qMax(1, blockCount()); count >= 10; count /= 10)
        ++digits;
    digits = qMax(minimumDigits, digits);
    return 3 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void TextEditor::updateLineNumberAreaWidth(int)
{
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void TextEditor::updateLineNumberArea(const QRect &rect, int dy)
{
    if (dy)
        m_lineNumberArea->scroll(0, dy);
    else
        m_lineNumberArea->update(0, rect.y(), m_lineNumberArea->width(), rect.height());
    // A request covering the whole viewport is also used to bring the margin up to date.
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void TextEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect contents = contentsRect();
    m_lineNumberArea->setGeometry(QRect(contents.left(), contents.top(), lineNumberAreaWidth(), contents.height()));
}

void TextEditor::paintLineNumbers(LineNumberArea *area, QPaintEvent *event)
{
    QPainter painter(area);
    painter.fillRect(event->rect(), Qt::lightGray);
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    // Stops at the first block below the area to repaint, so the cost follows the visible lines
    // and not the document's length.
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            painter.setPen(Qt::black);
            painter.drawText(0, top, area->width(), fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
    }
}

void TextEditor::highlightCurrentLine()
{
    if (isReadOnly())
        return;
    QTextEdit::ExtraSelection selection;
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = textCursor();
    selection.cursor.clearSelection();
    // This replaces the whole list, so a cursor move also drops selections set elsewhere, such as
    // search hits.
    setExtraSelections({selection});
}

void TextEditor::keyPressEvent(QKeyEvent *event)
{
    // One edit block per key, so the wrap the key causes joins it in the undo history.
    QTextCursor block(document());
    block.beginEditBlock();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers().testFlag(Qt::ShiftModifier)) {
        // With Shift the base class would insert a line separator inside the block; without it a
        // new block starts, which the gutter numbers.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
    } else {
        QPlainTextEdit::keyPressEvent(event);
    }
    block.endEditBlock();
    // The base class may leave a key ignored, and an ignored key would go on to the parent widget.
    event->accept();
}

void TextEditor::insertFromMimeData(const QMimeData *source)
{
    // A null result means the source is inserted as it is; a cleaned copy is owned here and freed
    // after the insertion.
    const std::unique_ptr<QMimeData> cleaned(NYX::cleanMimeText(source));
    QPlainTextEdit::insertFromMimeData(cleaned ? cleaned.get() : source);
}
