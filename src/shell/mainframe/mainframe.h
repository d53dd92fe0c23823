#pragma once

#include "protocol/engine/clienttcp.h"
#include "protocol/seams/mainframelink.h"
#include "shell/debug/debugwindow.h"
#include "shell/keyrouting/applicationkeyfilter.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>

class QAction;
class QTimer;
class UniversalSearchCommands;

// The client's one main window. It frames the login panel, owns the local protocol listener and its debug
// window, keeps the program registry (creates a screen controller for every new 4GL program and removes
// it after the program ended), owns the tray icon, and runs the quit: deferred while a settings upload
// runs, confirmed while program windows are open, then every program gets its stop reply and the process
// ends at once. Created once by the start-up, never deleted. GUI thread.
class MainFrame : public QMainWindow, public IMainFrameLink
{
    Q_OBJECT

public:
    static constexpr int defaultPort = 1350;
    static constexpr int trayMessageMs = 10000;
    static constexpr int quitDeferTickMs = 200;
    static constexpr int quitDeferLimitMs = 30000;
    // The quit flag is set this long before the process ends, so that tunnel threads see it.
    static constexpr int quitFlagGraceMs = 200;
    // Bounded waits at the end: for stop replies to leave the sockets, and for protocol workers.
    static constexpr int replyFlushTimeoutMs = 2000;
    static constexpr int workerStopTimeoutMs = 1000;

    explicit MainFrame(QWidget *parent = nullptr);
    ~MainFrame() override;

    // The one main window, or null before it exists.
    static MainFrame *instance();

    // Creates the local listener on all interfaces. False only when the port is in use (the "already
    // running" box with Quit is then shown).
    bool listenToPort(int port);
    ClientTcp *clientTcp() const { return m_clientTcp; }
    // True once a listener listens (the constructor starts one for a -p port other than 1350).
    bool isListening() const;

    bool debugMode() const { return m_debugMode; }
    QString loginUser() const { return m_loginUser; }

    // After the updater was started: tells every program to stop and ends the client in order (sessions
    // flushed, session marker removed).
    void endAfterUpdateHandOver();

    // IMainFrameLink
    void requestScreenHandler(int id, int pid) override;
    QObject *mainFrameObject() override { return this; }
    QString userName() const override { return m_loginUser; }

    // How the process ends after an orderly quit; replaced by tests that must survive it.
    using ProcessEnd = std::function<void(int exitCode)>;
    void setProcessEnd(ProcessEnd end) { m_processEnd = std::move(end); }

Q_SIGNALS:
    void debugSignal();

public Q_SLOTS:
    void deleteScreenHandler(int pid, int p_pid);
    void linkRunChildren();
    void debugText(const QString &text);
    void debugClose();
    void enableDebugModus();
    void processWebSocketMessage(const QString &message);
    void cleanUp();
    void closeAction();
    void closeNYX();
    void showToast(const QString &message, int type = 3, int durationMs = 4000);
    // Toasts are stacked over this widget from now on (a form that shows one of its own).
    void setToastAnchor(QWidget *anchor);
    void setSystemTrayMessage(const QString &title, const QString &message);
    void showWindow();
    void trayIconClicked(QSystemTrayIcon::ActivationReason reason);
    void toggleWindowNavigator();
    // Ctrl+K: the universal search popup, made on first use and reused.
    void showUniversalSearch();
    bool universalSearchVisible() const;
    // What the popup's picks do (UniversalSearchCommands).
    void onUniversalSearchCommand(const QString &action);
    void onUniversalSearchNavigation(const QString &program);
    void onUniversalSearchRecentRecord(const QString &program, const QString &tableName, int seriell,
                                       const QString &nrKennung);

    // The application-wide key handling (installed on the application object by the start-up).
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool lastKeyWasAutoRepeat() const { return m_keyFilter.lastKeyWasAutoRepeat(); }

    // Puts the main window where it was left: its frame (title bar included) at the saved position, with
    // the saved client size; the frame lies on the available area of a screen (at its top-left corner when
    // nothing is saved). The start-up calls it before the window is shown.
    void restoreMainWindowGeometry();

protected:
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void ReadSettings();
    void readCommandLine();
    void createTray();
    bool deferQuitDuringUpload(void (MainFrame::*repeat)());
    // Saves the frame position (QWidget::pos) and the client size, the pair the restore puts back.
    void saveMainWindowGeometry();
    int openProgramWindowCount() const;
    bool trayIconShown() const;
    void showListenError(const QString &text, const QString &buttonText, const QString &buttonIcon,
                         std::function<void()> action);
    // Makes sure the stop replies left, ends the protocol workers (bounded), sets the quit flag and ends
    // the process.
    void endProcess();
    void flushSessions();
    void stopProtocolWorkers();

    // Set while the window is minimised because the SSH launch asked it to close without a tray icon.
    bool m_minimisedForPrograms = false;
    QPointer<ClientTcp> m_clientTcp;
    QPointer<DebugWindow> m_debugWindow;
    QWidget *m_loginPanel = nullptr;
    QString m_loginUser;
    int m_port = defaultPort;
    bool m_debugMode = false;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QAction *m_navigatorAction = nullptr;
    QPointer<QWidget> m_windowNavigator;
    QPointer<QWidget> m_universalSearch;
    UniversalSearchCommands *m_searchCommands = nullptr;
    QPointer<QTimer> m_quitDeferTimer;
    QElapsedTimer m_quitDeferClock;
    bool m_quitDeferGaveUp = false;
    ProcessEnd m_processEnd;
    ApplicationKeyFilter m_keyFilter;
};
