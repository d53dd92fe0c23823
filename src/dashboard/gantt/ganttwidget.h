#pragma once

#include "dashboard/gantt/ganttboard.h"

#include <QGraphicsView>
#include <QHash>
#include <QPointer>

class QAbstractItemModel;
class QGraphicsItem;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QMimeData;
class QTimer;
class QToolButton;
class TableView;

// A screen array shown as a planning board: lines against a time axis of whole days, with bars,
// markers, shaded non-working time, a legend, a day, band and hour scale and a line for the current time.
// The hidden table keeps model, current row and selection; every model row is one element, its role
// taken from the ending of its column's field name ("_art", "_linie", "_tag", "_von", ...). A click on a
// bar makes its row current; a bar dragged onto a line, date and hour raises the form's drag-and-drop
// action with the drop place kept in the form. Every scene item carries its name in data slot 0 and a
// number (mostly the model row) in slot 1. GUI thread only.
class GanttWidget : public QGraphicsView
{
    Q_OBJECT

public:
    enum Role {
        Kind,
        Line,
        Text,
        Day,
        From,
        To,
        Colour,
        Frame,
        Tip,
        Fixed,
        Start,
        Days,
        DayStart,
        Bands,
        BandHours,
        RoleCount
    };

    GanttWidget(TableView *table, QWidget *parent = nullptr);

    const GanttBoard &board() const { return m_board; }
    double pixelsPerHour() const { return m_pixelsPerHour; }
    double headerWidth() const { return m_headerWidth; }
    double topMargin() const { return m_topMargin; }
    bool hidesNonWorkingTime() const { return m_hideNonWorking; }
    // The drop place under a viewport point for a drag of that model row (-1: from another table); true
    // when the form waits for input and the place is permitted.
    bool dropTargetAt(const QPoint &point, int draggedRow, GanttDropTarget *target) const;
    // A drop of table-cell data from a drag source at a viewport point: hands the drop place to the form and
    // lets the table raise the form's drag-and-drop action; false (the form's last drop kept) when refused.
    bool dropBar(const QObject *source, const QMimeData *data, const QPoint &point);
    // A drag from a source entering the board at a viewport point: true when the board takes it; the
    // insert marker shows only where a drop would be taken.
    bool enterDrag(const QObject *source, const QMimeData *data, const QPoint &point);
    // The drag moved to a viewport point: true (marker shown) where a drop would be taken.
    bool moveDrag(const QObject *source, const QMimeData *data, const QPoint &point);
    // The three texts the form keeps of a drop: line, date in the DBDATE layout, hour of day.
    static QStringList ganttDropFields(const GanttDropTarget &target);
    // The model row of the bar under a viewport point; -1 elsewhere and over the header and legend.
    int barRowAt(const QPoint &point) const;
    // The scroll step of a drag at a viewport point near an edge; (0, 0) inside.
    QPoint autoScrollStep(const QPoint &point) const;

public Q_SLOTS:
    void scheduleRebuild();
    void rebuildFromModel();
    void buildScene();
    void updateNowLine();
    void onHideToggled(bool hide);
    void updateCurrentFrame();
    void dragAutoScroll();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void onRowsRemoved();
    void resolveColumns();
    QString cellText(int row, int column) const;
    static double parseNumber(const QString &text);
    void relayout();
    // A cell of the time scale with its caption centred.
    QGraphicsRectItem *addCell(const QRectF &rect, const QString &text, const QColor &textColour,
                               const QBrush &brush, const QPen &pen, const QString &name, int row);
    void buildTimeScale(double bandRowHeight);
    void buildJumps(double bandRowHeight);
    void buildLegend();
    void buildHeaderColumn();
    void pinItems();
    void loadHideSetting();
    QString hideSettingGroup() const;
    QString hideSettingKey() const;
    QModelIndex indexForRow(int row) const;
    void startBarDrag(int row, const QPoint &pressPoint);
    int draggedRowFromMime(const QObject *source, const QMimeData *data) const;
    bool dropTargetFromEvent(const QObject *source, const QMimeData *data, const QPoint &point,
                             GanttDropTarget *target) const;
    GanttDropTarget locateDropTarget(const QPoint &point) const;
    void updateInsertMarker(const GanttDropTarget &target);
    void removeInsertMarker();
    bool isOverPinnedItem(const QPoint &point) const;

    QPointer<TableView> m_tableView;
    QPointer<QAbstractItemModel> m_model;
    QGraphicsScene *m_scene = nullptr;
    QTimer *m_rebuildTimer = nullptr;
    QTimer *m_nowTimer = nullptr;
    QTimer *m_dragScrollTimer = nullptr;
    QToolButton *m_hideToggle = nullptr;

    int m_columnIndex[RoleCount];
    bool m_columnsResolved = false;
    GanttBoard m_board;

    bool m_hideNonWorking = false;
    bool m_hideSettingLoaded = false;
    double m_pixelsPerHour = 8;
    double m_headerWidth = 60;
    double m_topMargin = 36;
    bool m_scrolledToStart = false;

    QGraphicsLineItem *m_nowLine = nullptr;
    QGraphicsRectItem *m_currentFrame = nullptr;
    QGraphicsLineItem *m_insertMarker = nullptr;
    QHash<int, QGraphicsRectItem *> m_barsByRow;
    QList<QGraphicsItem *> m_pinnedItems;

    int m_pressRow = -1;
    QPoint m_pressPos;
    QPoint m_lastDragPos;
    int m_draggedRow = -1;
};
