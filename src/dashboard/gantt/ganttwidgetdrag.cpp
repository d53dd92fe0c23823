// Clicking, dragging and dropping the bars of the Gantt board. A drag carries the table-cell data of the
// bar's row; a drop hands the drop place to the form and lets the table raise its drag-and-drop action.

#include "dashboard/gantt/ganttwidget.h"

#include "core/values/dbdate.h"
#include "core/values/fieldvalueformatter.h"
#include "core/values/programenvironment.h"
#include "forms/fglform.h"
#include "widgets/table/tablecelldata.h"
#include "widgets/table/tableview.h"
#include "appearance/theme/colorroles.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Pixels the board scrolls for one tick of the drag timer; the edge zone below is in viewport
// pixels as well.
constexpr int kScrollStep = 16;
constexpr int kEdgeZone = 24;
constexpr int kNumberTypeCode = 5;

// A hit can land on a child of a bar, such as its caption. The name in slot 0 is therefore read
// from the topmost ancestor, so the whole bar answers as one item.
QString topLevelName(const QGraphicsItem *item)
{
    return item->topLevelItem()->data(0).toString();
}

bool isPinnedName(const QString &name)
{
    return name == QLatin1String("headercolumn") || name == QLatin1String("legendstrip");
}

// Converting a double outside the int range to int is undefined, so the rounded coordinates are
// clamped first: an x of 1e12 becomes 2147483647.
QPoint saturatedPoint(const QPointF &point)
{
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return QPoint(int(std::clamp(std::round(point.x()), low, high)),
                  int(std::clamp(std::round(point.y()), low, high)));
}

} // namespace

// Walks the items under the point from the topmost down. A pinned item met first ends the search
// with -1, so a bar scrolled beneath the header column or legend cannot be clicked through it.
// Items that are neither pinned nor a bar are passed over.
int GanttWidget::barRowAt(const QPoint &point) const
{
    const QList<QGraphicsItem *> found = items(point);
    for (const QGraphicsItem *item : found) {
        const QString name = topLevelName(item);
        if (isPinnedName(name))
            return -1;
        if (name == QLatin1String("bar"))
            return item->topLevelItem()->data(1).toInt();
    }
    return -1;
}

// Turns a row of the source model into an index of the model the table shows. The current column
// is kept, so a click on a bar changes just the row; without a current cell column 0 is used. The
// result is invalid when a proxy filters the row out, so callers must check it.
QModelIndex GanttWidget::indexForRow(int row) const
{
    if (!m_tableView || !m_model)
        return QModelIndex();
    const QModelIndex current = m_tableView->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    const QModelIndex index = m_model->index(row, column);
    if (auto *proxy = qobject_cast<QSortFilterProxyModel *>(m_tableView->model()))
        return proxy->mapFromSource(index);
    return index;
}

void GanttWidget::mousePressEvent(QMouseEvent *event)
{
    // Forgets the row of an earlier press first, so that a press with another button or beside the
    // bars cannot start a drag.
    m_pressRow = -1;
    if (event->button() == Qt::LeftButton && m_tableView && m_model) {
        const QPoint point = event->position().toPoint();
        m_pressRow = barRowAt(point);
        m_pressPos = point;
        // The row stays remembered even if the table is disabled and the cursor does not move;
        // startBarDrag makes its own checks later.
        if (m_pressRow >= 0 && m_tableView->isEnabled()) {
            std::fprintf(stderr, ">>> Gantt: click on the bar of row %d\n", m_pressRow + 1);
            std::fflush(stderr);
            const QModelIndex index = indexForRow(m_pressRow);
            if (index.isValid())
                m_tableView->placeCursor(index);
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void GanttWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    // A drag begins once the pointer has moved the platform's start distance, measured as |dx| +
    // |dy|, so a slightly shaky click remains a click.
    if (m_pressRow >= 0 && (event->buttons() & Qt::LeftButton) &&
        (point - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = m_pressRow;
        // Cleared before the drag starts, because the drag runs its own event loop and the release
        // that would reset the row may not reach this widget.
        m_pressRow = -1;
        startBarDrag(row, m_pressPos);
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void GanttWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressRow = -1;
    QGraphicsView::mouseReleaseEvent(event);
}

// Packs the bar's cell reference as mime data and runs the drag until it is dropped or cancelled.
// It does nothing when the form is missing or disabled, or when the row has no index in the table.
void GanttWidget::startBarDrag(int row, const QPoint &pressPoint)
{
    if (!m_tableView)
        return;
    const QWidget *form = m_tableView->getForm();
    const QModelIndex index = indexForRow(row);
    if (!form || !form->isEnabled() || !index.isValid())
        return;
    auto *data = new QMimeData;
    data->setText(cellText(row, m_columnIndex[Text]));
    setCellMimeData(data, m_tableView->cellReference(index));
    // The table is asked first whether it would take its own data. Until setMimeData hands the
    // data to the drag it belongs to this method, hence the delete on refusal.
    if (!m_tableView->acceptsDrop(m_tableView, data)) {
        delete data;
        return;
    }
    std::fprintf(stderr, ">>> Gantt: drag of the bar of row %d\n", row + 1);
    std::fflush(stderr);
    // The table, not the board, is the drag's parent and so its source. draggedRowFromMime relies
    // on this to recognise a bar of this board.
    auto *drag = new QDrag(m_tableView);
    drag->setMimeData(data);
    if (QGraphicsRectItem *bar = m_barsByRow.value(row)) {
        // Only the part of the bar inside the viewport can be grabbed as the picture. The hot spot
        // is taken from that clipped rectangle, so the picture stays under the pointer where the
        // bar was pressed.
        const QRect rect = mapFromScene(bar->sceneBoundingRect()).boundingRect() & viewport()->rect();
        if (!rect.isEmpty()) {
            drag->setPixmap(viewport()->grab(rect));
            drag->setHotSpot(pressPoint - rect.topLeft());
        }
    }
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// The left zone starts behind the header column: with a header of 60 pixels, every x below 84
// scrolls left. In a viewport 800 wide, x from 775 on scrolls right. Left and top are tested first
// and win if the zones overlap in a small viewport.
QPoint GanttWidget::autoScrollStep(const QPoint &point) const
{
    const QRect area = viewport()->rect();
    int dx = 0;
    if (point.x() < int(m_headerWidth) + kEdgeZone)
        dx = -kScrollStep;
    else if (point.x() >= area.right() - kEdgeZone)
        dx = kScrollStep;
    int dy = 0;
    if (point.y() <= kEdgeZone - 1)
        dy = -kScrollStep;
    else if (point.y() >= area.bottom() - kEdgeZone)
        dy = kScrollStep;
    return QPoint(dx, dy);
}

// Gives the zero-based model row of a bar dragged from this board's own table, or -1 for another
// source, another table name or unreadable data. The row in the mime data counts from 1, so "3"
// yields 2.
int GanttWidget::draggedRowFromMime(const QObject *source, const QMimeData *data) const
{
    if (!m_tableView || source != m_tableView || !data)
        return -1;
    const QStringList cell = cellDataFromMime(data);
    if (cell.size() != 3 || cell.at(0) != m_tableView->tableName())
        return -1;
    bool ok = false;
    const int row = cell.at(1).toInt(&ok);
    return ok ? row - 1 : -1;
}

bool GanttWidget::isOverPinnedItem(const QPoint &point) const
{
    // Only the pinned header column and legend strip (with their children) are looked at: a look-up in
    // the whole scene on every drag move costs as much as the rest of the move many times over.
    const QPointF at = mapToScene(point);
    return std::any_of(m_pinnedItems.cbegin(), m_pinnedItems.cend(), [&at](const QGraphicsItem *item) {
        return item->isVisible() &&
               item->mapRectToScene(item->boundingRect() | item->childrenBoundingRect()).contains(at);
    });
}

// Converts a viewport point to a place on the board; an empty target is returned where there is
// none. With 8 pixels per hour, a scene x of 96 is displayed hour 12.
GanttDropTarget GanttWidget::locateDropTarget(const QPoint &point) const
{
    if (!m_board.isDrawable() || m_board.lines().isEmpty() || m_pixelsPerHour <= 0 || isOverPinnedItem(point))
        return GanttDropTarget();
    const QPointF p = mapToScene(point);
    if (p.x() < 0 || p.y() < 0)
        return GanttDropTarget();
    return m_board.locate(std::max(p.x() / m_pixelsPerHour, 0.0), int(p.y() / GanttBoard::lineHeight));
}

// The return value decides, not the target alone: the target can hold a valid place while the form
// is not waiting for input and the result is false.
bool GanttWidget::dropTargetAt(const QPoint &point, int draggedRow, GanttDropTarget *target) const
{
    *target = GanttDropTarget();
    const auto *form = m_tableView ? qobject_cast<const FglForm *>(m_tableView->getForm()) : nullptr;
    if (!form)
        return false;
    *target = locateDropTarget(point);
    if (target->valid && draggedRow >= 0) {
        const GanttItem *item = m_board.itemForRow(draggedRow);
        // A fixed bar may move in time but not to another line. Drags from elsewhere come with row
        // -1 and skip this check.
        if (item && item->kind == QLatin1Char('B') && item->fixed && item->line != target->line) {
            *target = GanttDropTarget();
            return false;
        }
    }
    return form->isWaitingForInput() && target->valid;
}

bool GanttWidget::dropTargetFromEvent(const QObject *source, const QMimeData *data, const QPoint &point,
                                      GanttDropTarget *target) const
{
    *target = GanttDropTarget();
    if (!m_tableView || !m_tableView->acceptsDrop(source, data))
        return false;
    return dropTargetAt(point, draggedRowFromMime(source, data), target);
}

// The hour goes into the number normaliser with two decimals, 7.5 as "7.50".
QStringList GanttWidget::ganttDropFields(const GanttDropTarget &target)
{
    const QString picture = NYX::dbdateToDateFormat(NYX::programEnvironmentValue(QStringLiteral("DBDATE")));
    return {target.line, target.day.toString(picture),
            NYX::normalizeNumberText(QString(), QString::number(target.hourOfDay, 'f', 2), kNumberTypeCode)};
}

// Deleting a graphics item also takes it out of its scene. The pointer is cleared so that
// updateInsertMarker creates a new line next time.
void GanttWidget::removeInsertMarker()
{
    delete m_insertMarker;
    m_insertMarker = nullptr;
}

void GanttWidget::updateInsertMarker(const GanttDropTarget &target)
{
    if (!target.valid) {
        removeInsertMarker();
        return;
    }
    if (!m_insertMarker) {
        m_insertMarker = m_scene->addLine(QLineF(), QPen(textColor(), 3));
        m_insertMarker->setZValue(6);
        m_insertMarker->setData(0, QStringLiteral("insertmarker"));
    }
    // The target's hours are converted to displayed hours before scaling, so the marker fits the
    // axis as it is drawn.
    const double x = m_board.displayHours(target.insertHours) * m_pixelsPerHour;
    const double y = m_board.lineY(target.line);
    m_insertMarker->setLine(x, y + 1, x, y + 27);
    m_insertMarker->setData(1, target.insertBeforeRow);
}

void GanttWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (enterDrag(event->source(), event->mimeData(), saturatedPoint(event->position()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Takes the drag even where no drop is possible at this point, since Qt sends no move events to a
// widget that ignored the enter event.
bool GanttWidget::enterDrag(const QObject *source, const QMimeData *data, const QPoint &point)
{
    if (!m_tableView || !m_tableView->acceptsDrop(source, data))
        return false;
    // The drag is taken while the program works, but the marker shows only a place a drop would take.
    GanttDropTarget target;
    // A refused place can still be filled in, so it is emptied here to keep the marker away.
    if (!dropTargetFromEvent(source, data, point, &target))
        target = GanttDropTarget();
    updateInsertMarker(target);
    // Kept for dragAutoScroll, which is run by a timer and has no mime data to read the row from.
    m_draggedRow = draggedRowFromMime(source, data);
    return true;
}

void GanttWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (moveDrag(event->source(), event->mimeData(), saturatedPoint(event->position()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool GanttWidget::moveDrag(const QObject *source, const QMimeData *data, const QPoint &point)
{
    m_lastDragPos = point;
    // The timer is started only when idle: starting a running timer begins its interval anew, and
    // a steady stream of moves would hold back the scrolling. Scrolling also goes on over places
    // that refuse a drop, so a place further on can be reached.
    if (autoScrollStep(m_lastDragPos).isNull())
        m_dragScrollTimer->stop();
    else if (!m_dragScrollTimer->isActive())
        m_dragScrollTimer->start();
    GanttDropTarget target;
    if (!dropTargetFromEvent(source, data, point, &target)) {
        removeInsertMarker();
        return false;
    }
    updateInsertMarker(target);
    return true;
}

void GanttWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dragScrollTimer->stop();
    removeInsertMarker();
    event->accept();
}

// Scrolls one step under a resting pointer. The same viewport point then lies over another place,
// so the target and marker are worked out again without a move event.
void GanttWidget::dragAutoScroll()
{
    const QPoint step = autoScrollStep(m_lastDragPos);
    QScrollBar *horizontal = horizontalScrollBar();
    QScrollBar *vertical = verticalScrollBar();
    const int oldX = horizontal->value();
    const int oldY = vertical->value();
    horizontal->setValue(oldX + step.x());
    vertical->setValue(oldY + step.y());
    // The scroll bars limit their values themselves; if neither changed, the end is reached and
    // the timer has no more work.
    if (horizontal->value() == oldX && vertical->value() == oldY) {
        m_dragScrollTimer->stop();
        return;
    }
    GanttDropTarget target;
    if (dropTargetAt(m_lastDragPos, m_draggedRow, &target))
        updateInsertMarker(target);
    else
        removeInsertMarker();
}

void GanttWidget::dropEvent(QDropEvent *event)
{
    if (dropBar(event->source(), event->mimeData(), saturatedPoint(event->position()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool GanttWidget::dropBar(const QObject *source, const QMimeData *data, const QPoint &point)
{
    m_dragScrollTimer->stop();
    removeInsertMarker();
    GanttDropTarget target;
    if (!dropTargetFromEvent(source, data, point, &target))
        return false;
    // The cast needs no check, as dropTargetFromEvent succeeds only with a table whose form is an
    // FglForm.
    auto *form = qobject_cast<FglForm *>(m_tableView->getForm());
    const QStringList previous = form->lastGanttDrop();
    // The place must be in the form before dropCells, which raises the action that uses it. If the
    // table refuses, the former place is put back.
    form->setLastGanttDrop(ganttDropFields(target));
    if (!m_tableView->dropCells(data, QPoint(-1, -1))) {
        form->setLastGanttDrop(previous);
        return false;
    }
    std::fprintf(stderr, ">>> Gantt: drop on line %s, %s %s\n", qPrintable(target.line),
                 qPrintable(target.day.toString(Qt::ISODate)),
                 qPrintable(QString::number(target.hourOfDay, 'f', 2)));
    std::fflush(stderr);
    return true;
}
