/*
 * Drives a program's dashboard from outside: the tests call the ScreenHandler as the program
 * would, feed answers in through BackgroundClient, press the mouse in the view and compare the
 * texts the handler sends back. init() starts a handler with an open form and then attaches
 * m_replies, the spy that records those texts; cleanup() takes both down again. A typical test
 * calls openDashboard(), adds tiles, waits for the layout, clears the spy and then acts, so that
 * the init request is not counted. Background requests are awaited with QTRY_COMPARE, while
 * launches and subscription answers are compared at once.
 */
#include "dashboard/chooser/dashboardconfigurationwidget.h"
#include "dashboard/settings/dashboardsettings.h"
#include "dashboard/tiles/dashboarditem.h"
#include "dashboard/tiles/trendarrow.h"
#include "dashboard/view/dashboardscene.h"
#include "dashboard/view/dashboardview.h"
#include "dashboard/worldclock/worldclockconfigdialog.h"
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "protocol/background/backgroundclient.h"
#include "screen/screenhandler.h"
#include "support/stderrcapture.h"

#include "screenprogram.h"
#include "spiedtexts.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kUpdate = uR"({"widgets":[{"id":"UMSATZ","title":"Umsatz","value":1260000,"unit":"EUR","trend":5}]})"_s;

// The caller owns the handler and must call closeAllWindows() before it goes. Tests that start a
// second program do this themselves, because cleanup() closes only the windows of m_handler.
std::unique_ptr<ScreenHandler> programWithForm(int id)
{
    auto handler = startedScreenProgram(id, id * 100);
    openWindowWithFixtureForm(*handler, u"w_cust"_s, u"w_cust"_s, u"customer_form.xml"_s);
    return handler;
}

// The name serves as title too, and the start command is built from it: UMSATZ gives "fglgo
// p_umsatz". With subscribed false the tile goes into the chooser's list instead of onto the
// board.
void addTile(ScreenHandler &handler, const QString &name, bool subscribed = true, const QString &history = QString(),
             const QString &type = QString())
{
    handler.addDashboardItem(name, u"verkaufs_modul"_s, name, u"fglgo p_"_s + name.toLower(), subscribed, history,
                             type);
}

// Names in the order of tileItems(), which the drag test compares with the order it expects on the
// board. A tile carries its name as its object name.
QStringList tileNames(const DashboardView *view)
{
    QStringList names;
    for (const DashboardItem *tile : view->dashboardScene()->tileItems())
        names.append(tile->objectName());
    return names;
}

// Turns a point inside a tile into a viewport point for QTest. Adding pos() works because the
// proxy's position is taken as scene coordinates, so it must not have a parent item. The result
// holds until the next layout or scroll; compute it again after a tile has moved.
QPoint viewPoint(DashboardView *view, QGraphicsProxyWidget *proxy, QPointF inTile)
{
    return view->mapFromScene(proxy->pos() + inTile);
}

} // namespace

// A program's dashboard: tiles that wait for it, the init and refresh requests, data updates per
// connection, launching, reordering and removing tiles, the chooser, the world clock and the
// subscription answer.
class TestDashboardView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void earlyTilesWaitAndFlushInOrder();
    void dashboardAttributeSendsInitOnceForMaster();
    void refreshParamsFollowTheContext_data();
    void refreshParamsFollowTheContext();
    void updatesReachOnlyTheirConnection();
    void historyKindsPickTheLayout();
    void clickLaunchesTheTileProgram();
    void dragReordersStoresAndSends();
    void removeButtonUnsubscribesAndOffersAgain();
    void chooserSubscribesTickedTilesAndCancelSendsNothing();
    void chooserOpensInItsFilterEveryTime();
    void updatedTileComesBackByNameWithItsTitle();
    void chooserWrapsLongTitlesAndDrawsItsBoxes();
    void worldClockDefaultsAndRemoval();
    void abonnementsListTheGroupKeys();

private:
    // The default value stands for company 01, database demo, context type MASTER and an empty
    // context value, separated by bars.
    DashboardView *openDashboard(const QString &value = u"01|demo|MASTER|"_s);

    // Declared before the spy, so that the spy is destroyed first even if cleanup() has not reset
    // the two.
    std::unique_ptr<ScreenHandler> m_handler;
    std::unique_ptr<QSignalSpy> m_replies;
};

void TestDashboardView::init()
{
    // Written before the program and its dashboard exist. The tests count replies exactly, so a
    // periodic refresh in the middle of a test would upset the counts.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"KORVEL"_s, u"NYX"_s)
        .setValue(u"Dashboard/periodicRefreshSec"_s, 60);
    m_handler = programWithForm(7);
    // Attached after the form has been opened, so whatever the opening sent is not in the list.
    m_replies = std::make_unique<QSignalSpy>(m_handler.get(), &ScreenHandler::fglFormResponse);
}

void TestDashboardView::cleanup()
{
    // The spy goes first, so nothing sent while the windows close is recorded and it never
    // outlives the handler it watches. The windows are closed while the handler still exists, and
    // deleteFormWindows() then removes the form windows that are left.
    m_replies.reset();
    m_handler->closeAllWindows();
    m_handler.reset();
    deleteFormWindows();
}

// Setting the attribute is what creates the dashboard; there is no separate call for it. The
// result is null if the handler has none afterwards, so a test should check it before use. The
// view belongs to the program's window, not to the caller.
DashboardView *TestDashboardView::openDashboard(const QString &value)
{
    m_handler->setAttributes(QString(), u"dashboard"_s, value);
    auto *view = m_handler->dashboard();
    if (view) {
        view->window()->show();
        // A fixed size keeps the tile positions the same from run to run, and the following wait
        // lets the pending show and layout events run before a test computes mouse points.
        view->resize(800, 300);
        QTest::qWait(0);
    }
    return view;
}

void TestDashboardView::earlyTilesWaitAndFlushInOrder()
{
    StderrCapture capture;
    // QTest fails the test if this warning does not come, so the line also proves that the tile
    // after the 500th is reported and not lost silently.
    QTest::ignoreMessage(QtWarningMsg, "Dashboard not initialized and pending queue full - dropping item");
    // One tile more than the queue holds: T000 to T499 are queued, T500 is dropped.
    for (int i = 0; i < 501; ++i)
    {
        // Padding to three digits makes the text order equal to the order of arrival, so the
        // checks on the first and last row hold whether or not the chooser sorts its list.
        const QString number = QString::number(i).rightJustified(3, u'0');
        m_handler->addDashboardItem(u"T"_s + number, u"none"_s, u"Tile "_s + number, u"fglgo p"_s, false);
    }
    QCOMPARE(m_handler->pendingDashboardItemCount(), 500);
    QVERIFY(capture.text().contains("DEBUG addDashboardItem: dashboard not ready, queued 'T000' (1 pending)\n"));
    QVERIFY(capture.text().contains("queued 'T499' (500 pending)"));
    QVERIFY(!capture.text().contains("'T500'"));

    DashboardView *view = openDashboard();
    QVERIFY(view);
    QVERIFY(capture.text().contains("DEBUG dashboard: flushing 500 queued item(s)\n"));
    QCOMPARE(m_handler->pendingDashboardItemCount(), 0);
    // The queued tiles were added with subscribed false, so after the flush they are found in the
    // chooser and none is on the board.
    const QListWidget *offered = view->dashboardScene()->chooser()->listWidget();
    QCOMPARE(offered->count(), 500);
    QCOMPARE(offered->item(0)->text(), u"Tile 000"_s);
    QCOMPARE(offered->item(499)->text(), u"Tile 499"_s);
    // A tile after the flush goes straight to the view.
    addTile(*m_handler, u"UMSATZ"_s);
    QCOMPARE(tileNames(view), QStringList{u"UMSATZ"_s});
}

void TestDashboardView::dashboardAttributeSendsInitOnceForMaster()
{
    StderrCapture capture;
    DashboardView *view = openDashboard();
    QVERIFY(view);
    QVERIFY(capture.text().contains("DEBUG dashboard: setAttributes dashboard called, form="));
    QTRY_COMPARE(m_replies->size(), 1);
    // The ID ends in a 13-digit number that differs between runs, so its form is checked instead
    // of its value. The parameters are JSON with the keys in alphabetical order and the quotes
    // escaped for the XML attribute.
    static const QRegularExpression init(
        uR"(^<BACKGROUNDREQUEST TYPE="dashboard_init" ID="init_\d{13}" PARAMS="{&quot;db&quot;:&quot;demo&quot;,&quot;firma&quot;:&quot;01&quot;}"/>$)"_s);
    QVERIFY2(init.match(spiedTexts(*m_replies).first()).hasMatch(), qPrintable(spiedTexts(*m_replies).first()));
    QVERIFY(view->isRefreshRunning());
    // A view smaller than its first size still shows the scene from its top left corner.
    QTRY_COMPARE(view->mapFromScene(QPointF(0, 0)), QPoint(0, 0));

    // Again: only the context value changes, nothing is sent.
    m_handler->setAttributes(QString(), u"dashboard"_s, u"01|demo|MASTER|K42"_s);
    QCOMPARE(m_handler->dashboard(), view);
    QCOMPARE(view->contextValue(), u"K42"_s);
    // The first init was waited for with QTRY, so a wrong second one could also come late. The
    // short wait gives it the chance to show up before the count is checked.
    QTest::qWait(20);
    QCOMPARE(m_replies->size(), 1);

    // Another context type sends no init.
    auto other = programWithForm(8);
    QSignalSpy otherReplies(other.get(), &ScreenHandler::fglFormResponse);
    other->setAttributes(QString(), u"dashboard"_s, u"01|demo|KUNDE|4711"_s);
    QVERIFY(other->dashboard());
    QTest::qWait(20);
    QVERIFY(otherReplies.isEmpty());
    other->closeAllWindows();
}

void TestDashboardView::refreshParamsFollowTheContext_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("params");
    // MASTER sends no context at all, although the value carries "x": the parameters are just the
    // database and the company.
    QTest::newRow("MASTER") << u"01|demo|MASTER|x"_s << u"{&quot;db&quot;:&quot;demo&quot;,&quot;firma&quot;:&quot;01&quot;}"_s;
    QTest::newRow("empty type") << u"01|demo||x"_s << u"{&quot;db&quot;:&quot;demo&quot;,&quot;firma&quot;:&quot;01&quot;}"_s;
    // The comparison with MASTER is case sensitive. "master" is passed on as context_type together
    // with its context_value, and both keys sort before "db".
    QTest::newRow("other case counts as a context")
        << u"01|demo|master|x"_s
        << u"{&quot;context_type&quot;:&quot;master&quot;,&quot;context_value&quot;:&quot;x&quot;,&quot;db&quot;:&quot;demo&quot;,&quot;firma&quot;:&quot;01&quot;}"_s;
}

void TestDashboardView::refreshParamsFollowTheContext()
{
    QFETCH(QString, value);
    QFETCH(QString, params);
    DashboardView *view = openDashboard(value);
    QVERIFY(view);
    // For MASTER the init request is still on its way when openDashboard() returns. Let it arrive
    // and clear it, otherwise the count of one below would be met by the wrong request.
    QTest::qWait(20);
    m_replies->clear();
    view->sendRefreshRequest();
    QTRY_COMPARE(m_replies->size(), 1);
    // The delimiter "re" is needed because the pattern itself contains a closing parenthesis
    // followed by a quote, which would end a raw string without a delimiter.
    static const QRegularExpression refresh(uR"re(^<BACKGROUNDREQUEST TYPE="dashboard_refresh" ID="refresh_\d{13}" PARAMS="(.*)"/>$)re"_s);
    const QRegularExpressionMatch match = refresh.match(spiedTexts(*m_replies).first());
    QVERIFY2(match.hasMatch(), qPrintable(spiedTexts(*m_replies).first()));
    QCOMPARE(match.captured(1), params);

    // Minimised: the timer keeps running, nothing is sent.
    view->window()->showMinimized();
    // Minimising is carried out by the window system and may take a moment. Asking for a refresh
    // earlier would still find the window shown.
    QTRY_VERIFY(view->window()->isMinimized());
    view->sendRefreshRequest();
    QTest::qWait(20);
    QCOMPARE(m_replies->size(), 1);
    QVERIFY(view->isRefreshRunning());
}

void TestDashboardView::updatesReachOnlyTheirConnection()
{
    DashboardView *view = openDashboard();
    // The arrow compares the last history value with the first: from 100 to 120 is +20%. Measured
    // against the 90 in between it would be +33%.
    addTile(*m_handler, u"UMSATZ"_s, true, u"[100,90,120]"_s, u"kpi"_s);
    addTile(*m_handler, u"OFFEN"_s);
    // Both pointers are kept over the updates below, so the checks also show that an update
    // changes the existing tile and does not put a new one in its place.
    DashboardItem *tile = DashboardScene::tileOf(view->dashboardScene()->proxyOf(u"UMSATZ"_s));
    DashboardItem *plain = DashboardScene::tileOf(view->dashboardScene()->proxyOf(u"OFFEN"_s));
    QVERIFY(tile && plain);
    QCOMPARE(tile->trendArrow()->text(), u"+20%"_s);

    // A second program shows company 02: its answers leave this dashboard alone.
    auto other = programWithForm(9);
    other->setAttributes(QString(), u"dashboard"_s, u"02|demo|MASTER|"_s);
    // The answer names UMSATZ, a tile that exists on the first dashboard. The handler passed along
    // must decide where it goes, not the widget id.
    BackgroundClient::instance()->handleResponse(other.get(), u"dashboard"_s, u"ok"_s, kUpdate);
    QVERIFY(!tile->kpiValueLabel()->text().contains(u"1.3M"_s));

    // Its own program's answer arrives from the worker of its connection while the other program's
    // envelopes keep coming: it is judged by the connection it came on.
    std::unique_ptr<QThread> worker(QThread::create([this] {
        BackgroundClient::instance()->handleResponse(m_handler.get(), u"dashboard"_s, u"ok"_s, kUpdate);
    }));
    worker->start();
    // This blocks the GUI thread until the worker is done, so handleResponse() must pass its
    // result on without waiting for the GUI thread, or the test would hang. It also ensures that
    // the thread has finished before its object is deleted.
    worker->wait();
    BackgroundClient::instance()->handleResponse(other.get(), u"dashboard"_s, u"ok"_s, u"{}"_s);
    // The label changes once the event loop runs again, after the other program's empty answer has
    // already been handled. Judging by the latest answer's handler would therefore drop this
    // update.
    QTRY_COMPARE(tile->kpiValueLabel()->text(), u"1.3M EUR"_s);
    QCOMPARE(tile->kpiValueLabel()->text(), u"1.3M EUR"_s);
    // The trend sent with the answer replaces the +20% computed from the history.
    QCOMPARE(tile->trendArrow()->text(), u"+5%"_s);

    // A tile outside the KPI layout shows title, value and unit as text.
    BackgroundClient::instance()->handleResponse(
        m_handler.get(), u"dashboard"_s, u"ok"_s,
        uR"({"widgets":[{"id":"OFFEN","title":"Offen","value":12.5,"unit":""}]})"_s);
    // OFFEN was added without history or type, so it is a plain text tile. The value is written
    // unabbreviated, and with an empty unit nothing follows the number.
    QCOMPARE(plain->textLabel()->text(), u"Offen: 12.5"_s);
    other->closeAllWindows();
}

void TestDashboardView::historyKindsPickTheLayout()
{
    DashboardView *view = openDashboard();
    // In the planner layout the first history number is the overdue count and the second the count
    // for today: [3,5] shows 3 overdue, and the later [0,7] shows 7 for today.
    addTile(*m_handler, u"TERMINE"_s, true, u"[3,5]"_s, u"planer"_s);
    addTile(*m_handler, u"QUOTE"_s, true, u"[40,100]"_s, u"gauge"_s);
    // No type is passed here, yet the tile is expected as a gauge.
    addTile(*m_handler, u"LAGER_OF"_s, true, u"[10,20]"_s);
    addTile(*m_handler, u"KALENDER"_s, true, u"[1,2]"_s, u"calendar"_s);
    // A single number that is not a list does not lead to the KPI layout.
    addTile(*m_handler, u"TEXT"_s, true, u"12"_s);
    // Looks the tile up by name at each use, so the checks after the second TERMINE also see
    // whichever tile is on the board by then.
    auto tile = [view](const QString &name) { return DashboardScene::tileOf(view->dashboardScene()->proxyOf(name)); };
    QVERIFY(tile(u"TERMINE"_s)->isPlanerMode());
    QCOMPARE(tile(u"TERMINE"_s)->findChild<QLabel *>(u"overdueCount"_s)->text(), u"3"_s);
    QVERIFY(tile(u"QUOTE"_s)->isGaugeMode());
    QVERIFY(tile(u"LAGER_OF"_s)->isGaugeMode());
    QVERIFY(tile(u"KALENDER"_s)->isPlanerMode() && !tile(u"KALENDER"_s)->isGaugeMode());
    QVERIFY(!tile(u"TEXT"_s)->isKpiMode());

    // The same name again updates the shown tile in place.
    addTile(*m_handler, u"TERMINE"_s, true, u"[0,7]"_s, u"planer"_s);
    QCOMPARE(view->dashboardScene()->tileItems().size(), 5);
    QCOMPARE(tile(u"TERMINE"_s)->findChild<QLabel *>(u"todayCount"_s)->text(), u"7"_s);
}

void TestDashboardView::clickLaunchesTheTileProgram()
{
    DashboardView *view = openDashboard();
    addTile(*m_handler, u"UMSATZ"_s);
    // A start command of one word, for the second half of the test: clicking such a tile launches
    // nothing.
    m_handler->addDashboardItem(u"EINWORT"_s, u"x"_s, u"Ein Wort"_s, u"fglgo"_s, true);
    QTest::qWait(100);
    // Marks the form's program as waiting for input, the state in which a launch is accepted.
    m_handler->currentForm()->b_getch_swin = true;
    m_replies->clear();
    QGraphicsProxyWidget *proxy = view->dashboardScene()->proxyOf(u"UMSATZ"_s);
    // Five right and four down is still a click.
    const QPoint press = viewPoint(view, proxy, QPointF(30, 30));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, press);
    // The pointer moves by a Manhattan length of 9. For comparison, the moves in
    // dragReordersStoresAndSends() that are to count as a drag start with 20 and 15 pixels.
    QTest::mouseMove(view->viewport(), press + QPoint(5, 4));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, press + QPoint(5, 4));
    // The company and the database from the dashboard attribute are appended to the tile's
    // command. The reply is compared without waiting, so it has to be sent while the release is
    // being handled.
    QCOMPARE(spiedTexts(*m_replies), QStringList{u"<TRIGGERED ID=\"EXEC\" PROGRAMNAME=\"fglgo p_umsatz 01 demo\"/>"_s});

    // Set again because the launch may have ended the waiting state. Otherwise the missing second
    // reply could come from that and would say nothing about the one-word command.
    m_handler->currentForm()->b_getch_swin = true;
    QGraphicsProxyWidget *oneWord = view->dashboardScene()->proxyOf(u"EINWORT"_s);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, viewPoint(view, oneWord, QPointF(30, 30)));
    QCOMPARE(m_replies->size(), 1);
}

void TestDashboardView::dragReordersStoresAndSends()
{
    DashboardView *view = openDashboard();
    for (const QString &name : {u"A"_s, u"B"_s, u"C"_s, u"D"_s})
        addTile(*m_handler, name);
    QTest::qWait(100);
    m_replies->clear();
    QGraphicsProxyWidget *first = view->dashboardScene()->proxyOf(u"A"_s);
    QGraphicsProxyWidget *third = view->dashboardScene()->proxyOf(u"C"_s);
    const QPoint start = viewPoint(view, third, QPointF(30, 30));
    const QPoint target = viewPoint(view, first, QPointF(30, 30));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    // A first step of 20 pixels starts the drag before the pointer goes to the target. A single
    // jump would test the start and the drop place in one event.
    QTest::mouseMove(view->viewport(), start - QPoint(20, 0));
    QTest::mouseMove(view->viewport(), target);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, target);
    QCOMPARE(tileNames(view), (QStringList{u"C"_s, u"A"_s, u"B"_s, u"D"_s}));
    // The order is stored per context type, company and database, with the tile names separated by
    // spaces.
    QCOMPARE(NYX::readSettingsFromIni(u"TileOrder_MASTER_01_demo"_s, u"order"_s), u"C A B D"_s);
    QTRY_COMPARE(m_replies->size(), 1);
    const QString order = spiedTexts(*m_replies).first();
    QVERIFY2(order.startsWith(u"<BACKGROUNDREQUEST TYPE=\"dashboard_order\" ID=\"reorder_"_s), qPrintable(order));
    QVERIFY2(order.contains(u"&quot;action&quot;:&quot;REORDER&quot;"_s), qPrintable(order));
    // Positions count from 1 and the whole order is sent, not just the tile that moved: C, A, B, D
    // get 1 to 4.
    QVERIFY2(order.contains(u"{&quot;order&quot;:1,&quot;widget&quot;:&quot;C&quot;},{&quot;order&quot;:2,&quot;widget&quot;:&quot;A&quot;},"
                            "{&quot;order&quot;:3,&quot;widget&quot;:&quot;B&quot;},{&quot;order&quot;:4,&quot;widget&quot;:&quot;D&quot;}"_s),
             qPrintable(order));
    // The re-layout puts the moved tile into the first slot.
    QTRY_COMPARE(third->pos(), QPointF(DashboardView::rowStart, 0));

    // Dropped back on its own slot: nothing stored, nothing sent.
    m_replies->clear();
    // C now lies in the first slot, so its point is computed anew. The 15 pixels are enough for a
    // drag but leave the tile over its own slot.
    const QPoint own = viewPoint(view, third, QPointF(30, 30));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, own);
    QTest::mouseMove(view->viewport(), own + QPoint(15, 0));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, own + QPoint(15, 0));
    QTest::qWait(100);
    QVERIFY(m_replies->isEmpty());
    QCOMPARE(third->pos(), QPointF(DashboardView::rowStart, 0));

    // A new view reads the stored order: a tile stored first goes in front of those present.
    m_handler->closeAllWindows();
    // The tiles arrive as A, B, D, C. C is stored first, so on arrival it has to be inserted
    // before the three already shown and not appended.
    auto again = programWithForm(11);
    again->setAttributes(QString(), u"dashboard"_s, u"01|demo|MASTER|"_s);
    for (const QString &name : {u"A"_s, u"B"_s, u"D"_s, u"C"_s})
        addTile(*again, name);
    QCOMPARE(tileNames(again->dashboard()), (QStringList{u"C"_s, u"A"_s, u"B"_s, u"D"_s}));
    again->closeAllWindows();
}

void TestDashboardView::removeButtonUnsubscribesAndOffersAgain()
{
    DashboardView *view = openDashboard();
    addTile(*m_handler, u"UMSATZ"_s);
    // The special tile of this test. It has a remove button area like the others, but pressing
    // there opens the chooser.
    m_handler->addDashboardItem(u"NEU"_s, u"neue-aufgabe"_s, u"Neue Aufgabe"_s, u"neue-aufgabe"_s, true);
    QTest::qWait(100);
    m_replies->clear();
    DashboardScene *scene = view->dashboardScene();
    QGraphicsProxyWidget *proxy = scene->proxyOf(u"UMSATZ"_s);
    DashboardItem *tile = DashboardScene::tileOf(proxy);
    QVERIFY(tile->removeButtonArea().isValid());
    // Only a press: the tile is gone and offered again before the button is released.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {},
                      viewPoint(view, proxy, QPointF(tile->removeButtonArea().center())));
    QCOMPARE(tileNames(view), QStringList{u"NEU"_s});
    QVERIFY(!scene->isRegistered(u"UMSATZ"_s));
    QCOMPARE(scene->chooser()->listWidget()->count(), 1);
    QTRY_COMPARE(m_replies->size(), 1);
    QCOMPARE(spiedTexts(*m_replies).first(),
             u"<BACKGROUNDREQUEST TYPE=\"dashboard_subscribe\" ID=\"unsub_UMSATZ\" PARAMS=\"{&quot;action&quot;:"
             "&quot;UNSUBSCRIBE&quot;,&quot;db&quot;:&quot;demo&quot;,&quot;firma&quot;:&quot;01&quot;,&quot;widget&quot;:"
             "&quot;UMSATZ&quot;}\"/>"_s);
    // Completes the press although its tile no longer exists. The reply count of one at the end of
    // the test shows that this release launches nothing.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton);

    // The special tile is never removed: its press and release show the chooser.
    QGraphicsProxyWidget *special = scene->proxyOf(u"NEU"_s);
    DashboardItem *newTask = DashboardScene::tileOf(special);
    const QPoint button = viewPoint(view, special, QPointF(newTask->removeButtonArea().center()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button);
    QCOMPARE(tileNames(view), QStringList{u"NEU"_s});
    QVERIFY(scene->chooser()->isVisible());
    scene->chooser()->closeWithoutSave();

    // Removed by the program: offered again, nothing sent.
    m_handler->removeDashboardTile(u"NEU"_s);
    QVERIFY(tileNames(view).isEmpty());
    // Gives a wrongly sent request time to arrive. The one reply still counted is the earlier
    // unsubscription of UMSATZ.
    QTest::qWait(20);
    QCOMPARE(m_replies->size(), 1);
}

void TestDashboardView::chooserSubscribesTickedTilesAndCancelSendsNothing()
{
    DashboardView *view = openDashboard();
    for (const QString &name : {u"KUNDEN"_s, u"LAGER"_s, u"OFFEN"_s})
        addTile(*m_handler, name, false);
    QTest::qWait(50);
    m_replies->clear();
    DashboardConfigurationWidget *chooser = view->dashboardScene()->chooser();
    QListWidget *list = chooser->listWidget();
    QCOMPARE(list->count(), 3);

    chooser->show();
    list->item(0)->setCheckState(Qt::Checked);
    // Cancelling also takes the tick back, so a later opening does not start with a choice the
    // user has given up.
    chooser->closeWithoutSave();
    QTest::qWait(50);
    QVERIFY(m_replies->isEmpty());
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);

    chooser->show();
    list->item(0)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Checked);
    // F12 is the OK button's window shortcut: the chooser must be the active window.
    chooser->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(chooser));
    QTest::keyClick(chooser, Qt::Key_F12);
    // One request goes out per ticked tile, in list order: KUNDEN from row 0, OFFEN from row 2.
    // LAGER was not ticked and stays in the list.
    QTRY_COMPARE(m_replies->size(), 2);
    QVERIFY(spiedTexts(*m_replies).at(0).contains(u"ID=\"sub_KUNDEN\""_s));
    QVERIFY(spiedTexts(*m_replies).at(1).contains(u"ID=\"sub_OFFEN\""_s));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), u"LAGER"_s);
    QTRY_COMPARE(tileNames(view), (QStringList{u"KUNDEN"_s, u"OFFEN"_s}));
}

// The chooser is kept between openings; each opening starts in the filter field, so keys typed into it
// do the same each time (Tab to the list, space ticks), whatever had the keyboard when it was last closed.
void TestDashboardView::chooserOpensInItsFilterEveryTime()
{
    DashboardView *view = openDashboard();
    addTile(*m_handler, u"KUNDEN"_s, false);
    DashboardConfigurationWidget *chooser = view->dashboardScene()->chooser();
    auto *filter = chooser->findChild<QLineEdit *>();
    QVERIFY(filter);
    // The second round is the one that matters: the first one closes the chooser with the focus in
    // the list, and the filter must have it again after reopening.
    for (int opening = 1; opening <= 2; ++opening) {
        chooser->show();
        chooser->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(chooser));
        QTRY_COMPARE(QApplication::focusWidget(), filter);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), chooser->listWidget());
        chooser->closeWithoutSave();
        QVERIFY(!chooser->isVisible());
    }
}

void TestDashboardView::updatedTileComesBackByNameWithItsTitle()
{
    DashboardView *view = openDashboard();
    DashboardScene *scene = view->dashboardScene();
    // Two tiles of the same title, outside the KPI layout.
    for (const QString &name : {u"UMSATZ"_s, u"UMSATZ_VJ"_s})
        m_handler->addDashboardItem(name, u"verkaufs_modul"_s, u"Umsatz"_s, u"fglgo p_umsatz"_s, true);
    QTest::qWait(100);
    BackgroundClient::instance()->handleResponse(
        m_handler.get(), u"dashboard"_s, u"ok"_s,
        uR"({"widgets":[{"id":"UMSATZ","title":"Umsatz","value":1260,"unit":"EUR"}]})"_s);
    DashboardItem *tile = DashboardScene::tileOf(scene->proxyOf(u"UMSATZ"_s));
    QCOMPARE(tile->textLabel()->text(), u"Umsatz: 1260 EUR"_s);
    // The label now reads "Umsatz: 1260 EUR", but title() must keep the original, since that is
    // what the chooser offers after a removal.
    QCOMPARE(tile->title(), u"Umsatz"_s);

    // Both removed: each is offered under its own name with the title it came with.
    m_replies->clear();
    for (const QString &name : {u"UMSATZ"_s, u"UMSATZ_VJ"_s}) {
        // Looked up inside the loop because removing the first tile can move the second one, which
        // makes a point computed earlier useless.
        QGraphicsProxyWidget *proxy = scene->proxyOf(name);
        const QPointF button = DashboardScene::tileOf(proxy)->removeButtonArea().center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, viewPoint(view, proxy, button));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton);
    }
    QVERIFY(tileNames(view).isEmpty());
    QTRY_COMPARE(m_replies->size(), 2);
    DashboardConfigurationWidget *chooser = scene->chooser();
    QListWidget *list = chooser->listWidget();
    QCOMPARE(list->count(), 2);
    QStringList offered;
    for (int row = 0; row < list->count(); ++row) {
        QCOMPARE(list->item(row)->text(), u"Umsatz"_s);
        offered.append(DashboardConfigurationWidget::tileName(list->item(row)));
    }
    // The order of two rows with the same title is not part of the check, so the names are sorted
    // before comparing.
    offered.sort();
    QCOMPARE(offered, (QStringList{u"UMSATZ"_s, u"UMSATZ_VJ"_s}));
    // Offered again by the program: still listed once.
    m_handler->addDashboardItem(u"UMSATZ"_s, u"verkaufs_modul"_s, u"Umsatz"_s, u"fglgo p_umsatz"_s, false);
    QCOMPARE(list->count(), 2);

    // Ticked and confirmed: subscribed by its name and shown with its first title.
    m_replies->clear();
    for (int row = 0; row < list->count(); ++row) {
        if (DashboardConfigurationWidget::tileName(list->item(row)) == u"UMSATZ"_s)
            list->item(row)->setCheckState(Qt::Checked);
    }
    chooser->show();
    // A plain close() confirms the ticks and sends the requests, in contrast to
    // closeWithoutSave().
    chooser->close();
    QTRY_COMPARE(m_replies->size(), 1);
    QCOMPARE(
        spiedTexts(*m_replies).first(),
        u"<BACKGROUNDREQUEST TYPE=\"dashboard_subscribe\" ID=\"sub_UMSATZ\" PARAMS=\"{&quot;action&quot;:"
        "&quot;SUBSCRIBE&quot;,&quot;db&quot;:&quot;demo&quot;,&quot;firma&quot;:&quot;01&quot;,&quot;widget&"
        "quot;:"
        "&quot;UMSATZ&quot;}\"/>"_s);
    QTRY_COMPARE(tileNames(view), QStringList{u"UMSATZ"_s});
    DashboardItem *back = DashboardScene::tileOf(scene->proxyOf(u"UMSATZ"_s));
    // The tile comes back with its bare title; the value shown before the removal is not kept.
    QCOMPARE(back->textLabel()->text(), u"Umsatz"_s);
    QCOMPARE(back->title(), u"Umsatz"_s);
    QCOMPARE(list->count(), 1);
    QCOMPARE(DashboardConfigurationWidget::tileName(list->item(0)), u"UMSATZ_VJ"_s);
}

void TestDashboardView::chooserWrapsLongTitlesAndDrawsItsBoxes()
{
    DashboardView *view = openDashboard();
    const QString longTitle = u"Offene Posten aller Kunden mit ueberfaelligen Rechnungen nach Vertretern, Regionen und "
                              u"Zahlungsbedingungen des laufenden Geschaeftsjahres"_s;
    DashboardConfigurationWidget *chooser = view->dashboardScene()->chooser();
    // Puts the entries straight into the chooser, since just the drawing of its list matters here.
    chooser->addItem(u"KURZ"_s, u"Kurz"_s, QString(), QString(), false);
    chooser->addItem(u"LANG"_s, longTitle, QString(), QString(), false);
    QListWidget *list = chooser->listWidget();
    chooser->show();
    QVERIFY(QTest::qWaitForWindowExposed(chooser));
    QListWidgetItem *shortItem = nullptr;
    QListWidgetItem *longItem = nullptr;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == longTitle)
            longItem = list->item(row);
        else if (list->item(row)->text() == u"Kurz"_s)
            shortItem = list->item(row);
    }
    QVERIFY(shortItem && longItem);
    // The long title takes several lines inside the list's width, the short one one line; no "...".
    const QRect shortRect = list->visualItemRect(shortItem);
    // Two lines need not be quite twice the height of a one-line row, because a row may include
    // padding that is counted once. Four pixels are allowed for this: with a short row of 20 the
    // long one must reach 36.
    QTRY_VERIFY2(list->visualItemRect(longItem).height() >= 2 * shortRect.height() - 4,
                 qPrintable(u"long %1, short %2, viewport %3"_s
                                .arg(QDebug::toString(list->visualItemRect(longItem)),
                                     QDebug::toString(shortRect), QString::number(list->viewport()->width()))));
    QVERIFY(list->visualItemRect(longItem).right() < list->viewport()->width());
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(list->textElideMode(), Qt::ElideNone);
    // A narrower chooser breaks the title into more lines.
    const int wideHeight = list->visualItemRect(longItem).height();
    chooser->resize(320, chooser->height());
    QTRY_VERIFY(list->visualItemRect(longItem).height() > wideHeight);
    // The tick boxes: a bordered box, and the white check mark once ticked.
    QVERIFY(list->styleSheet().contains(u"QListWidget::indicator:unchecked {   border: 1px solid"_s));
    QVERIFY(list->styleSheet().contains(u"image: url(:/pics/svg/checkmark_white.svg)"_s));
    chooser->closeWithoutSave();
}

void TestDashboardView::worldClockDefaultsAndRemoval()
{
    StderrCapture capture;
    DashboardView *view = openDashboard();
    // The parameter that carries the history for other tiles carries the country here: "CH"
    // appears in the log line with the six default cities.
    m_handler->addDashboardItem(u"WORLDCLOCK"_s, u"clock_icon"_s, u"Weltzeit"_s, u"x y"_s, true, u"CH"_s);
    QVERIFY(capture.text().contains("DEBUG WORLDCLOCK: using 6 default cities (country=CH)\n"));
    DashboardItem *clock = DashboardScene::tileOf(view->dashboardScene()->proxyOf(u"WORLDCLOCK"_s));
    QVERIFY(clock && clock->isWorldClockMode());
    QTest::qWait(100);
    m_replies->clear();

    // The settings open once the click has been handled; they are answered as soon as they are shown.
    bool answered = false;
    // The dialog is modal and may run its own event loop, in which case the code after the click
    // would not go on until it is closed. A timer still fires in that loop and can answer the
    // dialog from inside.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&poll, &answered] {
        auto *dialog = qobject_cast<WorldClockConfigDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the dialog is touched, so that a further tick cannot answer it twice.
        poll.stop();
        answered = true;
        QCOMPARE(dialog->selectedCities().size(), 6);
        dialog->removeButton()->click();
    });
    poll.start();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      viewPoint(view, view->dashboardScene()->proxyOf(u"WORLDCLOCK"_s), QPointF(40, 40)));
    QTRY_VERIFY(answered);
    QTRY_VERIFY(tileNames(view).isEmpty());
    QTRY_COMPARE(m_replies->size(), 1);
    QVERIFY(spiedTexts(*m_replies).first().contains(u"ID=\"unsub_WORLDCLOCK\""_s));
    // An empty stored list must differ from no list: after a removal the key exists without
    // cities, so the check for its presence and the check for emptiness belong together.
    QVERIFY(DashboardSettings::hasWorldClockCities(u"demo"_s, u"01"_s));
    QVERIFY(DashboardSettings::worldClockCities(u"demo"_s, u"01"_s).isEmpty());
    // Reads the file directly, past DashboardSettings. A missing key would give an empty string as
    // well, which is why hasWorldClockCities() is checked first.
    QSettings stored(DashboardSettings::filePath(), QSettings::IniFormat);
    QCOMPARE(stored.value(u"WorldClock_demo_01/selectedCities"_s).toString(), QString());
}

void TestDashboardView::abonnementsListTheGroupKeys()
{
    // The group name is "Dashboard" followed by the two arguments of getAbonnements(), here 01 and
    // 01. The answer lists the keys, not the values.
    NYX::writeSettingsGroup(u"Dashboard0101"_s, {{u"A"_s, u"1"_s}, {u"B"_s, u"1"_s}});
    m_handler->getAbonnements(u"01"_s, u"01"_s);
    m_handler->getAbonnements(u"99"_s, u"01"_s);
    NYX::writeSettingsGroup(u"Dashboard0201"_s, {{u"R&D<1>"_s, u"1"_s}});
    m_handler->getAbonnements(u"02"_s, u"01"_s);
    // A bar follows each key, the last one included, so A and B give "A|B|". A group that does not
    // exist gives an empty element instead of no answer, and special characters in a key are
    // escaped for XML.
    QCOMPARE(spiedTexts(*m_replies), (QStringList{u"<TRIGGERED ID=\"-123\"><SVS><SV>A|B|</SV></SVS></TRIGGERED>"_s,
                                            u"<TRIGGERED ID=\"-123\"><SVS><SV></SV></SVS></TRIGGERED>"_s,
                                            u"<TRIGGERED ID=\"-123\"><SVS><SV>R&amp;D&lt;1&gt;|</SV></SVS></TRIGGERED>"_s}));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestDashboardView)
#include "tst_dashboardview.moc"
