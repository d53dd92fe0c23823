/*
 * Shows the scene's tiles in rows, asks for fresh figures on a timer and writes the answers into
 * the tiles by name. Tile positions follow the order of the scene's list, which is also what gets
 * saved as the tile order. Changes that can move tiles start one short timer, whose end runs
 * updateItems(), so a burst of them costs a single layout. Requests go out through the controller
 * that owns the view; answers come in through the shared BackgroundClient, so each view first
 * decides whether an answer is meant for it.
 */
#include "dashboard/view/dashboardview.h"

#include "dashboard/dashboardcontroller.h"
#include "dashboard/settings/dashboardsettings.h"
#include "dashboard/tiles/dashboarditem.h"
#include "dashboard/view/dashboardrequests.h"
#include "dashboard/view/dashboardscene.h"
#include "protocol/background/backgroundclient.h"
#include "appearance/theme/colorroles.h"

#include <QApplication>
#include <QDebug>
#include <QGraphicsProxyWidget>
#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// A tile with this run text is put into the scene without an entry in the chooser.
const QLatin1String kNewTaskRun("neue-aufgabe");
const QLatin1String kMaster("MASTER");
const QLatin1String kRefreshKey("Dashboard/periodicRefreshSec");

// QSettings cannot be copied; returning it works because C++17 builds the object directly in the
// caller. Each call opens its own short-lived object on the same user settings.
QSettings nativeStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KORVEL"), QStringLiteral("NYX"));
}

// Accepts figures sent as numbers, strings or booleans. Strings are read with a decimal point:
// "12.5" gives 12.5, while "12,5" is no number and gives 0, as do null, arrays and objects.
double numberOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString())
        return value.toString().toDouble();
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return 0;
}

// Writes a number with the fewest digits that still read back as the same value, so 0.1 stays
// "0.1". Other values go through QVariant: true becomes "true", null becomes an empty text.
QString plainText(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toVariant().toString();
}

} // namespace

DashboardView::DashboardView(const QString &firma, const QString &db, const QString &contextType, QWidget *parent)
    : QGraphicsView(parent)
    , m_firma(firma)
    , m_db(db)
    , m_contextType(contextType)
{
    // Starting a running single-shot timer begins its delay anew, so the layout runs 50 ms after
    // the last request and not once for each.
    m_relayout = new QTimer(this);
    m_relayout->setSingleShot(true);
    m_relayout->setInterval(relayoutDelayMs);
    connect(m_relayout, &QTimer::timeout, this, &DashboardView::updateItems);
    connect(qApp, &QGuiApplication::screenRemoved, this, &DashboardView::refreshItems);

    setMinimumSize(450, 350);
    // Has to precede the scene, whose first rectangle is taken from this size.
    resize(800, 600);
    // Loaded before any tile is added, because addWidgetToScene() finds each tile's place with it.
    m_tileOrder = DashboardSettings::tileOrder(m_contextType, m_firma, m_db);

    m_scene = new DashboardScene(this);
    // The scene rectangle follows the size of the view. Together with the top-left alignment and
    // the missing scroll bars, this makes scene coordinates match view pixels, and the scene width
    // the limit at which rows wrap.
    m_scene->setSceneRect(0, 0, width(), height());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setScene(m_scene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setStyleSheet(QStringLiteral("border-style: none; background-color: %1;").arg(windowBackgroundColor().name()));

    BackgroundClient *client = BackgroundClient::instance();
    connect(client, &BackgroundClient::dashboardDataReceived, this, &DashboardView::onDashboardDataReceived);
    connect(client, &BackgroundClient::errorOccurred, this, &DashboardView::onBackgroundServiceError);

    m_refresh = new QTimer(this);
    connect(m_refresh, &QTimer::timeout, this, &DashboardView::sendRefreshRequest);
    // Without a stored value the interval is 60 seconds. Zero, a negative number or text that is
    // no number leaves the timer stopped until startPeriodicRefresh() is called.
    const int seconds = nativeStore().value(kRefreshKey, defaultRefreshSec).toInt();
    if (seconds > 0)
        startPeriodicRefresh(seconds);
}

// Cuts the link to the shared client first, so no answer can reach a view that is being taken
// down. The refresh timer is deleted by hand and its pointer cleared, since other methods test it
// for null; the layout timer goes with its parent.
DashboardView::~DashboardView()
{
    disconnect(BackgroundClient::instance(), nullptr, this, nullptr);
    m_refresh->stop();
    delete m_refresh;
    m_refresh = nullptr;
}

// Starts the timer, or restarts it with the new interval, and stores the interval, so views
// created later use it too. The milliseconds must fit an int: 60 becomes 60000, and the largest
// usable value is 2147483 seconds.
void DashboardView::startPeriodicRefresh(int seconds)
{
    if (!m_refresh) {
        m_refresh = new QTimer(this);
        connect(m_refresh, &QTimer::timeout, this, &DashboardView::sendRefreshRequest);
    }
    m_refresh->start(seconds * 1000);
    qDebug() << "DashboardView: Periodic refresh started with interval" << seconds << "seconds";
    nativeStore().setValue(kRefreshKey, seconds);
}

bool DashboardView::isRefreshRunning() const
{
    return m_refresh && m_refresh->isActive();
}

// Only asks for a layout; the tiles have not moved yet when this returns.
void DashboardView::refreshItems()
{
    m_relayout->start();
}

void DashboardView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // The rectangle must be current before the delayed layout runs, because updateItems() wraps
    // the rows at the scene width.
    m_scene->setSceneRect(0, 0, event->size().width(), event->size().height());
    m_relayout->start();
}

// Walks the list once and places the tiles from left to right. In a scene 450 wide with tiles 200
// wide, the first sits at x = 21, the second at 21 + 200 + 12 = 233 and ends at 433; the third
// would start at 445 and end at 645, so it opens a new row.
void DashboardView::updateItems()
{
    qDebug() << "refreshing items" << m_scene->tiles();
    int x = rowStart;
    int y = 0;
    // A copy of the list, cheap because Qt shares the data, so the walk does not depend on the
    // scene's own list staying unchanged.
    const QList<QGraphicsProxyWidget *> proxies = m_scene->tiles();
    QList<QGraphicsItem *> placed;
    placed.reserve(proxies.size());
    for (QGraphicsProxyWidget *proxy : proxies) {
        DashboardItem *tile = DashboardScene::tileOf(proxy);
        // An entry without a tile takes up no room in the row and stays out of the stacking below.
        if (!tile)
            continue;
        const int w = tile->width();
        const int h = tile->height();
        if (x + w > m_scene->width()) {
            x = rowStart;
            // The step down uses the height of the tile that opens the new row, so the rows fit
            // together when the tiles are equally high.
            y += h + gap;
        }
        proxy->setPos(x, y);
        tile->show();
        proxy->resize(tile->size());
        placed.append(proxy);
        x += w + gap;
    }
    // Taking each proxy out and in again, in this order, puts the tiles on top of the stacking order in
    // the order of the list. When they already are, that would change nothing but cost a re-polish of
    // every tile, so it is left out.
    if (stackedOnTopInOrder(placed))
        return;
    // removeItem() hands the proxy to the caller and addItem() gives it back to the scene, so the
    // two calls must stay paired.
    for (QGraphicsItem *proxy : std::as_const(placed)) {
        m_scene->removeItem(proxy);
        m_scene->addItem(proxy);
    }
}

// Compares the given items with the tail of the stacking order. With [c, a, b] from below, the
// items [a, b] match; with [a, c, b] they do not. An empty list always matches.
bool DashboardView::stackedOnTopInOrder(const QList<QGraphicsItem *> &items) const
{
    QList<QGraphicsItem *> topLevel;
    const QList<QGraphicsItem *> stacked = m_scene->items(Qt::AscendingOrder);
    topLevel.reserve(stacked.size());
    for (QGraphicsItem *item : stacked) {
        // items() also returns children, which stack with their parents; left in, they would break
        // up the run of proxies and make the comparison fail.
        if (!item->parentItem())
            topLevel.append(item);
    }
    // Without this test the subtraction below would step in front of the first element.
    if (topLevel.size() < items.size())
        return false;
    return std::equal(items.cbegin(), items.cend(), topLevel.cend() - items.size());
}

// Gives the place behind the last added tile, or the start of the next row if the tile would not
// fit. In a view 800 wide, a tile of 200 at x = 657 would end at 857 and wraps; one that ends at
// exactly 800 stays. The stored position moves on only in addWidgetToScene().
QPoint DashboardView::nextTilePosition(const QSize &tileSize) const
{
    QPoint point = m_nextPosition;
    if (width() < point.x() + tileSize.width()) {
        point.setX(rowStart);
        point.setY(point.y() + tileSize.height() + gap);
    }
    return point;
}

// Takes the tile over: the proxy made by addWidget() owns it and deletes it together with itself.
// The given point is only a first place; if the stored order puts the tile between others, the
// delayed layout moves it.
void DashboardView::addWidgetToScene(DashboardItem *tile, const QPoint &point, const QString &runText)
{
    std::fprintf(stderr, "DEBUG addWidgetToScene: widget=%s pos=(%d,%d) runtxt=%s\n",
                 tile->objectName().toLocal8Bit().constData(), point.x(), point.y(), runText.toLocal8Bit().constData());
    if (runText != kNewTaskRun)
        m_scene->addConfigItem(tile->objectName(), tile->title(), tile->iconName(), runText, true);
    m_scene->registerTile(tile->objectName(), tile->textLabel()->text());
    QGraphicsProxyWidget *proxy = m_scene->addWidget(tile);
    std::fprintf(stderr, "DEBUG addWidgetToScene: proxy created, visible=%d\n", proxy->isVisible() ? 1 : 0);

    QStringList names;
    // An entry without a widget still adds an empty name, so that an index into the names is also
    // an index into the tile list.
    for (const QGraphicsProxyWidget *entry : m_scene->tiles())
        names.append(entry && entry->widget() ? entry->widget()->objectName() : QString());
    const int index = DashboardSettings::tileInsertIndex(m_tileOrder, names, tile->objectName());
    m_scene->tiles().insert(index, proxy);
    // The names were gathered before the insertion, so an index equal to their count means the end
    // of the list. With three tiles, index 3 leaves the others alone, while index 1 pushes two of
    // them along and needs a layout.
    if (index < names.size())
        m_relayout->start();
    proxy->setPos(point);
    proxy->resize(tile->size());
    std::fprintf(stderr, "DEBUG addWidgetToScene: widget added to scene, dashboardItem.count=%lld\n",
                 static_cast<long long>(m_scene->tiles().size()));
    std::fflush(stderr);
    // Counts from the point used, not from the old stored position, so a change of row is carried
    // over. A tile 200 wide at (21, 0) makes the next position (233, 0).
    m_nextPosition = QPoint(point.x() + tile->width() + gap, point.y());
}

// The icon name is taken but not used: a shown tile keeps its icon. The proxy is resized last, to
// the size the tile has after its new text.
void DashboardView::updateTileInScene(QGraphicsProxyWidget *proxy, const QString &, const QString &title,
                                      const QString &runText)
{
    DashboardItem *tile = DashboardScene::tileOf(proxy);
    if (!tile)
        return;
    tile->setRunText(runText);
    tile->setText(title);
    proxy->resize(tile->size());
}

// Entries without a widget are left out here, since only names are stored. The copy in m_tileOrder
// is renewed along with the settings; otherwise tiles added later in this session would still be
// placed by the old order.
void DashboardView::saveTileOrder()
{
    QStringList names;
    for (const QGraphicsProxyWidget *proxy : m_scene->tiles()) {
        if (proxy && proxy->widget())
            names.append(proxy->widget()->objectName());
    }
    m_tileOrder = names;
    DashboardSettings::setTileOrder(m_contextType, m_firma, m_db, names);
}

void DashboardView::removeWidgetByName(const QString &name)
{
    m_scene->removeWidgetByName(name);
}

// Asks for new figures for this company and database. A hidden or minimized view skips the request
// but keeps its timer running, so it asks again at the first tick after it is shown.
void DashboardView::sendRefreshRequest()
{
    // Qt still reports the widgets of a minimized window as visible, hence the separate test.
    if (!isVisible() || (window() && window()->isMinimized()))
        return;
    QJsonObject params{{QStringLiteral("firma"), m_firma}, {QStringLiteral("db"), m_db}};
    // The context goes along only when it narrows the figures down: an empty type and "MASTER"
    // both send the company and database alone.
    if (!m_contextType.isEmpty() && m_contextType != kMaster) {
        params.insert(QStringLiteral("context_type"), m_contextType);
        params.insert(QStringLiteral("context_value"), m_contextValue);
    }
    // Looked up anew for each request, not stored; without an owner there is no connection to send
    // over, and the tick passes without effect.
    QObject *controller = DashboardRequests::owner(this);
    if (!controller)
        return;
    qDebug() << "DashboardView: Sending periodic refresh request";
    DashboardRequests::sendVia(controller,
                               DashboardRequests::element(QStringLiteral("dashboard_refresh"),
                                                          DashboardRequests::nowId(QStringLiteral("refresh_")), params));
}

bool DashboardView::acceptsUpdateFrom(QObject *controller) const
{
    // Without a known connection (an update made in-process) every view applies it.
    if (!controller)
        return true;
    if (DashboardRequests::owner(this) == controller)
        return true;
    // A controller of another class makes the cast null, and the update is then refused.
    const auto *handler = dynamic_cast<const DashboardController *>(controller);
    return handler && handler->dashboardMatches(m_firma, m_db);
}

// Finds the tile for each element by comparing its id with the tile's object name; ids without a
// tile are skipped, and tiles not mentioned keep their figures. The layout is requested in either
// case, as new texts can change the tile sizes.
void DashboardView::onDashboardDataReceived(const QJsonObject &data, QObject *controller)
{
    qDebug() << "DashboardView: Received dashboard data update";
    if (acceptsUpdateFrom(controller)) {
        const QJsonArray widgets = data.value(QStringLiteral("widgets")).toArray();
        // The first tile of each name in the scene's list, looked up once for the whole update: walked from
        // the back, an earlier tile of a name replaces a later one.
        const QList<QGraphicsProxyWidget *> &proxies = m_scene->tiles();
        // Holds plain pointers to the tiles and is therefore built for this one update and not
        // kept.
        QHash<QString, DashboardItem *> tiles;
        tiles.reserve(proxies.size());
        for (auto proxy = proxies.crbegin(); proxy != proxies.crend(); ++proxy) {
            if (DashboardItem *tile = DashboardScene::tileOf(*proxy))
                tiles.insert(tile->objectName(), tile);
        }
        for (const QJsonValue &element : widgets) {
            const QJsonObject object = element.toObject();
            if (DashboardItem *tile = tiles.value(object.value(QStringLiteral("id")).toString()))
                applyElement(tile, object);
        }
    }
    m_relayout->start();
}

// Writes one element into its tile, as separate figures in KPI mode and as a single line of text
// otherwise.
void DashboardView::applyElement(DashboardItem *tile, const QJsonObject &element)
{
    const QString id = element.value(QStringLiteral("id")).toString();
    const QString type = element.value(QStringLiteral("type")).toString();
    const QString title = element.value(QStringLiteral("title")).toString();
    const QString unit = element.value(QStringLiteral("unit")).toString();
    const QJsonValue value = element.value(QStringLiteral("value"));
    const QJsonArray history = element.value(QStringLiteral("history")).toArray();
    // The type goes in before the KPI mode is asked for, so the branch goes by the tile's state
    // after the update.
    if (!type.isEmpty())
        tile->setWidgetType(type);
    if (tile->isKpiMode()) {
        tile->setText(title);
        tile->setKpiValue(numberOf(value), unit, 2);
        // A missing trend or an empty history leaves what the tile already has. A trend that is
        // present but no number counts as 0.
        if (element.contains(QStringLiteral("trend")))
            tile->setTrend(element.value(QStringLiteral("trend")).toDouble());
        if (!history.isEmpty()) {
            QList<double> values;
            for (const QJsonValue &point : history)
                values.append(point.toDouble());
            tile->setHistory(values);
        }
    } else {
        // Title "Stock", value 12.5 and unit "kg" give "Stock: 12.5 kg"; without a unit the text
        // ends after the value.
        QString text = title + QLatin1String(": ") + plainText(value);
        if (!unit.isEmpty())
            text += QLatin1Char(' ') + unit;
        tile->setText(text);
    }
    qDebug() << "DashboardView: Updated widget" << id << "with value" << value.toVariant();
}

// The shared client reports errors by request id, so the prefix picks out those of dashboards.
// They are only logged; the tiles keep their last figures.
void DashboardView::onBackgroundServiceError(const QString &requestId, const QString &message)
{
    if (requestId.startsWith(QLatin1String("dashboard")))
        qDebug() << "DashboardView: Background service error -" << message;
}
