// Cell drag and drop between the tables of one form, and the wheel of a disabled table. A drop stores
// the source and target cell references in the form and raises ON ACTION "dragdrop"; the program reads
// the references back.

#include "widgets/table/tableview.h"

#include "widgets/context/dialogform.h"
#include "widgets/events/eventmatching.h"
#include "widgets/table/tablecelldata.h"
#include "widgets/table/tableformlink.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const QLatin1String kDragDropAction("dragdrop");
// One wheel notch in eighths of a degree.
constexpr int kWheelStep = 120;

} // namespace

// Asks the form afresh on every call, so the answer follows the context the form is in at that
// moment. A matching event with an empty id counts as no event.
bool TableView::handlesDragDrop() const
{
    const DialogForm *form = dialogForm();
    if (!form)
        return false;
    const QList<Fgl::Event> events = form->currentContextEvents();
    if (events.isEmpty())
        return false;
    Fgl::Event query;
    query.type = Fgl::OnAction;
    query.attribute = kDragDropAction;
    const std::optional<Fgl::Event> match = Fgl::findRegisteredEvent(events, query);
    return match && !match->id.isEmpty();
}

// The cast gives null for a drag from another application as well as for one from another kind of
// widget, so both are refused. The event lookup stands last because the cheaper tests usually
// decide.
bool TableView::acceptsDrop(const QObject *source, const QMimeData *data) const
{
    const auto *sourceTable = qobject_cast<const TableView *>(source);
    const QWidget *form = getForm();
    return sourceTable && form && sourceTable->getForm() == form && !cellDataFromMime(data).isEmpty() &&
           handlesDragDrop();
}

// Returns true only when the action was raised. The stored list is the three source strings
// followed by the target's reference; a drop on the source cell itself is refused.
bool TableView::dropCells(const QMimeData *data, const QPoint &position)
{
    TableFormLink *form = tableFormLink(getForm());
    const QStringList source = cellDataFromMime(data);
    if (!form || !formWaitsForInput() || source.size() != 3)
        return false;
    const QStringList target = cellReference(indexAt(position));
    if (target == source)
        return false;
    // The references must be in the form before the action is raised, because the program reads
    // them back while handling it.
    form->setLastTableDrop(source + target);
    form->raiseOnAction(kDragDropAction);
    return true;
}

// Called with the press position, not the current one, so that the picture hangs where the user
// took hold of the cell.
void TableView::startCellDrag(const QPoint &pressPosition)
{
    if (!m_pressedCell.isValid() || !model())
        return;
    QMimeData *data = model()->mimeData({QModelIndex(m_pressedCell)});
    if (!data)
        return;
    const QRect rect = visualRect(m_pressedCell);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(viewport()->grab(rect));
    // Relative to the cell's corner: a press at (130, 45) in a cell that starts at (100, 40) gives
    // (30, 5).
    drag->setHotSpot(pressPosition - rect.topLeft());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TableView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsDrop(event->source(), event->mimeData())) {
        event->ignore();
        return;
    }
    // The base handler may change the event's state, so the copy action and the acceptance are set
    // after it.
    QTableView::dragEnterEvent(event);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TableView::dragMoveEvent(QDragMoveEvent *event)
{
    // Checked on every move, because the form can stop waiting for input while the drag is under
    // way.
    if (!acceptsDrop(event->source(), event->mimeData()) || !formWaitsForInput()) {
        event->ignore();
        return;
    }
    QTableView::dragMoveEvent(event);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TableView::dropEvent(QDropEvent *event)
{
    // The base dropEvent() is not called, since the model must not take the data itself; its
    // clean-up of scrolling and drag state is done here instead.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (acceptsDrop(event->source(), event->mimeData()) &&
        dropCells(event->mimeData(), event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

// True consumes the event. An enabled table handles its own events, so nothing is done for it
// here.
bool TableView::viewportFilterEvent(QEvent *event)
{
    if (isEnabled())
        return false;
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        m_wheelRemainder +=
            verticalScrollBar()->singleStep() * QApplication::wheelScrollLines() * wheel->angleDelta().y();
        // Small deltas add up: one line of step 3 with a delta of 50 gives 150, which is one step
        // and a remainder of 30. Division truncates towards zero, so -150 gives -1 and -30.
        const int steps = m_wheelRemainder / kWheelStep;
        m_wheelRemainder -= steps * kWheelStep;
        if (steps != 0) {
            verticalScrollBar()->setValue(verticalScrollBar()->value() - steps);
            m_wheelScrolled = true;
        }
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const QWidget *form = getForm();
        if (!form || !form->isEnabled() || !handlesDragDrop()) {
            m_dragArmed = false;
            return false;
        }
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint position = mouse->position().toPoint();
        if (event->type() == QEvent::MouseButtonPress) {
            const QModelIndex cell = indexAt(position);
            m_dragArmed = mouse->button() == Qt::LeftButton && cell.isValid();
            if (m_dragArmed) {
                m_pressedCell = cell;
                m_pressPosition = position;
                // A disabled view reports no hover: the pressed cell is the one under the mouse, and its
                // text goes with the drag.
                setMousePos(cell);
            }
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_dragArmed = false;
            return false;
        }
        if (!m_dragArmed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        if ((position - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            // Disarmed first, because the drag runs until the drop and later moves must not start
            // a second one.
            m_dragArmed = false;
            startCellDrag(m_pressPosition);
        }
        return true;
    }
    default:
        return false;
    }
}
