/*
 * Holds the dashboard's tiles as proxy widgets and turns mouse input into clicks, removals and
 * reordering. The order of m_tiles is the order of the tiles: dropSlot() finds an index in it, and
 * sendOrderUpdate() numbers the tiles by it. A press only remembers the tile; movement beyond
 * dragDistance makes it a drag, and the release decides between drop and click. Removed tiles go
 * back to the chooser, and updateItems tells the view to refresh. The parent must be a
 * DashboardView for saving and sending to work.
 */
#include "dashboard/view/dashboardscene.h"

#include "dashboard/chooser/dashboardconfigurationwidget.h"
#include "dashboard/tiles/dashboarditem.h"
#include "dashboard/view/dashboardrequests.h"
#include "dashboard/view/dashboardview.h"
#include "protocol/seams/mainframelink.h"

#include <QApplication>
#include <QDebug>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QJsonArray>
#include <QMetaObject>

#include <cmath>

namespace {

const QLatin1String kNewTaskRun("neue-aufgabe");
constexpr int kRowStart = 21;
constexpr int kGap = 12;
constexpr int kDragZ = 100;

} // namespace

DashboardScene::DashboardScene(QObject *parent)
    : QGraphicsScene(nullptr)
{
    setParent(parent);
    // Created without a parent, so the destructor has to delete it. The view's context, firma and
    // db are copied into it once, here.
    m_chooser = new DashboardConfigurationWidget;
    if (auto *owner = qobject_cast<DashboardView *>(parent)) {
        m_chooser->m_contextType = owner->contextType();
        m_chooser->m_firma = owner->firma();
        m_chooser->m_db = owner->db();
        connect(m_chooser, &DashboardConfigurationWidget::updateItems, owner, &DashboardView::refreshItems);
        connect(this, &DashboardScene::updateItems, owner, &DashboardView::refreshItems);
    }
}

DashboardScene::~DashboardScene()
{
    // Each proxy is hidden and taken out of the scene before it is deleted. Deleting a proxy also
    // deletes the widget embedded in it, so the tiles need no delete of their own.
    for (QGraphicsProxyWidget *proxy : std::as_const(m_tiles)) {
        proxy->setVisible(false);
        removeItem(proxy);
        if (QWidget *widget = proxy->widget())
            widget->hide();
        delete proxy;
    }
    m_tiles.clear();
    delete m_chooser;
}

DashboardView *DashboardScene::view() const
{
    return qobject_cast<DashboardView *>(parent());
}

// Null for a null proxy as well as for one that holds something other than a DashboardItem;
// callers must check.
DashboardItem *DashboardScene::tileOf(const QGraphicsProxyWidget *proxy)
{
    return proxy ? qobject_cast<DashboardItem *>(proxy->widget()) : nullptr;
}

QList<DashboardItem *> DashboardScene::tileItems() const
{
    QList<DashboardItem *> items;
    for (const QGraphicsProxyWidget *proxy : m_tiles) {
        if (DashboardItem *tile = tileOf(proxy))
            items.append(tile);
    }
    return items;
}

// Tiles are identified by their objectName; the first match wins.
QGraphicsProxyWidget *DashboardScene::proxyOf(const QString &name) const
{
    for (QGraphicsProxyWidget *proxy : m_tiles) {
        const DashboardItem *tile = tileOf(proxy);
        if (tile && tile->objectName() == name)
            return proxy;
    }
    return nullptr;
}

void DashboardScene::registerTile(const QString &name, const QString &text)
{
    m_registered.insert(name, text);
}

void DashboardScene::addConfigItem(const QString &name, const QString &title, const QString &iconName,
                                   const QString &runText, bool subscribed)
{
    m_chooser->addItem(name, title, iconName, runText, subscribed);
}

// Shared by both ways of removing a tile. After removeItem() the scene no longer owns the proxy,
// so it must be deleted here. That is left to deleteLater(), because the call can come from a
// mouse handler; the tile therefore stays readable until control returns to the event loop. The
// chooser gets the tile's data back, marked as not subscribed.
void DashboardScene::takeOut(QGraphicsProxyWidget *proxy, DashboardItem *tile)
{
    removeItem(proxy);
    m_tiles.removeAll(proxy);
    m_registered.remove(tile->objectName());
    m_chooser->addItem(tile->objectName(), tile->title(), tile->iconName(), tile->runText(), false);
    tile->hide();
    proxy->deleteLater();
}

void DashboardScene::removeByButton(QGraphicsProxyWidget *proxy, DashboardItem *tile)
{
    DashboardView *owner = view();
    if (!owner) {
        qWarning() << "DashboardScene: Cannot get parent DashboardView";
        return;
    }
    const QString name = tile->objectName();
    takeOut(proxy, tile);
    DashboardRequests::send(owner, DashboardRequests::subscribe(owner->firma(), owner->db(), name, false));
    emit updateItems();
}

// Sends no unsubscribe request, unlike removeByButton(). An unknown name changes nothing and emits
// nothing.
void DashboardScene::removeWidgetByName(const QString &name)
{
    QGraphicsProxyWidget *proxy = proxyOf(name);
    if (!proxy) {
        qDebug() << "DashboardScene::removeWidgetByName: widget not found:" << name;
        return;
    }
    takeOut(proxy, tileOf(proxy));
    emit updateItems();
    qDebug() << "DashboardScene::removeWidgetByName: removed" << name;
}

void DashboardScene::clearDrag()
{
    // Override cursors form a stack, so the one pushed when the drag began is popped exactly once,
    // and only if there was a drag.
    if (m_dragging)
        QApplication::restoreOverrideCursor();
    m_pressed.clear();
    m_dragging = false;
}

void DashboardScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The press isn't passed on to the base class, so the embedded tile doesn't receive it from
    // the scene. That is why the release handler deals with clicks.
    auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(itemAt(event->scenePos(), QTransform()));
    if (!proxy) {
        clearDrag();
        return;
    }
    DashboardItem *tile = tileOf(proxy);
    if (!tile)
        return;
    // The remove area is given in the tile's own coordinates, so the scene position has to be
    // mapped first. The new-task tile is exempt from removal, and a press there counts as an
    // ordinary one.
    const QPoint inTile = proxy->mapFromScene(event->scenePos()).toPoint();
    if (tile->removeButtonArea().isValid() && tile->removeButtonArea().contains(inTile) &&
        tile->runText() != kNewTaskRun) {
        removeByButton(proxy, tile);
        return;
    }
    m_pressed = proxy;
    m_pressPos = event->scenePos();
    // Keeps the grabbed spot under the cursor: pressing at (130, 40) on a tile at (100, 20) gives
    // (30, 20), and moving to (200, 90) then puts the tile at (170, 70).
    m_grabOffset = event->scenePos() - proxy->pos();
    m_dragging = false;
}

void DashboardScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_pressed) {
        clearDrag();
        QGraphicsScene::mouseMoveEvent(event);
        return;
    }
    if (!m_dragging) {
        const QPointF delta = event->scenePos() - m_pressPos;
        // Horizontal and vertical travel are added up; below the threshold the press can still end
        // as a click.
        if (std::abs(delta.x()) + std::abs(delta.y()) < dragDistance)
            return;
        m_dragging = true;
        m_pressed->setZValue(kDragZ);
        QApplication::setOverrideCursor(Qt::ClosedHandCursor);
    }
    m_pressed->setPos(event->scenePos() - m_grabOffset);
}

// Replays the row layout and returns the index whose slot lies nearest to the dropped tile, or -1
// without tiles. The nearer row wins first, then the nearer column. With 100 x 50 tiles in a scene
// 360 wide, slots start at x 21, 133 and 245, and the next row at y 62. A drop at (140, 50) is 50
// from the first row and 12 from the second, so it gets x 133 there, index 4.
int DashboardScene::dropSlot(const QGraphicsProxyWidget *dropped) const
{
    const int tileX = int(dropped->pos().x());
    const int tileY = int(dropped->pos().y());
    int x = kRowStart;
    int y = 0;
    int best = -1;
    int bestDx = 0;
    int bestDy = 0;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const DashboardItem *tile = tileOf(m_tiles.at(i));
        if (!tile)
            continue;
        // The row step takes the height of the tile that wraps, so the slots rest on tiles of
        // equal height.
        if (x + tile->width() > width()) {
            x = kRowStart;
            y += tile->height() + kGap;
        }
        const int dy = std::abs(y - tileY);
        const int dx = std::abs(x - tileX);
        if (best < 0 || dy < bestDy || (dy == bestDy && dx < bestDx)) {
            best = i;
            bestDx = dx;
            bestDy = dy;
        }
        x += tile->width() + kGap;
    }
    return best;
}

void DashboardScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_pressed) {
        clearDrag();
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    // Both values are read before clearDrag(), which resets them. Clearing first also restores the
    // cursor before a window opens or a program starts.
    QGraphicsProxyWidget *proxy = m_pressed.data();
    const bool dragged = m_dragging;
    clearDrag();
    if (dragged) {
        proxy->setZValue(0);
        const int from = int(m_tiles.indexOf(proxy));
        const int to = dropSlot(proxy);
        if (from >= 0 && to >= 0 && from != to) {
            // The target is the index after the move: taking A from 0 to 2 in A, B, C, D gives B,
            // C, A, D.
            m_tiles.move(from, to);
            if (DashboardView *owner = view()) {
                owner->saveTileOrder();
                sendOrderUpdate();
            }
        }
        // Emitted even if the order stayed the same, since the drag has moved the tile off its
        // slot either way.
        emit updateItems();
        return;
    }
    DashboardItem *tile = tileOf(proxy);
    if (!tile)
        return;
    if (tile->runText() == kNewTaskRun) {
        if (m_chooser->isVisible()) {
            m_chooser->activateWindow();
            m_chooser->raise();
        } else {
            m_chooser->show();
        }
    } else if (tile->isWorldClockMode()) {
        emit tile->worldClockConfigRequested();
    } else {
        launchTileProgram(tile);
    }
}

void DashboardScene::launchTileProgram(DashboardItem *tile)
{
    DashboardView *owner = view();
    if (!owner) {
        qWarning() << "DashboardScene: Cannot get parent DashboardView";
        return;
    }
    // The first two words are required; firma and db go in after them, and further words follow.
    // "a b c" with firma 1 and db x becomes "a b 1 x c".
    const QStringList words = tile->runText().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2) {
        qWarning() << "DashboardScene: runtxt has insufficient parts:" << tile->runText();
        return;
    }
    QStringList line = {words.at(0), words.at(1), owner->firma(), owner->db()};
    line += words.mid(2);
    const QString program = line.join(QLatin1Char(' '));
    qDebug() << "DashboardScene: Launching program:" << program;
    // The program line is escaped like every attribute value: plain names give the same bytes.
    QString escaped = program.toHtmlEscaped();
    if (QObject *controller = DashboardRequests::owner(owner))
        QMetaObject::invokeMethod(controller, "sendDirect", Qt::DirectConnection,
                                  Q_ARG(QString, QStringLiteral("<TRIGGERED ID=\"EXEC\" PROGRAMNAME=\"%1\"/>").arg(escaped)));
}

void DashboardScene::sendOrderUpdate()
{
    DashboardView *owner = view();
    if (!owner) {
        qWarning() << "DashboardScene: Cannot get parent DashboardView for order update";
        return;
    }
    QJsonArray order;
    for (int i = 0; i < m_tiles.size(); ++i) {
        // Positions count from 1 and follow the index in m_tiles, so an entry without a tile would
        // leave a gap in the numbers.
        if (const DashboardItem *tile = tileOf(m_tiles.at(i)))
            order.append(QJsonObject{{QStringLiteral("widget"), tile->objectName()}, {QStringLiteral("order"), i + 1}});
    }
    QJsonObject params{{QStringLiteral("firma"), owner->firma()},
                       {QStringLiteral("db"), owner->db()},
                       {QStringLiteral("user"), MainFrameLink::userName()},
                       {QStringLiteral("action"), QStringLiteral("REORDER")},
                       {QStringLiteral("order"), order}};
    qDebug() << "DashboardScene: Sending order update";
    DashboardRequests::send(owner, DashboardRequests::element(QStringLiteral("dashboard_order"),
                                                              DashboardRequests::nowId(QStringLiteral("reorder_")),
                                                              params));
}
