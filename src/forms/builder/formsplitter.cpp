/*
 * Gives the panes their size-hint widths on a layout request until a handle has been dragged; a
 * pane with an invalid hint keeps its present width.
 */
#include "forms/builder/formsplitter.h"

#include <QEvent>

FormSplitter::FormSplitter()
    : QSplitter(Qt::Horizontal)
{
    setChildrenCollapsible(false);
    // setSizes() does not emit splitterMoved, so event() cannot set this flag itself.
    connect(this, &QSplitter::splitterMoved, this, [this] { m_userMoved = true; });
}

FormSplitter::~FormSplitter() = default;

bool FormSplitter::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && !m_userMoved) {
        QList<int> widths;
        widths.reserve(count());
        for (int i = 0; i < count(); ++i) {
            const QWidget *pane = widget(i);
            const QSize hint = pane->sizeHint();
            widths.append(hint.isValid() ? hint.width() : pane->width());
        }
        setSizes(widths);
    }
    return QSplitter::event(event);
}
