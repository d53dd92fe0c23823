/*
 * Runs the client's main window: it holds the login panel, the tray icon and the one listener for
 * program connections, and it creates and removes the ScreenHandler of a program. Construction
 * restores the settings, reads the command line and then builds the login panel. A new handler
 * gets its RUN parent at the moment it is requested, and the end of the last handler can bring a
 * minimised window back. The ways to quit meet in endProcess, which flushes the sockets and stops
 * the protocol threads before it ends the process at once, so state worth keeping has to be saved
 * earlier.
 */
#include "shell/mainframe/mainframe.h"

#include "core/geometry/virtualdesktop.h"
#include "core/geometry/windowgeometry.h"
#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "core/log/functiontrace.h"
#include "core/settings/displaysettings.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsini.h"
#include "core/startup/qtmessagehandler.h"
#include "core/startup/sessionmarker.h"
#include "forms/startmenu/startmenunavigation.h"
#include "protocol/dispatch/settingsuploadstate.h"
#include "protocol/engine/clientsocket.h"
#include "protocol/engine/clienttcp.h"
#include "protocol/engine/protocolhandler.h"
#include "protocol/seams/screenhandlerlist.h"
#include "protocol/ssh/quitrequest.h"
#include "screen/lifecycle/programquit.h"
#include "screen/placement/programwindowplacement.h"
#include "screen/registry/programregistry.h"
#include "screen/screenhandler.h"
#include "shell/debug/debugwindow.h"
#include "shell/mainframe/desktopserviceslink.h"
#include "shell/mainframe/mainframehooks.h"
#include "shell/mainframe/protocolmessagepresenter.h"
#include "shell/search/universalsearchcommands.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/thememanager.h"
#include "windows/util/framepositioner.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDebug>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr char traceClass[] = "MainFrame";
const QLatin1StringView kMainWindowGroup("Korvel AG");
const QLatin1StringView kSquishOption("-squish");
constexpr int kNavigatorWidth = 250;
constexpr int kNavigatorHeight = 400;
constexpr int kNavigatorRightGap = 20;
constexpr int kNavigatorTopGap = 100;
constexpr int kQuestionOffset = 50;
constexpr int kDefaultToastType = 3;
constexpr int kUploadToastMs = 30000;

// Atomic, so that instance() can read the pointer from another thread without a lock. It does not
// keep the window alive: the destructor sets it back to null.
std::atomic<MainFrame *> mainFrameInstance{nullptr};

QString hexAddress(const void *pointer)
{
    return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(pointer), 0, 16);
}

bool squishMode()
{
    return QCoreApplication::arguments().contains(kSquishOption);
}

// _exit runs no destructors of static objects and no atexit handlers, and Qt gets no orderly
// shutdown. Whatever must reach the disk or a socket has to be written before this call.
void endProcessNow(int exitCode)
{
    // Lines still queued for the logs, and stderr's buffer, go out before the process ends.
    NYX::flushDiagnosticLogs();
    ::_exit(exitCode);
}

} // namespace

MainFrame::MainFrame(QWidget *parent)
    : QMainWindow(parent)
    , m_processEnd(endProcessNow)
{
    NYX::traceFunction(traceClass, "MainFrame", "QWidget *parent");
    NYX::MainFrameHooks::installRingMenuFocusTracer();
    m_searchCommands = new UniversalSearchCommands(this);
    mainFrameInstance.store(this);
    MainFrameLink::set(this);
    NYX::installDesktopServices();
    // Program windows are linked to their RUN parents and hosted as tabs (or module windows).
    WindowPlacement::install(&ProgramWindowPlacement::instance());

    auto *selfTest = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+D")), this);
    // The application context lets the shortcut work while another window of the client has the
    // focus, such as a program window.
    selfTest->setContext(Qt::ApplicationShortcut);
    connect(selfTest, &QShortcut::activated, this, [] { NYX::MainFrameHooks::runSelfTestReport(); });

    ReadSettings();

    // A missing key reads as "-1", so the switch is on until the user turns it off.
    m_debugMode = NYX::readLocalSetting(QString(), QStringLiteral("debugNYX")).toInt() != 0;
    NYX::setMessageHandlerMainWindow(true, m_debugMode);

    readCommandLine();

    m_loginPanel = NYX::MainFrameHooks::createLoginPanel(this);
    setCentralWidget(m_loginPanel);
    m_loginUser = NYX::MainFrameHooks::loginPanelUser(m_loginPanel);
    // The panel comes from a hook, so its slot is looked up by name first. A panel without
    // debugCheck() is simply left unconnected, and Qt prints no warning about a missing slot.
    if (m_loginPanel->metaObject()->indexOfSlot("debugCheck()") >= 0)
        connect(this, SIGNAL(debugSignal()), m_loginPanel, SLOT(debugCheck()));

    setWindowTitle(tr("NYX - Korvel Desktop Client"));
    // The connections' message-box requests (a failed login handshake, a file that cannot be saved).
    new ProtocolMessagePresenter(this);

    // The listener is opened here only for a port that differs from the default. The command line
    // must therefore have been read before this point.
    if (m_port != defaultPort)
        listenToPort(m_port);
}

MainFrame::~MainFrame()
{
    // The global pointers to this window are cleared in the destructor's body, while the object is
    // still whole; its child widgets are destroyed only after that.
    MainFrameLink::set(nullptr);
    NYX::setMessageHandlerMainWindow(false, false);
    mainFrameInstance.store(nullptr);
}

MainFrame *MainFrame::instance()
{
    return mainFrameInstance.load();
}

void MainFrame::readCommandLine()
{
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The option takes the next argument as its value and skips it through ++i: "-p 5100" sets
        // m_port to 5100 and the search goes on behind the number. As the last argument, "-p" has
        // no value and is ignored.
        if (argument == QLatin1String("-p") && i + 1 < arguments.size()) {
            m_port = static_cast<quint16>(arguments.at(++i).toInt());
            qDebug() << "Using non-standard port:" << m_port;
        } else if (argument == QLatin1String("-D")) {
            NYX::setFunctionTraceOn(true);
        }
    }
}

void MainFrame::ReadSettings()
{
    NYX::traceFunction(traceClass, "ReadSettings", "");

    // The value -1 stands for a missing key, so the stored settings are cleared once. The mark is
    // written after the clearing: a start that breaks off in between clears them again next time.
    if (NYX::readLocalSetting(QString(), QStringLiteral("firstStartWithNewDesign")).toInt() == -1) {
        NYX::clearSettingsIni();
        NYX::writeLocalSetting(QString(), QStringLiteral("firstStartWithNewDesign"), QStringLiteral("1"));
    }

    QFont font = NYX::applicationFont();
    const QString stored = QSettings(QStringLiteral("Korvel AG"), QStringLiteral("Korvel Desktop Client"))
                               .value(QStringLiteral("font"))
                               .toString();
    if (!stored.isEmpty()) {
        // The stored font gives family and style, while the size stays that of the application
        // font: a stored 14 point font with an application font of 10 points is used at 10 points.
        // Text that cannot be read as a font leaves the application font in place.
        QFont chosen;
        if (chosen.fromString(stored)) {
            chosen.setPointSize(font.pointSize());
            font = chosen;
        }
    }
    QApplication::setFont(font);

    // The theme has to be applied before the style sheet below is built, because the background
    // colour is written into that text as a fixed value.
    ThemeManager::instance()->applyTheme();
    createTray();
    NYX::MainFrameHooks::setToastAnchor(this);
    setStyleSheet(QStringLiteral("QMainWindow { margin-top: 15px; background-color: %1; }")
                      .arg(windowBackgroundColor().name()));
}

void MainFrame::createTray()
{
    auto *menu = new QMenu(this);
    menu->addAction(tr("Show Login Window"), this, &MainFrame::showWindow);
    menu->addAction(tr("Hide Login Window"), this, &QWidget::hide);
    menu->addSeparator();
    m_navigatorAction = menu->addAction(tr("Window Navigator"), this, &MainFrame::toggleWindowNavigator);
    m_navigatorAction->setCheckable(true);
    menu->addSeparator();
    menu->addAction(tr("Exit"), this, &MainFrame::closeAction);

    m_trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":pics/nyx.png")), this);
    m_trayIcon->setContextMenu(menu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainFrame::trayIconClicked);
    m_trayIcon->setVisible(true);
}

bool MainFrame::trayIconShown() const
{
    // Without a system tray (a bare X desktop) a hidden main window could never be reached again.
    return m_trayIcon && m_trayIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

// Replaces the current listener by one on the given port. The result is false only when the port
// is already in use; another listen error is shown in a box and still gives true, so isListening()
// is the way to learn the real state.
bool MainFrame::listenToPort(int port)
{
    NYX::traceFunction(traceClass, "listenToPort", "int port");
    // Exactly one listener exists at a time.
    cleanUp();
    m_clientTcp = new ClientTcp(this);
    m_clientTcp->setDebugModus(NYX::functionTraceOn(), this);
    if (!m_debugWindow)
        m_debugWindow = DebugWindow::createFor(this, NYX::functionTraceOn());
    connect(m_clientTcp, &ClientTcp::connectionWarning, this,
            [this](const QString &title, const QString &text) {
                NYX::MainFrameHooks::showMessageDialog(
                    this, QPoint(), title, text, QStringLiteral("warning"),
                    {{tr("Ok"), QStringLiteral("ok_gruen.png"), QString(), {}, {}}});
            });

    m_clientTcp->listen(QHostAddress::Any, static_cast<quint16>(port));
    // With the "-squish" option the outcome of listen is not examined, so no error box can appear
    // and wait for a click.
    if (squishMode())
        return true;
    if (m_clientTcp->errorString().isEmpty() || m_clientTcp->isListening())
        return true;

    const QString error = m_clientTcp->errorString();
    qDebug() << "clientTcp->serverError(): " << error;
    if (m_clientTcp->serverError() == QAbstractSocket::AddressInUseError) {
        showListenError(tr("NYX5 is already running."), tr("Quit"), QStringLiteral("abbrechen_rot.png"),
                        [] { QCoreApplication::quit(); });
        return false;
    }
    showListenError(
        QStringLiteral("There was an error while starting the application.\n\nError message: %1").arg(error),
        QStringLiteral("Ok"), QStringLiteral("ok_gruen.png"), {});
    return true;
}

void MainFrame::showListenError(const QString &text, const QString &buttonText, const QString &buttonIcon,
                                std::function<void()> action)
{
    NYX::MainFrameHooks::showMessageDialog(this, QPoint(), tr("NYX5"), text, QStringLiteral("stop"),
                                           {{buttonText, buttonIcon, QString(), {}, std::move(action)}});
}

bool MainFrame::isListening() const
{
    return m_clientTcp && m_clientTcp->isListening();
}

// Looks for the RUN parent in a fixed order: the pending parent if it shows a real window, then
// the active origin handler, then none. The choice is stored in the new handler now, because the
// pending parent is shared state that a later request can use up or replace.
void MainFrame::requestScreenHandler(int pid, int p_pid)
{
    NYX::traceFunction(traceClass, "requestScreenHandler", "int pid, int p_pid");
    auto *handler = new ScreenHandler;
    // An object can be moved only from the thread it lives in, and only without a parent. Both
    // hold right after its creation, so the move comes before the handler is entered in the list.
    handler->moveToThread(QCoreApplication::instance()->thread());
    handler->setIdentity(pid, p_pid);
    ScreenHandlerList::add(handler, pid, p_pid);

    ScreenHandler *pending = ScreenHandler::pendingRunParent();
    // A pending parent that has no form yet, or shows only its placeholder window, is passed over,
    // and the search goes on with the active origin handler.
    if (pending && pending != handler && pending->currForm() && !pending->currentWindowIsDummy()) {
        const int mode = ScreenHandler::pendingRunParentMode();
        handler->runParent = pending;
        handler->containerParentFallback = pending;
        handler->m_runParentMode = mode;
        handler->runParentFromActiveOrigin = false;
        NYX::writeMdiLog(
            QStringLiteral("REQUEST captured runParent at construction handler=%1 pid=%2 processPid=%3 "
                           "parent=%4 parentProcessPid=%5 mode=%6")
                .arg(hexAddress(handler))
                .arg(pid)
                .arg(p_pid)
                .arg(hexAddress(pending))
                .arg(pending->pid())
                .arg(mode));
        // Except in mode 2, a pending parent serves one request. In mode 1 a second request no
        // longer finds it and falls back to the active origin handler; in mode 2 it finds the same
        // parent again.
        if (mode != 2)
            ScreenHandler::setPendingRunParent(nullptr, 0);
        return;
    }

    if (ScreenHandler *origin = NYX::ProgramRegistry::activeOriginHandler()) {
        handler->runParent = origin;
        handler->containerParentFallback = origin;
        handler->m_runParentMode = origin->i_mode;
        // Marks a parent that was derived from the active program and not named by a pending RUN.
        // The mode likewise comes from that program's own i_mode.
        handler->runParentFromActiveOrigin = true;
        NYX::writeMdiLog(
            QStringLiteral("REQUEST captured runParent via active-origin handler=%1 pid=%2 processPid=%3 "
                           "parent=%4 parentProcessPid=%5 mode=%6")
                .arg(hexAddress(handler))
                .arg(pid)
                .arg(p_pid)
                .arg(hexAddress(origin))
                .arg(origin->pid())
                .arg(origin->i_mode));
        return;
    }
    NYX::writeMdiLog(
        QStringLiteral("REQUEST new handler=%1 pid=%2 processPid=%3 fallbackContainerParent=none")
            .arg(hexAddress(handler))
            .arg(pid)
            .arg(p_pid));
}

void MainFrame::deleteScreenHandler(int pid, int p_pid)
{
    NYX::traceFunction(traceClass, "deleteScreenHandler", "int pid, int p_pid");
    auto *handler = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(pid, p_pid));
    if (!handler)
        return;
    // The handler leaves the list first, so that lookups no longer find it while its windows close
    // and the count below already excludes it.
    ScreenHandlerList::remove(handler);
    if (QWidget *prompt = handler->prompt()) {
        prompt->hide();
        prompt->close();
        prompt->deleteLater();
    }
    handler->closeAllWindows();
    handler->deleteLater();
    // The window comes back only if closeEvent had minimised it for the programs and no handler is
    // left. Clearing the flag keeps later program ends from raising a window that the user has
    // since put away.
    if (m_minimisedForPrograms && ScreenHandlerList::count() == 0) {
        m_minimisedForPrograms = false;
        showWindow();
    }
}

void MainFrame::linkRunChildren()
{
    NYX::ProgramRegistry::linkRunChildren();
}

void MainFrame::debugText(const QString &text)
{
    if (m_clientTcp && m_debugWindow && m_debugWindow->isVisible())
        m_debugWindow->debugOut(text);
}

void MainFrame::debugClose()
{
    NYX::traceFunction(traceClass, "debugClose", "");
    Q_EMIT debugSignal();
}

void MainFrame::enableDebugModus()
{
    // Switches the mode over in spite of the method's name: each call reverses it, stores "1" or
    // "0" for the next start and passes it to the message handler for the current run.
    m_debugMode = !m_debugMode;
    NYX::writeLocalSetting(QString(), QStringLiteral("debugNYX"),
                           m_debugMode ? QStringLiteral("1") : QStringLiteral("0"));
    NYX::setMessageHandlerMainWindow(true, m_debugMode);
}

void MainFrame::processWebSocketMessage(const QString &message)
{
    // The trace gets just the first 100 characters, while the listener gets the whole message.
    // Without a listener the message is dropped.
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("processWebSocketMessage"),
                       message.left(100));
    if (m_clientTcp)
        m_clientTcp->processWebSocketData(message);
}

void MainFrame::cleanUp()
{
    NYX::traceFunction(traceClass, "cleanUp", "");
    if (m_clientTcp) {
        m_clientTcp->close();
        // The listener is deleted at once and not through deleteLater, so the old one is gone
        // before listenToPort creates the next.
        delete m_clientTcp.data();
    }
}

bool MainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (m_keyFilter.filter(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void MainFrame::showToast(const QString &message, int type, int durationMs)
{
    // Types 0, 1 and 2 pass unchanged and any other number becomes the default type: both 7 and -1
    // are shown as type 3.
    const int shown = (type == 0 || type == 1 || type == 2) ? type : kDefaultToastType;
    NYX::MainFrameHooks::showToast(message, shown, durationMs);
}

void MainFrame::setToastAnchor(QWidget *anchor)
{
    NYX::MainFrameHooks::setToastAnchor(anchor);
}

void MainFrame::setSystemTrayMessage(const QString &title, const QString &message)
{
    if (m_trayIcon)
        m_trayIcon->showMessage(title, message, QSystemTrayIcon::Information, trayMessageMs);
}

void MainFrame::showWindow()
{
    // Only the minimised bit is cleared, so a maximised window comes back maximised. show() alone
    // would leave a minimised window in the task bar.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
}

void MainFrame::trayIconClicked(QSystemTrayIcon::ActivationReason reason)
{
    // A plain click switches the window between shown and hidden. Other activations, such as the
    // click that opens the context menu, must not do so as well.
    if (reason != QSystemTrayIcon::Trigger)
        return;
    if (isVisible())
        hide();
    else
        show();
}

void MainFrame::showUniversalSearch()
{
    NYX::traceFunction(traceClass, "showUniversalSearch", "");
    // The search window is created at the first request and then kept. Its signals are connected
    // inside this branch, because connecting them on every call would run each command several
    // times.
    if (!m_universalSearch) {
        m_universalSearch = NYX::MainFrameHooks::createUniversalSearch();
        if (!m_universalSearch) {
            qDebug() << "KeyRouting: universal search requested (not available in this build)";
            return;
        }
        connect(m_universalSearch, SIGNAL(commandRequested(QString)), this, SLOT(onUniversalSearchCommand(QString)));
        connect(m_universalSearch, SIGNAL(navigationRequested(QString)), this,
                SLOT(onUniversalSearchNavigation(QString)));
        connect(m_universalSearch, SIGNAL(recentRecordSelected(QString,QString,int,QString)), this,
                SLOT(onUniversalSearchRecentRecord(QString,QString,int,QString)));
        NYX::StartMenuNavigation::setTarget(m_universalSearch);
    }
    QMetaObject::invokeMethod(m_universalSearch, "showSearch");
}

bool MainFrame::universalSearchVisible() const
{
    return m_universalSearch && m_universalSearch->isVisible();
}

void MainFrame::onUniversalSearchCommand(const QString &action)
{
    m_searchCommands->onUniversalSearchCommand(action);
}

void MainFrame::onUniversalSearchNavigation(const QString &program)
{
    m_searchCommands->onUniversalSearchNavigation(program);
}

void MainFrame::onUniversalSearchRecentRecord(const QString &program, const QString &tableName, int seriell,
                                              const QString &nrKennung)
{
    m_searchCommands->onUniversalSearchRecentRecord(program, tableName, seriell, nrKennung);
}

void MainFrame::toggleWindowNavigator()
{
    NYX::traceFunction(traceClass, "toggleWindowNavigator", "");
    if (!m_windowNavigator) {
        m_windowNavigator = NYX::MainFrameHooks::createWindowNavigator();
        if (!m_windowNavigator) {
            // Triggering a checkable action has already changed its check mark, so it is taken
            // back when there is no navigator to show. The branches below set it explicitly too,
            // which keeps it equal to the window's real state.
            m_navigatorAction->setChecked(false);
            return;
        }
        m_windowNavigator->setWindowTitle(tr("Window Navigator"));
        m_windowNavigator->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        m_windowNavigator->resize(kNavigatorWidth, kNavigatorHeight);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // right() is the last pixel column inside the area. For an available area 1920 wide at
            // (0, 0) it is 1919, so the navigator starts at x = 1919 - 20 - 250 = 1649 and y =
            // 100.
            m_windowNavigator->move(area.right() - kNavigatorRightGap - kNavigatorWidth,
                                    area.top() + kNavigatorTopGap);
        }
    }
    if (m_windowNavigator->isVisible()) {
        m_windowNavigator->hide();
        m_navigatorAction->setChecked(false);
        return;
    }
    m_windowNavigator->show();
    m_windowNavigator->raise();
    NYX::MainFrameHooks::refreshWindowNavigator(m_windowNavigator);
    m_navigatorAction->setChecked(true);
}

void MainFrame::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // An open menu is a window of its own and would stay behind when the main window moves, so it
    // is closed.
    if (QMenuBar *bar = menuBar();
        bar && bar->activeAction() && bar->activeAction()->menu() && bar->activeAction()->menu()->isVisible())
        bar->activeAction()->menu()->close();
}

// Every way out ignores the event, so closing hides the window, starts the quit or minimises the
// window, but does not close it by itself.
void MainFrame::closeEvent(QCloseEvent *event)
{
    NYX::traceFunction(traceClass, "closeEvent", "QCloseEvent *event");
    if (trayIconShown()) {
        m_trayIcon->showMessage(QStringLiteral("Korvel Desktop Client"), tr("The NYX runs in System Tray"),
                                QSystemTrayIcon::Information, trayMessageMs);
        hide();
        event->ignore();
        return;
    }
    // Without a tray icon a window the user closed could not be reached again: the user's close quits.
    // A close the client asks for itself (the SSH launch hands the desktop over to the program's windows)
    // only minimises the window, so that it stays reachable from the task bar; it comes back when the
    // last program has ended.
    if (event->spontaneous()) {
        event->ignore();
        closeAction();
        return;
    }
    event->ignore();
    m_minimisedForPrograms = true;
    showMinimized();
}

void MainFrame::contextMenuEvent(QContextMenuEvent *event)
{
    // Taking the event without calling the base class keeps QMainWindow from opening its own menu
    // for tool bars and dock windows.
    event->accept();
}

// Tells a quit method whether it must stop for now: on true the caller returns at once, and the
// timer calls the method given as repeat later. A further quit request during the wait also gets
// true but leaves the first one's repeat in force: if closeAction is waiting and closeNYX is
// called, closeAction is what runs afterwards.
bool MainFrame::deferQuitDuringUpload(void (MainFrame::*repeat)())
{
    if (m_quitDeferGaveUp || !SettingsUploadState::uploadInProgress())
        return false;
    if (m_quitDeferTimer)
        return true;

    std::fprintf(stderr, "%s MainFrame: quit deferred, settings upload in progress\n", NYX::traceTimestamp());
    NYX::MainFrameHooks::showToast(tr("Please wait - settings upload in progress..."), kDefaultToastType,
                                   kUploadToastMs);
    m_quitDeferClock.start();
    m_quitDeferTimer = new QTimer(this);
    m_quitDeferTimer->setInterval(quitDeferTickMs);
    connect(m_quitDeferTimer, &QTimer::timeout, this, [this, repeat] {
        const bool uploading = SettingsUploadState::uploadInProgress();
        if (uploading && m_quitDeferClock.elapsed() < quitDeferLimitMs)
            return;
        std::fprintf(stderr, "%s MainFrame: quit resumed after %lld ms, upload %s\n", NYX::traceTimestamp(),
                     static_cast<long long>(m_quitDeferClock.elapsed()),
                     uploading ? "still running (gave up)" : "done");
        // After the time limit the flag stays true, so the repeated quit passes the first test
        // although the upload still runs; without it, the wait would start anew. If the upload has
        // ended, the flag is false and a later upload can hold up a quit again.
        m_quitDeferGaveUp = uploading;
        // The timer is in the middle of its own signal here, so it is deleted later. The pointer
        // is cleared before the repeat, which would otherwise take the quit as still waiting and
        // return.
        m_quitDeferTimer->deleteLater();
        m_quitDeferTimer = nullptr;
        (this->*repeat)();
    });
    m_quitDeferTimer->start();
    return true;
}

void MainFrame::restoreMainWindowGeometry()
{
    const QString group(kMainWindowGroup);
    const NYX::WindowGeometryRecord saved = NYX::readWindowGeometry(group);
    if (saved.rect.isValid())
        resize(saved.rect.size());
    const QPoint stored =
        NYX::clampToVirtualDesktop(NYX::readSettingsFromIni(group, QStringLiteral("posX")).toInt(),
                                   NYX::readSettingsFromIni(group, QStringLiteral("posY")).toInt());
    // The saved size has to be set before this step, since the whole rectangle and not just its
    // corner is moved onto the screens. Without a valid saved rectangle the window keeps its
    // current size.
    const QRect placed = NYX::clampRectOntoScreens(QRect(stored, size()), NYX::availableScreenGeometries());
    NYX::FramePositioner::place(this, placed.topLeft());
}

void MainFrame::saveMainWindowGeometry()
{
    const bool maximized = isMaximized();
    // For a maximised window the normal rectangle is stored, so that leaving the maximised state
    // after the next start gives back the earlier size. If Qt knows no normal rectangle, the
    // current one is used.
    const QRect rect = maximized && normalGeometry().isValid() ? normalGeometry() : QRect(pos(), size());
    NYX::writeWindowGeometry(QString(kMainWindowGroup), NYX::captureWindowGeometry(this, maximized, rect));
}

int MainFrame::openProgramWindowCount() const
{
    int count = 0;
    for (ScreenHandler *handler : NYX::ProgramRegistry::screenHandlers()) {
        QWidget *form = handler->currForm();
        // Hidden forms and placeholder windows do not count, so programs that show nothing else do
        // not bring up the question in closeAction.
        if (form && form->isVisible() && !handler->currentWindowIsDummy())
            ++count;
    }
    return count;
}

void MainFrame::closeAction()
{
    if (deferQuitDuringUpload(&MainFrame::closeAction))
        return;
    NYX::MainFrameHooks::saveHostingWindows();
    // Must come before the question, whose place is read back from the stored position: with the
    // window stored at (200, 150) the box opens at (250, 200).
    saveMainWindowGeometry();

    if (openProgramWindowCount() > 0) {
        const QPoint at(NYX::readSettingsFromIni(QString(kMainWindowGroup), QStringLiteral("posX")).toInt() +
                            kQuestionOffset,
                        NYX::readSettingsFromIni(QString(kMainWindowGroup), QStringLiteral("posY")).toInt() +
                            kQuestionOffset);
        NYX::MainFrameHooks::showMessageDialog(
            nullptr, at, tr("NYX - Korvel Desktop Client"),
            tr("There are open connections.\nDo you really want to quit?"), QStringLiteral("stop"),
            {{tr("Yes"), QStringLiteral("ja.png"), tr("Yes"), QKeySequence(Qt::Key_F12),
              [this] { closeNYX(); }},
             {tr("No"), QStringLiteral("escape.png"), tr("No"), QKeySequence(Qt::Key_Escape), {}}});
        // From here the answer decides: "Yes" goes on in closeNYX, while "No" has an empty action
        // and the client keeps running.
        return;
    }
    NYX::MainFrameHooks::saveModuleContainers();
    // Programs with no window open but their placeholder still wait for the client: they are told too.
    NYX::ProgramQuit::stopAll(NYX::ProgramRegistry::screenHandlers());
    endProcess();
}

// Ends the client without waiting for an upload, without a question and without saving windows.
// The window is hidden first, so that it does not stand there unresponsive while endProcess
// flushes and waits.
void MainFrame::endAfterUpdateHandOver()
{
    NYX::ProgramQuit::stopAll(NYX::ProgramRegistry::screenHandlers());
    hide();
    endProcess();
}

void MainFrame::closeNYX()
{
    // Tested again although closeAction has done so, because an upload may have begun while the
    // question was open. The windows are saved again for the same reason: they may have changed
    // since.
    if (deferQuitDuringUpload(&MainFrame::closeNYX))
        return;
    NYX::MainFrameHooks::saveHostingWindows();
    NYX::MainFrameHooks::saveModuleContainers();

    NYX::ProgramQuit::stopAll(NYX::ProgramRegistry::screenHandlers());
    endProcess();
}

void MainFrame::flushSessions()
{
    if (!m_clientTcp)
        return;
    // Replies may still be on their way through queued calls; deliver them, then write out what the
    // sockets hold, each within one shared deadline.
    QDeadlineTimer deadline(replyFlushTimeoutMs);
    // User input is held back, so that a click or key press cannot start another action, or a
    // second quit, in the middle of the shutdown.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    for (ClientSocket *session : m_clientTcp->sessions()) {
        if (!session || session->state() != QAbstractSocket::ConnectedState)
            continue;
        session->flush();
        // The deadline covers all sessions together. If one slow session uses it up, the sessions
        // after it still get their single flush() above but no waiting; a failed or timed-out wait
        // ends the loop for that session.
        while (session->bytesToWrite() > 0 && !deadline.hasExpired()) {
            if (!session->waitForBytesWritten(int(deadline.remainingTime())))
                break;
        }
    }
}

void MainFrame::stopProtocolWorkers()
{
    if (!m_clientTcp)
        return;
    QDeadlineTimer deadline(workerStopTimeoutMs);
    for (ClientSocket *session : m_clientTcp->sessions()) {
        if (ProtocolHandler *handler = session ? session->handler() : nullptr) {
            // The worker is asked to stop before it is waited for; otherwise the wait could just
            // run into the deadline. That deadline is shared as well, and a worker still busy when
            // it expires does not hold up the quit.
            handler->requestStop();
            handler->wait(deadline);
        }
    }
}

// The order matters: replies are flushed first, and only then are the workers stopped. The pause
// after requestQuit gives code that watches for the request time to react, since the process ends
// abruptly afterwards. The session marker goes near the end, so a crash or hang in the earlier
// steps leaves it in place.
void MainFrame::endProcess()
{
    flushSessions();
    stopProtocolWorkers();
    NYX::requestQuit();
    QThread::msleep(quitFlagGraceMs);
    NYX::removeSessionMarker();
    std::fflush(stderr);
    // The constructor sets this to endProcessNow, which does not return.
    m_processEnd(0);
}
