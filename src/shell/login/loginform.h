#pragma once

#include "protocol/engine/clientsocket.h"
#include "protocol/ssh/nssh.h"
#include "protocol/websocket/websockettransport.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class LoginMenuBar;
class OfficeChoiceWindow;
class MakerMessageGate;
class QCheckBox;
class QErrorMessage;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QRadioButton;
class QTimer;

// The login panel: the central widget of the main window for the whole run. It fills the main window's
// menu bar (LoginMenuBar) and runs its entries, remembers the last login,
// and on OK starts one session by SSH (NSSH), through the WebSocket gateway (WebSocketTransport) or as a
// direct connection to the application server (ClientSocket on port 3490). Every new session is held by
// the start-up update gate until the update check has ended. Progress goes to the main window's status
// line and to "startup.log"; failures to the error box. GUI thread.
class LoginForm : public QWidget
{
    Q_OBJECT
public:
    // The application server's port of the direct connection.
    static constexpr int proxyPort = 3490;
    static constexpr int proxyConnectTimeoutMs = 4000;
    static constexpr int statusMessageMs = 2000;
    static constexpr int defaultSshPort = 22;
    static constexpr int settingsToastMs = 5000;
    static constexpr int sliderToastDelayMs = 500;
    // After a reconnect of the maintenance VPN: the toast's time and the pause before the login repeats.
    static constexpr int vpnReconnectedToastMs = 4000;
    static constexpr int vpnRetryDelayMs = 400;
    // The one entry of the protected credential store that holds a saved login password.
    static constexpr char passwordEntry[] = "login-password";

    // Asks the user whether to trust a server key that is not yet recorded; true trusts it.
    using HostKeyPrompt = std::function<bool(QWidget *parent, const QString &host, const QString &keyType,
                                             const QString &fingerprint)>;

    explicit LoginForm(QMainWindow *window);
    ~LoginForm() override;

    // The session credentials that the main window and the update check read.
    QString user() const;
    QString password() const;
    QString server() const;

    LoginMenuBar *menus() const { return m_menus; }

    void loadSettings();

    // Replaces the host-key question (a message box by default).
    void setHostKeyPrompt(HostKeyPrompt prompt) { m_hostKeyPrompt = std::move(prompt); }

    // State of the start-up update gate.
    bool isLoginInProgress() const { return m_loginInProgress; }
    bool isStartupCheckQueued() const { return m_startupCheckQueued; }
    bool isWaitingForSshLaunch() const { return m_waitingForSshLaunch; }
    bool isHoldingWebSocketMessages() const { return m_holdingWebSocketMessages; }
    WebSocketTransport *webSocketTransport() const { return m_webSocketTransport; }

    void queueStartupUpdateCheck(const QString &reason);
    void startUpdateCheck(bool interactive, const QString &reason, const QString &loginManifestSource);

public Q_SLOTS:
    void okPressed();
    void m_c_established();
    void m_c_success();
    void m_c_readyToLaunch(const QString &command);
    void m_c_envset();
    void m_c_executed(const QString &command);
    void connectionfailed(int code, const QString &text);
    void authfailed(int code, const QString &text);
    void commandfailed(int code, const QString &text);
    void error(const QString &text);
    void ws_connected();
    void ws_authenticated();
    void ws_authFailed(const QString &reason);
    void ws_connectionError(const QString &error);
    void ws_messageReceived(const QString &message);
    void onStartupUpdateCheckFinished(bool updateAvailable, const QString &reason);
    void checkForUpdate();
    // Opens another About window (a top-level one without parent).
    void aboutNYX(QWidget *parent = nullptr);
    void showMessage(const QString &text);
    void removeCursor();

    // Options menu.
    void setAutoUpdate();
    void setRememberMenu();
    void removeIni();
    void clearIniFile();
    void setOfficeInstallation();
    void saveOfficeInstallation();
    // "<picture>|<separator>" (the separator part may be missing).
    void setFormat(const QString &format);
    void updateMainMenuChecks();
    void setThemeAutomatic();
    void setThemeLight();
    void setThemeDark();
    void showThemeRestartMessage();
    // Shows or hides the protocol debug window of the main window's listener.
    void debugToggle(bool show);
    // Unchecks "Toggle Debug" (the debug window was closed).
    void debugCheck();
    // Admin tab: "Force Software Rendering", "Repgen" and "Dokgen".
    void changeGraphicSettings();
    void forceOpenWithLibre();

    // Display settings: each pick stores its value; most name the restart or login they need in a toast.
    void saveScaleFactor(int value);
    void saveFieldWidth(int value);
    void saveFontSize(int value);
    void saveButtonSize(int value);
    void saveWindowAnimation(int value);
    void saveZebraRows(bool checked);
    // Shows the text as an information toast 500 ms after the last call: quick picks give one toast.
    void sliderToast(const QString &text);

    // The support tools of the Help menu.
    void collectSupportInformations();
    void showDocumentation();
    void openNyx3();
    void openQuickSupport();
    void sendMessageWidget();

private Q_SLOTS:
    void hostKeyUnknown(const QString &host, const QString &keyType, const QString &fingerprint);

private:
    void buildTabs();
    void applyTabStyle();
    void applyThemeChoice(int theme);
    void storeLogin(const QString &method, int port);
    void startSsh(const QString &server, const QString &user, const QString &password,
                  const QString &application, int port, const QString &portText);
    void startWebSocket(const QString &server, const QString &user, const QString &application, int port);
    void startProxy(const QString &server, const QString &user, const QString &password,
                    const QString &application);
    void endSshAttempt();
    void endAttempt();
    // The splash between a connection and the program's first window.
    void startSplash();
    static void finishSplash();
    void recoverMaintenanceVpn(const QString &serverHost, const QString &errorText);
    void passToMainWindow(const QString &message);
    QString checkedMethod() const;

    QMainWindow *m_window = nullptr;
    QErrorMessage *m_errorBox = nullptr;

    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_application = nullptr;
    QRadioButton *m_ssh = nullptr;
    QRadioButton *m_webSocket = nullptr;
    QRadioButton *m_proxy = nullptr;
    QCheckBox *m_ssl = nullptr;
    QCheckBox *m_savePassword = nullptr;
    QCheckBox *m_debug = nullptr;
    QCheckBox *m_softwareRendering = nullptr;
    QCheckBox *m_repgen = nullptr;
    QCheckBox *m_dokgen = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    LoginMenuBar *m_menus = nullptr;
    QPointer<OfficeChoiceWindow> m_officeWindow;
    QTimer *m_sliderToastTimer = nullptr;
    QString m_sliderToastText;

    bool m_loginInProgress = false;
    bool m_startupCheckQueued = false;
    bool m_waitingForSshLaunch = false;
    bool m_holdingWebSocketMessages = false;
    QStringList m_heldWebSocketMessages;
    QPointer<NSSH> m_pendingSsh;
    QPointer<ClientSocket> m_pendingProxySocket;
    QPointer<WebSocketTransport> m_webSocketTransport;
    HostKeyPrompt m_hostKeyPrompt;
    MakerMessageGate *m_messageGate = nullptr;
};
