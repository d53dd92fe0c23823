/*
 * Passes drags that reach the form on to a disabled table by building new events in the table's
 * coordinates and copying the table's answer back to the original event. m_dragTarget holds the
 * table that accepted the enter; comparing it with the table now under the mouse decides whether a
 * leave, an enter or just a move is due. The old table gets its leave before the new one gets its
 * enter.
 */
#include "forms/dragdrop/formdragdrop.h"

#include "widgets/table/tableview.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

#include <cmath>
#include <limits>

namespace {

int wholePixel(qreal coordinate)
{
    const qreal rounded = std::round(coordinate); // halves away from zero
    // NaN and values beyond the range must be caught before the cast, because converting them to
    // int is undefined. So 2.5 gives 3, -2.5 gives -3 and 1e12 gives the largest int.
    if (std::isnan(rounded))
        return 0;
    if (rounded >= qreal(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= qreal(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(rounded);
}

} // namespace

FormDragDrop::FormDragDrop(QWidget *form)
    : m_form(form)
{
}

Fgl::Event FormDragDrop::programEvent(const char *attribute)
{
    Fgl::Event event;
    event.type = Fgl::OnAction;
    event.attribute = QString::fromLatin1(attribute);
    return event;
}

QPoint FormDragDrop::wholePixels(const QPointF &position)
{
    return {wholePixel(position.x()), wholePixel(position.y())};
}

void FormDragDrop::deliver(TableView *table, QEvent *event)
{
    table->forwardDragEvent(event);
}

TableView *FormDragDrop::targetAt(const QPoint &position) const
{
    // childAt() returns the innermost child, which may be a part of the table such as its
    // viewport, so the search climbs until it meets a table or the form.
    for (QWidget *widget = m_form->childAt(position); widget && widget != m_form;
         widget = widget->parentWidget()) {
        if (auto *table = qobject_cast<TableView *>(widget))
            return table->isEnabled() ? nullptr : table;
    }
    return nullptr;
}

void FormDragDrop::endForwardedDrag()
{
    if (TableView *table = m_dragTarget) {
        QDragLeaveEvent leave;
        deliver(table, &leave);
    }
    m_dragTarget = nullptr;
}

void FormDragDrop::forwardDrag(QDropEvent *event)
{
    const QPoint position = wholePixels(event->position());
    TableView *target = targetAt(position);
    if (target != m_dragTarget)
        endForwardedDrag();
    if (!target) {
        event->ignore();
        return;
    }

    const QPoint inViewport = target->viewport()->mapFrom(m_form, position);
    const Qt::DropActions actions = event->possibleActions();
    const QMimeData *data = event->mimeData();
    const Qt::MouseButtons buttons = event->buttons();
    const Qt::KeyboardModifiers modifiers = event->modifiers();

    if (event->type() == QEvent::Drop) {
        QDropEvent drop(inViewport, actions, data, buttons, modifiers);
        // Cleared before delivery, so code that the drop sets off finds no forwarded drag still in
        // progress.
        m_dragTarget = nullptr;
        deliver(target, &drop);
        event->setDropAction(drop.dropAction());
        event->setAccepted(drop.isAccepted());
        return;
    }

    if (target != m_dragTarget) {
        QDragEnterEvent enter(inViewport, actions, data, buttons, modifiers);
        deliver(target, &enter);
        // After a refusal m_dragTarget stays null, so the next move over the same table offers it
        // a fresh enter.
        if (!enter.isAccepted()) {
            event->ignore();
            return;
        }
        m_dragTarget = target;
        // An enter is answered here. When a move brought the mouse onto the table, the code goes
        // on and sends that move as well.
        if (event->type() == QEvent::DragEnter) {
            event->setDropAction(enter.dropAction());
            event->accept();
            return;
        }
    }

    QDragMoveEvent move(inViewport, actions, data, buttons, modifiers);
    deliver(target, &move);
    event->setDropAction(move.dropAction());
    event->setAccepted(move.isAccepted());
}
