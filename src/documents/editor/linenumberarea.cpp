/*
 * A thin widget that leaves both its width and its painting to the editor, which is also its
 * parent.
 */
#include "documents/editor/linenumberarea.h"

#include "documents/editor/texteditor.h"

LineNumberArea::LineNumberArea(TextEditor *editor)
    : QWidget(editor)
    , m_editor(editor)
{
}

QSize LineNumberArea::sizeHint() const
{
    return QSize(m_editor->lineNumberAreaWidth(), 0);
}

void LineNumberArea::paintEvent(QPaintEvent *event)
{
    m_editor->paintLineNumbers(this, event);
}
