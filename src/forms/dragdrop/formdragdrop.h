#pragma once

#include "widgets/events/fglevent.h"

#include <QPoint>
#include <QPointer>
#include <QStringList>

class QDropEvent;
class QEvent;
class QPointF;
class QWidget;
class TableView;

// The drag and drop a form takes part in besides its fields' own: the events a drag or drop raises for
// the program, the lists of the last table and Gantt drops, and the hand-over of drags to disabled
// tables (a disabled widget gets no drag events, so the form receives them and forwards them to the
// table under the mouse). GUI thread.
class FormDragDrop
{
public:
    // The attributes of the ON ACTION events a drag or a drop raises.
    static constexpr const char *dragAttribute = "drag";
    static constexpr const char *dropAttribute = "drop";

    explicit FormDragDrop(QWidget *form);
    virtual ~FormDragDrop() = default;

    FormDragDrop(const FormDragDrop &) = delete;
    FormDragDrop &operator=(const FormDragDrop &) = delete;

    // The ON ACTION event (everything but kind and attribute empty) the form resolves and queues.
    static Fgl::Event programEvent(const char *attribute);

    // A drag-enter, drag-move or drop that reached the form: handed to the disabled table under its
    // position, else ignored.
    void forwardDrag(QDropEvent *event);
    // The drag left: the table that received the forwarded drag gets a drag-leave.
    void endForwardedDrag();
    // The table that currently receives the forwarded drag; null when none (or it was destroyed).
    TableView *dragTarget() const { return m_dragTarget; }

    // Cell references (source table, row, column; target table, row, column) of the last cell drop.
    QStringList lastTableDrop() const { return m_lastTableDrop; }
    void setLastTableDrop(const QStringList &references) { m_lastTableDrop = references; }
    // The line, date and time of day of the last drop on the Gantt board.
    QStringList lastGanttDrop() const { return m_lastGanttDrop; }
    void setLastGanttDrop(const QStringList &drop) { m_lastGanttDrop = drop; }

    // A position of a drag event in whole pixels: each coordinate rounded half away from zero and
    // clamped to the integer range.
    static QPoint wholePixels(const QPointF &position);

protected:
    // Hands one forwarded event to the table.
    virtual void deliver(TableView *table, QEvent *event);

private:
    // The disabled table at the form's position that is to get the drag; null when there is none or
    // the first table on the way up is enabled (it takes its drags itself).
    TableView *targetAt(const QPoint &position) const;

    QWidget *m_form;
    QPointer<TableView> m_dragTarget;
    QStringList m_lastTableDrop;
    QStringList m_lastGanttDrop;
};
