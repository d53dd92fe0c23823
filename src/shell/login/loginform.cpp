/*
 * Runs the login panel: it takes the credentials, opens a session over SSH, WebSocket or proxy,
 * and holds that session back until an update check has decided. okPressed checks and stores the
 * fields and starts the chosen transport; its success leads to startUpdateCheck, and
 * onStartupUpdateCheckFinished uses the reason string to find the waiting session and release or
 * cancel it. m_loginInProgress and m_startupCheckQueued together keep a second attempt out
 * meanwhile. The password goes to the credential store, the other fields to QSettings. The
 * remaining methods answer menus and sliders, largely by writing settings.
 */
#include "shell/login/loginform.h"

#include "assist/splash/splashscreen.h"
#include "assist/toast/notificationmanager.h"
#include "core/log/diagnosticlog.h"
#include "core/log/functiontrace.h"
#include "core/platform/credentialstore.h"
#include "core/settings/displaysettings.h"
#include "core/settings/graphicmode.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsini.h"
#include "protocol/engine/clientsocket.h"
#include "protocol/engine/clienttcp.h"
#include "protocol/engine/protocolhandler.h"
#include "protocol/seams/userstatistic.h"
#include "protocol/ssh/nssh.h"
#include "protocol/websocket/websockettransport.h"
#include "screen/desktop/officechoicewindow.h"
#include "shell/debug/debugwindow.h"
#include "shell/login/aboutbox.h"
#include "shell/login/keychaincredentialstore.h"
#include "shell/login/shortcutshield.h"
#include "shell/login/startupupdatecheck.h"
#include "shell/menus/displaysettingsmenu.h"
#include "shell/menus/loginmenubar.h"
#include "shell/menus/resetformsquestion.h"
#include "shell/menus/themerestartnotice.h"
#include "shell/support/makermessagegate.h"
#include "shell/support/makermessagewindow.h"
#include "shell/support/olderclientlauncher.h"
#include "shell/support/remotesupporttool.h"
#include "shell/support/supportreport.h"
#include "shell/support/userguidepage.h"
#include "shell/vpn/netbirdinstaller.h"
#include "appearance/styling/buttonkind.h"
#include "appearance/styling/buttonstylesheet.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"
#include "appearance/theme/thememanager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QErrorMessage>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <utility>

namespace {

const char traceClass[] = "LoginForm";
const QString startupLog = QStringLiteral("startup.log");
const QString credentialService = QStringLiteral("NYX5 - Korvel Desktop Client");

constexpr int credentialFieldWidth = 125;
constexpr int tabTopSpacing = 13;
constexpr int buttonMinimumWidth = 120;
constexpr int tracePreviewLength = 100;

// These names are the stored format of the login; renaming one loses the value users have saved
// under it.
const QString keyServer = QStringLiteral("server");
const QString keyUser = QStringLiteral("user");
const QString keyPort = QStringLiteral("port");
const QString keyApplication = QStringLiteral("application_nyx5");
const QString keyChecked = QStringLiteral("checked");
const QString keyWebSocketSsl = QStringLiteral("websocket_ssl");
const QString keySave = QStringLiteral("save");
const QString keyLegacyPassword = QStringLiteral("password");

// Written under "checked" by storeLogin and compared again in loadSettings, so the spelling must
// stay the same on both sides.
const QString methodSsh = QStringLiteral("ssh");
const QString methodWebSocket = QStringLiteral("websocket");
const QString methodProxy = QStringLiteral("proxy");

// These are more than log text: onStartupUpdateCheckFinished chooses the session to release by
// them, so each transport must pass its own. reasonManual matches no session there, so a check
// started from the menu leaves a login alone.
const QString reasonProxy = QStringLiteral("proxy_connected");
const QString reasonWebSocket = QStringLiteral("websocket_authenticated");
const QString reasonSsh = QStringLiteral("ssh_prelaunch");
const QString reasonManual = QStringLiteral("manual");

const QString keyUpdateWithoutAsk = QStringLiteral("updateWithoutAsk");
const QString keyRememberMainMenu = QStringLiteral("rememberMainMenu");
const QString keyStartMenuPosition = QStringLiteral("startMenuPosition");
const QString keyScreenFormat = QStringLiteral("screenFormat");
const QString keySeparator = QStringLiteral("setDBMONEY");
const QString keyTableProgram = QStringLiteral("stdTableProg");
const QString keyDocumentProgram = QStringLiteral("stdDocumentProg");
const QString keyRepgen = QStringLiteral("rpgTemplates");
const QString keyDokgen = QStringLiteral("dgTemplates");
const QString keyScaleFactor = QStringLiteral("Display/scaleFactor");
const QString keyFontSize = QStringLiteral("Display/fontSize");
const QString keyButtonScale = QStringLiteral("Display/buttonScale");
const QString groupNyx = QStringLiteral("NYX");
const QString keyWindowAnimation = QStringLiteral("windowAnimation");
const QString keyZebraRows = QStringLiteral("zebraRows");
// The helpers below treat this text as "key not present", so it can't serve as a real value of a
// setting.
const QString missingSetting = QStringLiteral("-1");
// The off value of the update and menu switches. The template and zebra switches use flag and
// write "0" instead.
const QString settingOff = QStringLiteral("2");

constexpr int softwareRendering = 0;
constexpr double percent = 100.0;
constexpr double fontSizePerButtonScale = 10.0;
constexpr double smallestButtonScale = 0.5;
constexpr double largestButtonScale = 1.5;

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A local setting that counts as 0 while it is missing.
int localChoice(const QString &key)
{
    // Text that is no number also ends as 0, because toInt returns 0 when it fails.
    const QString value = NYX::readLocalSetting(QString(), key);
    return value == missingSetting ? 0 : value.toInt();
}

// A template switch: on while it is missing.
bool templatesOn(const QString &key)
{
    // Only "1" or a missing key means on; "0" and "2" both mean off.
    const QString value = NYX::readLocalSetting(QString(), key);
    return value == missingSetting || value.toInt() == 1;
}

// The protected store; the platform's own one unless another was installed (tests install one in memory).
NYX::Platform::CredentialStore *credentials()
{
    // The store is created on first use, and setCredentialStore takes ownership. The returned
    // pointer is only borrowed, and callers here use it without a null test.
    if (!NYX::Platform::credentialStore())
        NYX::Platform::setCredentialStore(std::make_unique<KeychainCredentialStore>(credentialService));
    return NYX::Platform::credentialStore();
}

void logStartup(const QString &text)
{
    NYX::writeDiagnosticLog(startupLog, text);
}

// Only an explicit Yes trusts the key. No is the default button, so pressing Return without
// reading refuses.
bool askHostKeyTrust(QWidget *parent, const QString &host, const QString &keyType, const QString &fingerprint)
{
    const QString text =
        LoginForm::tr(
            "The server %1 is not known yet.\n\nIts key (%2) has the fingerprint\n%3\n\nConnect only "
            "when this is the fingerprint your administrator gave you. Trust this server and "
            "remember its key?")
            .arg(host, keyType, fingerprint);
    return QMessageBox::question(parent, LoginForm::tr("Unknown server"), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

// The order counts: buildTabs creates the widgets, then the options are set, and loadSettings puts
// the saved login over the defaults. The window may be null; then there is no menu bar, and Cancel
// and Debug do nothing.
LoginForm::LoginForm(QMainWindow *window)
    : QWidget(window)
    , m_window(window)
    , m_hostKeyPrompt(&askHostKeyTrust)
    , m_messageGate(new MakerMessageGate(this))
{
    setObjectName(QStringLiteral("LoginForm"));
    m_errorBox = new QErrorMessage(this);

    if (m_window)
        m_menus = new LoginMenuBar(this, m_window->menuBar());
    buildTabs();

    // The box is set before the connection, and clicked is sent only for user actions, not for
    // setChecked. With toggled, later changes from code would rewrite the setting and show the
    // restart toast.
    m_softwareRendering->setChecked(NYX::readGraphicMode() == softwareRendering);
    connect(m_softwareRendering, &QCheckBox::clicked, this, &LoginForm::changeGraphicSettings);
    m_repgen->setChecked(templatesOn(keyRepgen));
    m_dokgen->setChecked(templatesOn(keyDokgen));
    connect(m_repgen, &QCheckBox::clicked, this, &LoginForm::forceOpenWithLibre);
    connect(m_dokgen, &QCheckBox::clicked, this, &LoginForm::forceOpenWithLibre);

    const int sshPort = NYX::readLocalSetting(QString(), QStringLiteral("sshport")).toInt();
    // Values below 1 fall back to the default port: a missing key or text without a number gives
    // -1 or 0, while "2222" is kept.
    m_port->setText(QString::number(sshPort < 1 ? defaultSshPort : sshPort));

    m_debug->setChecked(NYX::readLocalSetting(QString(), QStringLiteral("debugNYX")).toInt() == 1);
    // The slot is found by its name at run time because m_window is known only as a QMainWindow.
    // Renaming the slot in the main window would not fail at compile time.
    connect(m_debug, &QCheckBox::clicked, this, [this] {
        if (m_window)
            QMetaObject::invokeMethod(m_window, "enableDebugModus", Qt::DirectConnection);
    });

    loadSettings();

    // "Connect" answers in the whole login window (the tab bar has the focus at start); only the port
    // field keeps its keys.
    const QList<QKeySequence> connectKeys{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter),
                                          QKeySequence(Qt::Key_F12)};
    auto *connectAction = new QAction(QStringLiteral("Connect"), this);
    connectAction->setShortcuts(connectKeys);
    connectAction->setShortcutContext(Qt::WindowShortcut);
    connect(connectAction, &QAction::triggered, this, &LoginForm::okPressed);
    for (QWidget *target : {static_cast<QWidget *>(m_user), static_cast<QWidget *>(m_password),
                            static_cast<QWidget *>(m_server), static_cast<QWidget *>(m_application),
                            static_cast<QWidget *>(m_okButton)})
        target->addAction(connectAction);
    addAction(connectAction);
    new ShortcutShield(m_port, connectKeys);

    auto *cancelAction = new QAction(QStringLiteral("Cancel"), this);
    cancelAction->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape counts only while the focus is inside the login panel, so it does not close the
    // client from elsewhere in the main window.
    cancelAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The call is queued, so the button or action finishes its own event handling before the
    // window begins to close and this panel may go away.
    auto quit = [this] {
        if (m_window)
            QMetaObject::invokeMethod(m_window, "closeAction", Qt::QueuedConnection);
    };
    connect(cancelAction, &QAction::triggered, this, quit);
    m_cancelButton->addAction(cancelAction);
    addAction(cancelAction);

    connect(m_okButton, &QPushButton::pressed, this, &LoginForm::okPressed);
    connect(m_cancelButton, &QPushButton::pressed, this, quit);

    applyTabStyle();
}

LoginForm::~LoginForm() = default;

// Creates the widgets with their built-in defaults and reads no settings. The member pointers for
// fields, boxes and buttons are set here, so nothing may use them earlier. Qt's parent chain owns
// them.
void LoginForm::buildTabs()
{
    auto *tabs = new QTabWidget(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(tabs);

    // User tab: the credentials and the two buttons.
    auto *userTab = new QWidget(tabs);
    auto *userLayout = new QVBoxLayout(userTab);
    userLayout->addSpacing(tabTopSpacing);
    m_user = new QLineEdit(userTab);
    m_user->setObjectName(QStringLiteral("user"));
    m_user->setMaximumWidth(credentialFieldWidth);
    m_password = new QLineEdit(userTab);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaximumWidth(credentialFieldWidth);
    userLayout->addWidget(new QLabel(tr("User:"), userTab));
    userLayout->addWidget(m_user);
    userLayout->addWidget(new QLabel(tr("Password:"), userTab));
    userLayout->addWidget(m_password);
    userLayout->addStretch();
    auto *buttons = new QHBoxLayout;
    m_okButton = new QPushButton(tr("O&K"), userTab);
    styleButton(m_okButton, ConfirmButton, QStringLiteral(":pics/svg/ja.svg"), buttonMinimumWidth);
    m_cancelButton = new QPushButton(tr("&Cancel"), userTab);
    styleButton(m_cancelButton, CancelButton, QStringLiteral(":pics/svg/nein.svg"), buttonMinimumWidth);
    buttons->addWidget(m_okButton);
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    userLayout->addLayout(buttons);
    // Focus given to the panel goes to the user field.
    setFocusProxy(m_user);

    // Admin tab: method, server, port, application and the session options.
    auto *adminTab = new QWidget(tabs);
    auto *adminLayout = new QVBoxLayout(adminTab);
    adminLayout->addSpacing(tabTopSpacing);
    auto *methodBox = new QGroupBox(QStringLiteral("Connection Method:"), adminTab);
    auto *methodLayout = new QHBoxLayout(methodBox);
    m_ssh = new QRadioButton(QStringLiteral("SSH"), methodBox);
    m_webSocket = new QRadioButton(QStringLiteral("WebSocket"), methodBox);
    m_ssl = new QCheckBox(QStringLiteral("SSL"), methodBox);
    m_proxy = new QRadioButton(QStringLiteral("Proxy"), methodBox);
    m_ssh->setObjectName(QStringLiteral("ssh"));
    m_webSocket->setObjectName(QStringLiteral("websocket"));
    m_ssl->setObjectName(QStringLiteral("ssl"));
    m_proxy->setObjectName(QStringLiteral("proxy"));
    methodLayout->addWidget(m_ssh);
    methodLayout->addWidget(m_webSocket);
    methodLayout->addWidget(m_ssl);
    methodLayout->addWidget(m_proxy);
    // Radio buttons with the same parent exclude each other, so the second call unchecks Proxy and
    // SSH is the default. loadSettings may replace it.
    m_proxy->setChecked(true);
    m_ssh->setChecked(true);
    m_ssl->setChecked(true);
    adminLayout->addWidget(methodBox);

    m_server = new QLineEdit(adminTab);
    m_server->setObjectName(QStringLiteral("server"));
    m_port = new QLineEdit(adminTab);
    m_port->setObjectName(QStringLiteral("port"));
    m_application = new QLineEdit(QStringLiteral("nyx5"), adminTab);
    m_application->setObjectName(QStringLiteral("application"));
    adminLayout->addWidget(new QLabel(tr("Server:"), adminTab));
    adminLayout->addWidget(m_server);
    adminLayout->addWidget(new QLabel(tr("Port: (Default 22)"), adminTab));
    adminLayout->addWidget(m_port);
    adminLayout->addWidget(new QLabel(tr("Application:"), adminTab));
    adminLayout->addWidget(m_application);

    auto *optionsBox = new QGroupBox(adminTab);
    auto *optionsLayout = new QHBoxLayout(optionsBox);
    m_savePassword = new QCheckBox(QStringLiteral("Save Password"), optionsBox);
    m_debug = new QCheckBox(QStringLiteral("Debug"), optionsBox);
    m_savePassword->setObjectName(QStringLiteral("savePassword"));
    optionsLayout->addWidget(m_savePassword);
    optionsLayout->addWidget(m_debug);
    adminLayout->addWidget(optionsBox);

    auto *renderingBox = new QGroupBox(adminTab);
    auto *renderingLayout = new QHBoxLayout(renderingBox);
    m_softwareRendering = new QCheckBox(tr("Force Software Rendering"), renderingBox);
    m_softwareRendering->setObjectName(QStringLiteral("softwareRendering"));
    m_softwareRendering->setToolTip(tr("Disable hardware acceleration (use if display issues occur)"));
    renderingLayout->addWidget(m_softwareRendering);
    adminLayout->addWidget(renderingBox);

    auto *templatesBox = new QGroupBox(tr("Template Edits only in Libre Office"), adminTab);
    auto *templatesLayout = new QHBoxLayout(templatesBox);
    m_repgen = new QCheckBox(tr("Repgen"), templatesBox);
    m_dokgen = new QCheckBox(tr("Dokgen"), templatesBox);
    m_repgen->setObjectName(QStringLiteral("repgen"));
    m_dokgen->setObjectName(QStringLiteral("dokgen"));
    templatesLayout->addWidget(m_repgen);
    templatesLayout->addWidget(m_dokgen);
    adminLayout->addWidget(templatesBox);
    adminLayout->addStretch();

    tabs->addTab(userTab, tr("&User"));
    tabs->addTab(adminTab, tr("&Admin"));
}

// The colours are written into the style text as fixed names, so a later theme change shows only
// after this runs again. The placeholders are, in order: text, border, inactive background,
// selected text, selected background and hover background.
void LoginForm::applyTabStyle()
{
    const QString inactive = tabBackgroundColor().name();
    const QString active = tabSelectedBackgroundColor().name();
    setStyleSheet(
        QStringLiteral(
            "QTabWidget::pane { border: 0px; top: 4px; } QTabWidget::tab-bar { left: 9px; top:14px; } "
            "QTabBar::tab { color: %1; min-width: 44px; padding: 5.5px 6px 5.5px 6px; border: 1px solid %2; "
            "border-bottom: 1px solid %2; background-color: %3; } QTabBar:tab:first { "
            "border-top-left-radius: "
            "4.2px; border-bottom-left-radius: 4.2px; } QTabBar:tab:last { border-top-right-radius: 4.2px; "
            "border-bottom-right-radius: 4.2px; } QTabBar::tab:selected { color: %4; background-color: %5; } "
            "QTabBar::tab:hover:!selected { background-color: %6; }")
            .arg(tabTextColor().name(), tabBorderColor().name(), inactive, titleBarTextColor().name(), active,
                 tabHoverBackgroundColor().name()));
    qDebug().noquote() << "LoginForm: Dark mode is" << (themeIsDark() ? "ON" : "OFF");
    qDebug().noquote() << "LoginForm: Tab colors - inactive bg:" << inactive << "active bg:" << active;
}

QString LoginForm::user() const
{
    return m_user->text();
}

QString LoginForm::password() const
{
    return m_password->text();
}

QString LoginForm::server() const
{
    return m_server->text();
}

void LoginForm::loadSettings()
{
    NYX::traceFunction(traceClass, "loadSettings", "");
    QSettings store;
    // An earlier version kept the password in the login store: move it into the protected store.
    if (store.contains(keyLegacyPassword)) {
        const QString legacy = store.value(keyLegacyPassword).toString();
        QString errorText;
        // An empty old password counts as moved, so no empty secret is written to the store.
        const bool moved = legacy.isEmpty() || credentials()->writeSecret(passwordEntry, legacy, &errorText);
        // The readable copy goes away even when the credential store refused it; the user then has
        // to type the password again. The sync writes the removal out at once.
        store.remove(keyLegacyPassword);
        store.sync();
        logStartup(moved ? QStringLiteral("LOGIN saved password moved to the credential store")
                         : QStringLiteral("LOGIN saved password dropped, credential store failed: ") +
                               errorText);
    }

    const bool save = store.value(keySave).toString() == QLatin1String("yes");
    m_savePassword->setChecked(save);
    // An unknown or missing method changes nothing, so the SSH default from buildTabs stays.
    const QString method = store.value(keyChecked).toString();
    if (method == methodSsh) {
        m_ssh->setChecked(true);
    } else if (method == methodProxy) {
        m_proxy->setChecked(true);
    } else if (method == methodWebSocket) {
        m_webSocket->setChecked(true);
        // SSL is on unless a WebSocket login has stored it as off.
        m_ssl->setChecked(store.value(keyWebSocketSsl, true).toBool());
    }
    // An empty stored value must not wipe a default: the application field keeps "nyx5" until a
    // name was saved.
    const auto fill = [&store](QLineEdit *field, const QString &key) {
        const QString value = store.value(key).toString();
        if (!value.isEmpty())
            field->setText(value);
    };
    fill(m_server, keyServer);
    fill(m_user, keyUser);
    fill(m_application, keyApplication);
    // The store is read only when the user chose to save, because reading may make the platform
    // ask for an unlock. A failure leaves the field empty and is only logged.
    if (save) {
        QString secret;
        QString errorText;
        if (credentials()->readSecret(passwordEntry, &secret, &errorText))
            m_password->setText(secret);
        else
            logStartup(QStringLiteral("LOGIN saved password not available: ") + errorText);
    }
}

// The buttons exclude each other, so neither SSH nor WebSocket checked means Proxy.
QString LoginForm::checkedMethod() const
{
    if (m_ssh->isChecked())
        return methodSsh;
    if (m_webSocket->isChecked())
        return methodWebSocket;
    return methodProxy;
}

// okPressed calls this before it connects, so the fields are remembered even when the login then
// fails.
void LoginForm::storeLogin(const QString &method, int port)
{
    QSettings store;
    QString errorText;
    if (m_savePassword->isChecked()) {
        // A failed write is logged and does not stop the login; the password in the field is still
        // used for this session.
        if (!credentials()->writeSecret(passwordEntry, m_password->text(), &errorText))
            logStartup(QStringLiteral("LOGIN password not saved: ") + errorText);
        store.setValue(keySave, QStringLiteral("yes"));
    } else {
        // Only a login that saved its password left an entry behind.
        if (store.value(keySave).toString() == QLatin1String("yes") &&
            !credentials()->removeSecret(passwordEntry, &errorText))
            logStartup(QStringLiteral("LOGIN saved password not removed: ") + errorText);
        store.setValue(keySave, QStringLiteral("no"));
    }
    store.setValue(keyServer, m_server->text());
    store.setValue(keyUser, m_user->text());
    store.setValue(keyPort, port);
    store.setValue(keyApplication, m_application->text());
    store.setValue(keyChecked, method);
    // Stored only for WebSocket, so an SSH or proxy login leaves the last SSL choice untouched.
    if (method == methodWebSocket)
        store.setValue(keyWebSocketSsl, m_ssl->isChecked());
    store.sync();
}

void LoginForm::okPressed()
{
    NYX::traceFunction(traceClass, "okPressed", "");
    // Two flags are needed: WebSocket and proxy logins clear m_loginInProgress as soon as they are
    // connected, while their update check is still to come. Until it ends, m_startupCheckQueued
    // keeps a second attempt out.
    if (m_loginInProgress || m_startupCheckQueued) {
        logStartup(QStringLiteral("LOGIN ignored duplicate attempt while already in progress"));
        return;
    }
    if (m_errorBox->isVisible())
        m_errorBox->close();
    // Set before storeLogin, because the keychain store waits in a local event loop. A delayed VPN
    // retry can fire during that wait and would start a second login without this flag.
    m_loginInProgress = true;
    m_startupCheckQueued = false;
    // Leftovers of an earlier attempt are dropped, so its held messages can't be delivered to the
    // new session.
    m_pendingProxySocket = nullptr;
    m_holdingWebSocketMessages = false;
    m_heldWebSocketMessages.clear();
    setCursor(Qt::WaitCursor);

    const QString server = m_server->text();
    const QString user = m_user->text();
    const QString password = m_password->text();
    const QString application = m_application->text();
    const QString portText = m_port->text();
    const int port = portText.toInt(); // 0 when it is no number
    const QString method = checkedMethod();
    logStartup(QStringLiteral("LOGIN attempt user=%1 server=%2 port=%3 app=%4 method=%5")
                   .arg(user, server)
                   .arg(port)
                   .arg(application, method));

    // Checked before storeLogin, so a rejected attempt neither overwrites the saved fields nor the
    // saved password. removeCursor releases the busy flag; without it later attempts would be
    // ignored.
    if (password.isEmpty()) {
        logStartup(QStringLiteral("LOGIN rejected locally: empty password"));
        m_password->setFocus();
        showMessage(tr("Insert a Password!"));
        removeCursor();
        return;
    }

    storeLogin(method, port);

    if (method == methodSsh)
        startSsh(server, user, password, application, port, portText);
    else if (method == methodWebSocket)
        startWebSocket(server, user, application, port);
    else
        startProxy(server, user, password, application);
}

void LoginForm::startSsh(const QString &server, const QString &user, const QString &password,
                         const QString &application, int port, const QString &portText)
{
    logStartup(QStringLiteral("LOGIN ssh start user=%1 server=%2 port=%3 app=%4")
                   .arg(user, server)
                   .arg(port)
                   .arg(application));
    // The session's constructor takes no port, so the setting is written before the session is
    // created. The text is stored as typed, and this panel's constructor replaces unusable values
    // when it reads them back.
    NYX::writeLocalSetting(QString(), QStringLiteral("sshport"), portText);

    auto *session = new NSSH(server, user, password, application, this);
    m_pendingSsh = session;
    // The session is a thread and this panel lives in the GUI thread, so signals sent from the
    // running thread arrive here queued and the slots may touch widgets.
    connect(session, &NSSH::connection_established, this, &LoginForm::m_c_established);
    connect(session, &NSSH::authsuccess, this, &LoginForm::m_c_success);
    connect(session, &NSSH::readyToLaunch, this, &LoginForm::m_c_readyToLaunch);
    connect(session, &NSSH::enviorment_set, this, &LoginForm::m_c_envset);
    connect(session, &NSSH::command_executed, this, &LoginForm::m_c_executed);
    connect(session, &NSSH::connectionfailed, this, &LoginForm::connectionfailed);
    connect(session, &NSSH::authfailed, this, &LoginForm::authfailed);
    connect(session, &NSSH::commandnotfound, this, &LoginForm::commandfailed);
    connect(session, &NSSH::error, this, &LoginForm::error);
    connect(session, &NSSH::hostKeyUnknown, this, &LoginForm::hostKeyUnknown);
    session->start(QThread::NormalPriority);
    // The session deletes itself after its thread has ended. The slots that report an end
    // therefore clear m_pendingSsh, so that it is not used afterwards.
    connect(session, &QThread::finished, session, &QObject::deleteLater);
}

void LoginForm::hostKeyUnknown(const QString &host, const QString &keyType, const QString &fingerprint)
{
    // The answer goes to the session that asked, which need not be the one in m_pendingSsh.
    // Without a session as sender, as in a direct call, there is nobody to answer.
    auto *session = qobject_cast<NSSH *>(sender());
    if (!session)
        return;
    // Without a prompt function the key counts as refused. The constructor installs
    // askHostKeyTrust.
    const bool trusted = m_hostKeyPrompt && m_hostKeyPrompt(this, host, keyType, fingerprint);
    logStartup(QStringLiteral("LOGIN ssh host key %1 server=%2 key=%3 %4")
                   .arg(trusted ? QStringLiteral("trusted") : QStringLiteral("refused"), host, keyType,
                        fingerprint));
    session->answerHostKey(trusted);
}

// The splash window starts only now, when the server has answered, so an unreachable host brings
// up no splash.
void LoginForm::m_c_established()
{
    logStartup(QStringLiteral("LOGIN ssh connected server=%1").arg(m_server->text()));
    showMessage(QStringLiteral("Verbindung hergestellt!"));
    startSplash();
}

void LoginForm::m_c_success()
{
    logStartup(QStringLiteral("LOGIN ssh authenticated user=%1").arg(m_user->text()));
    showMessage(QStringLiteral("Authentifizierung erfolgreich!"));
}

void LoginForm::m_c_envset()
{
    logStartup(QStringLiteral("LOGIN ssh environment set"));
    showMessage(QStringLiteral("Umgebung wurde gesetzt!"));
}

// The session has logged in and now waits before it runs its command. The waiting flag must be set
// before the check starts, since the result handler acts only on a session marked as waiting. SSH
// alone passes on a manifest source, which the session supplies.
void LoginForm::m_c_readyToLaunch(const QString &command)
{
    logStartup(QStringLiteral("LOGIN ssh ready to launch cmd=%1").arg(command));
    if (!m_pendingSsh) {
        logStartup(QStringLiteral("LOGIN ssh readyToLaunch without pending NSSH"));
        return;
    }
    m_waitingForSshLaunch = true;
    startUpdateCheck(false, reasonSsh, m_pendingSsh->manifestSource());
}

// This is the successful end of an SSH login: the pending pointer, the waiting flag and the busy
// flag are cleared together, so a new login can start. The usage record names method, user and
// host.
void LoginForm::m_c_executed(const QString &command)
{
    m_waitingForSshLaunch = false;
    m_pendingSsh = nullptr;
    logStartup(QStringLiteral("LOGIN ssh command executed cmd=%1").arg(command));
    showMessage(QStringLiteral("Script : \"") + command + QStringLiteral("\" wird gestartet!"));
    m_loginInProgress = false;
    setCursor(Qt::ArrowCursor);
    auto *statistic = new UserStatistic;
    statistic->setConnectionType(methodSsh);
    statistic->setUser(m_user->text());
    statistic->setHost(m_server->text());
    statistic->send();
}

void LoginForm::startSplash()
{
    // Lives until it has faded out (a form's first show, a failure, a click or its time limit).
    (new SplashScreen)->start();
}

void LoginForm::finishSplash()
{
    if (SplashScreen *splash = SplashScreen::instance())
        splash->finish();
}

// Forgets the SSH session without stopping it. An update result that arrives later finds nothing
// waiting and leaves the session alone.
void LoginForm::endSshAttempt()
{
    m_waitingForSshLaunch = false;
    m_pendingSsh = nullptr;
}

// Releases the state shared by the three transports: the busy flag, so that okPressed works again,
// and the cursor. SSH failures also need endSshAttempt.
void LoginForm::endAttempt()
{
    m_loginInProgress = false;
    setCursor(Qt::ArrowCursor);
}

// The message is composed here but not necessarily shown: recoverMaintenanceVpn either repeats the
// login or passes the text to error. Only this SSH failure takes that way, since the host itself
// was out of reach.
void LoginForm::connectionfailed(int code, const QString &text)
{
    endSshAttempt();
    logStartup(QStringLiteral("LOGIN ssh connection failed rc=%1 err=%2 server=%3")
                   .arg(code)
                   .arg(text, m_server->text()));
    endAttempt();
    recoverMaintenanceVpn(m_server->text(), QStringLiteral("Verbindung zum Host : ") + text +
                                                QStringLiteral(" fehlgeschlagen. Fehlercode : ") +
                                                QString::number(code));
}

void LoginForm::authfailed(int code, const QString &)
{
    endSshAttempt();
    logStartup(QStringLiteral("LOGIN ssh auth failed rc=%1 user=%2").arg(code).arg(m_user->text()));
    // Code 1 is worded as a wrong user name or password; other codes give the general text. The
    // number is added in both cases.
    const QString reason = code == 1
                               ? QStringLiteral("Die Kombination aus Username und Passwort existiert nicht.")
                               : QStringLiteral("Fehler beim Authentifizieren! Abbruch!");
    error(reason + QStringLiteral(" Fehlercode : ") + QString::number(code));
}

void LoginForm::commandfailed(int, const QString &text)
{
    endSshAttempt();
    logStartup(QStringLiteral("LOGIN ssh command failed err=%1").arg(text));
    error(QStringLiteral("Script : ") + text + QStringLiteral(" nicht gefunden!"));
}

void LoginForm::error(const QString &text)
{
    // This is a slot of the SSH session and also an ordinary call from other methods. The SSH
    // state is cleared only when a session's signal led here; for a failed proxy login the sender
    // is a button or action.
    if (qobject_cast<NSSH *>(sender()))
        endSshAttempt();
    logStartup(QStringLiteral("LOGIN error=%1").arg(text));
    finishSplash();
    m_errorBox->showMessage(text);
    endAttempt();
}

// A server inside the maintenance VPN may be out of reach only because the VPN agent is offline: one
// keyless reconnect, then the login repeats by itself; otherwise the error says what the VPN needs.
void LoginForm::recoverMaintenanceVpn(const QString &serverHost, const QString &errorText)
{
    // Each result ends the attempt: three of the ways go through error, which calls endAttempt,
    // and the reconnect calls it directly.
    switch (NetBirdInstaller::reconnectIfOffline(serverHost)) {
    case NetBirdInstaller::LoginNeeded:
        logStartup(QStringLiteral("LOGIN netbird NeedsLogin -> manual reconnect"));
        error(errorText + tr("\n\nThe maintenance VPN (NetBird) is not logged in. Please reconnect it, then "
                             "try again."));
        return;
    case NetBirdInstaller::Reconnected:
        logStartup(QStringLiteral("LOGIN netbird reconnected -> auto-retry login"));
        // The busy flag must be released before the timer fires, or okPressed would drop the retry
        // as a duplicate. The retry reads the fields again, so it uses what they contain at that
        // moment.
        endAttempt();
        NotificationManager::instance()->showInfo(
            tr("Maintenance VPN (NetBird) reconnected \u2014 signing you in\u2026"), vpnReconnectedToastMs);
        QTimer::singleShot(vpnRetryDelayMs, this, &LoginForm::okPressed);
        return;
    case NetBirdInstaller::ReconnectFailed:
        logStartup(QStringLiteral("LOGIN netbird reconnect failed"));
        error(errorText + tr("\n\nThe maintenance VPN (NetBird) appears offline and could not be reconnected "
                             "automatically. Please reconnect it, then try again."));
        return;
    // For the remaining results the VPN is not to blame, and the plain connection error is shown.
    default:
        error(errorText);
        return;
    }
}

void LoginForm::startWebSocket(const QString &server, const QString &user, const QString &application,
                               int port)
{
    logStartup(QStringLiteral("LOGIN websocket start user=%1 server=%2 port=%3 app=%4 ssl=%5")
                   .arg(user, server)
                   .arg(port)
                   .arg(application, flag(m_ssl->isChecked())));
    // An earlier transport is closed and deleted first, because its late signals would arrive at
    // the same slots as those of the new one.
    if (m_webSocketTransport) {
        m_webSocketTransport->disconnectFromServer();
        delete m_webSocketTransport.data();
    }
    auto *transport = new WebSocketTransport(this);
    m_webSocketTransport = transport;
    connect(transport, &WebSocketTransport::connected, this, &LoginForm::ws_connected);
    connect(transport, &WebSocketTransport::authenticated, this, &LoginForm::ws_authenticated);
    connect(transport, &WebSocketTransport::authenticationFailed, this, &LoginForm::ws_authFailed);
    connect(transport, &WebSocketTransport::connectionError, this, &LoginForm::ws_connectionError);
    connect(transport, &WebSocketTransport::messageReceived, this, &LoginForm::ws_messageReceived);
    transport->connectToServer(server, port, m_ssl->isChecked());
}

// Logging in is a second step after connecting: the credentials are read from the fields only now,
// which is why startWebSocket takes no password.
void LoginForm::ws_connected()
{
    NYX::traceFunction(traceClass, "ws_connected", "WebSocket connected to gateway");
    logStartup(QStringLiteral("LOGIN websocket connected server=%1 ssl=%2")
                   .arg(m_server->text(), flag(m_ssl->isChecked())));
    showMessage(tr("Connected to gateway, authenticating..."));
    startSplash();
    if (m_webSocketTransport)
        m_webSocketTransport->sendLogin(m_user->text(), m_password->text(), m_application->text());
}

void LoginForm::ws_authenticated()
{
    NYX::traceFunction(traceClass, "ws_authenticated", "Gateway authentication successful");
    logStartup(QStringLiteral("LOGIN websocket authenticated user=%1 app=%2")
                   .arg(m_user->text(), m_application->text()));
    showMessage(tr("Authentication successful!"));
    // Holding begins before the check is queued and before the listener gets the transport, so
    // messages that arrive from here on wait for the decision.
    m_holdingWebSocketMessages = true;
    m_heldWebSocketMessages.clear();
    queueStartupUpdateCheck(reasonWebSocket);
    // This clears m_loginInProgress, but the check queued above has set m_startupCheckQueued, so
    // okPressed still refuses a second login.
    endAttempt();
    // The listener is looked up among the main window's children and takes over this transport.
    // Without one, the transport stays with the panel alone.
    if (m_window && m_webSocketTransport) {
        if (auto *listener = m_window->findChild<ClientTcp *>())
            listener->setWebSocketTransport(m_webSocketTransport);
    }
}

// No held messages need clearing: holding starts only after authentication, and okPressed has
// reset it for this attempt.
void LoginForm::ws_authFailed(const QString &reason)
{
    NYX::traceFunction(traceClass, "ws_authFailed", reason);
    logStartup(QStringLiteral("LOGIN websocket auth failed user=%1 reason=%2").arg(m_user->text(), reason));
    finishSplash();
    m_errorBox->showMessage(tr("Authentication failed: %1").arg(reason));
    endAttempt();
}

void LoginForm::ws_connectionError(const QString &error)
{
    NYX::traceFunction(traceClass, "ws_connectionError", error);
    logStartup(
        QStringLiteral("LOGIN websocket connection error server=%1 error=%2").arg(m_server->text(), error));
    // The connection may also break while the update check is running. With holding off, the later
    // result finds no WebSocket session to continue and only clears m_startupCheckQueued.
    m_holdingWebSocketMessages = false;
    m_heldWebSocketMessages.clear();
    finishSplash();
    m_errorBox->showMessage(tr("WebSocket connection error: %1").arg(error));
    endAttempt();
}

// While the check is open, messages are kept in order of arrival; afterwards they go straight on.
// The trace gets only the first characters of each.
void LoginForm::ws_messageReceived(const QString &message)
{
    NYX::traceFunction(traceClass, "ws_messageReceived", message.left(tracePreviewLength));
    if (m_holdingWebSocketMessages) {
        m_heldWebSocketMessages.append(message);
        return;
    }
    passToMainWindow(message);
}

// The direct call handles the message before it returns, which keeps messages in order. The slot
// is found by name, as m_window is only known as a QMainWindow.
void LoginForm::passToMainWindow(const QString &message)
{
    if (m_window)
        QMetaObject::invokeMethod(m_window, "processWebSocketMessage", Qt::DirectConnection,
                                  Q_ARG(QString, message));
}

void LoginForm::startProxy(const QString &server, const QString &user, const QString &password,
                           const QString &application)
{
    auto *session = new ClientSocket(nullptr, user, password, application);
    session->handler()->setStartedByLogin(true);
    // Held before connecting, so the session waits from its first data on until
    // onStartupUpdateCheckFinished resumes or closes it.
    session->hold();
    m_pendingProxySocket = session;
    logStartup(QStringLiteral("LOGIN proxy start user=%1 server=%2 port=%3 app=%4")
                   .arg(user, server)
                   .arg(proxyPort)
                   .arg(application));
    // The proxy uses the fixed proxyPort; the port field of the panel has no effect here.
    session->connectToHost(server, proxyPort, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // This blocks the GUI thread until the connection stands or the time limit passes, so the
    // outcome is handled right here and not in a slot.
    if (session->waitForConnected(proxyConnectTimeoutMs)) {
        logStartup(QStringLiteral("LOGIN proxy connected server=%1").arg(server));
        startSplash();
        // From here m_startupCheckQueued guards against a second login, so the busy flag can be
        // released in the next step.
        queueStartupUpdateCheck(reasonProxy);
        removeCursor();
        return;
    }
    logStartup(QStringLiteral("LOGIN proxy connect failed server=%1").arg(server));
    // Forgotten before it is closed, so nothing can find the ended session through the member.
    m_pendingProxySocket = nullptr;
    session->closeConnection();
    removeCursor();
    recoverMaintenanceVpn(server, tr("Could not connect to Host"));
}

void LoginForm::queueStartupUpdateCheck(const QString &reason)
{
    if (m_startupCheckQueued) {
        logStartup(QStringLiteral("LOGIN update check already queued reason=%1").arg(reason));
        return;
    }
    m_startupCheckQueued = true;
    logStartup(QStringLiteral("LOGIN queue startup update check reason=%1 user=%2 server=%3")
                   .arg(reason, m_user->text(), m_server->text()));
    // The zero timer lets the calling slot finish first: ws_authenticated still has to give the
    // transport to the listener after this call. The reason is captured by value because the
    // caller's string may be gone by then.
    QTimer::singleShot(0, this, [this, reason] { startUpdateCheck(false, reason, QString()); });
}

// Shared by logins and the menu. A login passes false for interactive and its own reason, the menu
// passes true and reasonManual. The result comes back later through checkFinished.
void LoginForm::startUpdateCheck(bool interactive, const QString &reason, const QString &loginManifestSource)
{
    logStartup(QStringLiteral("STARTUP checkForUpdate user=%1 server=%2 interactive=%3 reason=%4")
                   .arg(m_user->text(), m_server->text(), flag(interactive), reason));
    StartupUpdateCheck::runLegacyUpdate();
    StartupUpdateCheck *check = StartupUpdateCheck::create(interactive);
    check->loginManifestSource = loginManifestSource;
    // Each connection carries its own reason, so a check from the menu and one from a login may
    // overlap without being confused. With this panel as context, the lambda is not called after
    // the panel is gone.
    connect(check, &StartupUpdateCheck::checkFinished, this,
            [this, reason](bool updateAvailable) { onStartupUpdateCheckFinished(updateAvailable, reason); });
    // The check came without a parent owner from here, so it is deleted after its result, once
    // control is back in the event loop.
    connect(check, &StartupUpdateCheck::checkFinished, check, &QObject::deleteLater);
    // The search starts from the event loop, after the connections are made and the caller has
    // returned.
    QTimer::singleShot(0, check, [check] { check->searchForUpdate(); });
}

// Decides the fate of the session that waits for this check: an available update cancels it,
// otherwise it goes on. Each branch tests the reason and also that the session is still waiting,
// because a failure in between may have cleared it.
void LoginForm::onStartupUpdateCheckFinished(bool updateAvailable, const QString &reason)
{
    // Only these two reasons go through the queue. A check from the menu that ends meanwhile must
    // not lift the guard of a login still waiting for its own.
    if (reason == reasonProxy || reason == reasonWebSocket)
        m_startupCheckQueued = false;
    logStartup(QStringLiteral("LOGIN update check finished reason=%1 updateAvailable=%2 waitingForSsh=%3")
                   .arg(reason, flag(updateAvailable), flag(m_waitingForSshLaunch)));

    if (reason == reasonProxy && m_pendingProxySocket) {
        // The member is cleared before the session is touched, so a nested call during resume
        // can't handle the same session twice.
        ClientSocket *session = m_pendingProxySocket;
        m_pendingProxySocket = nullptr;
        if (updateAvailable) {
            logStartup(QStringLiteral("LOGIN proxy session canceled due to available update"));
            session->closeConnection();
        } else {
            logStartup(QStringLiteral("LOGIN proxy session continuing after update check"));
            session->resume();
        }
        return;
    }
    if (reason == reasonWebSocket && m_holdingWebSocketMessages) {
        m_holdingWebSocketMessages = false;
        // The list is emptied before delivery, because handling a message can lead back into this
        // panel and fill it anew.
        const QStringList held = std::exchange(m_heldWebSocketMessages, {});
        if (updateAvailable) {
            logStartup(QStringLiteral("LOGIN websocket session canceled due to available update"));
            if (m_webSocketTransport)
                m_webSocketTransport->disconnectFromServer();
            return;
        }
        logStartup(QStringLiteral("LOGIN websocket session continuing after update check"));
        for (const QString &message : held) {
            NYX::traceFunction(traceClass, "ws_messageReceived", message.left(tracePreviewLength));
            // Tested for each message, as handling one may switch holding on again. With A, B and
            // C held, if A does so, B and C go back into the list in their order instead of being
            // delivered.
            if (m_holdingWebSocketMessages)
                m_heldWebSocketMessages.append(message);
            else
                passToMainWindow(message);
        }
        return;
    }
    if (reason == reasonSsh && m_waitingForSshLaunch && m_pendingSsh) {
        // Cleared first, so a second result can't launch or cancel the same session again. After a
        // launch m_pendingSsh stays set until m_c_executed or a failure clears it; after a cancel
        // it is dropped at once.
        m_waitingForSshLaunch = false;
        if (updateAvailable) {
            logStartup(QStringLiteral("LOGIN ssh launch canceled due to available update"));
            m_pendingSsh->cancelLaunch();
            m_pendingSsh = nullptr;
        } else {
            logStartup(QStringLiteral("LOGIN ssh launch continuing after update check"));
            m_pendingSsh->allowLaunch();
        }
    }
}

void LoginForm::aboutNYX(QWidget *parent)
{
    NYX::AboutBox::open(parent);
}

void LoginForm::collectSupportInformations()
{
    SupportReport::collectAndSave(this);
}

void LoginForm::showDocumentation()
{
    UserGuidePage::show(this);
}

void LoginForm::openNyx3()
{
    OlderClientLauncher::start(m_window, this);
}

void LoginForm::openQuickSupport()
{
    RemoteSupportTool::open(this);
}

// The message windows share the panel's one gate, so its state holds across several of them.
void LoginForm::sendMessageWidget()
{
    auto *window = new MakerMessageWindow(m_messageGate);
    window->show();
    window->adjustSize();
}

void LoginForm::checkForUpdate()
{
    startUpdateCheck(true, reasonManual, QString());
}

// The text disappears after statusMessageMs. Without a main window it is dropped.
void LoginForm::showMessage(const QString &text)
{
    if (m_window)
        m_window->statusBar()->showMessage(text, statusMessageMs);
}

// Besides the cursor this also releases the busy flag, so an early return from an attempt has to
// call it.
void LoginForm::removeCursor()
{
    m_loginInProgress = false;
    setCursor(Qt::ArrowCursor);
}

// Off is stored as "2", not as a removed key, so a deliberate off can be told from a choice never
// made.
void LoginForm::setAutoUpdate()
{
    NYX::writeLocalSetting(QString(), keyUpdateWithoutAsk,
                           m_menus->autoUpdate()->isChecked() ? QStringLiteral("1") : settingOff);
}

// Here on is the default and is stored by removing the key; only off leaves an entry, "2".
void LoginForm::setRememberMenu()
{
    if (m_menus->rememberMenu()->isChecked())
        NYX::removeLocalSetting(QString(), keyRememberMainMenu);
    else
        NYX::writeLocalSetting(QString(), keyRememberMainMenu, settingOff);
}

// Only asks. The reset happens in clearIniFile, and only when the question reports confirmed.
void LoginForm::removeIni()
{
    auto *question = new ResetFormsQuestion(this);
    connect(question, &ResetFormsQuestion::confirmed, this, &LoginForm::clearIniFile);
    question->show();
}

void LoginForm::clearIniFile()
{
    const int dropped = NYX::resetSettingsIni();
    std::fprintf(stderr, "LoginForm::clearIniFile: reset %d screen form settings\n", dropped);
    std::fflush(stderr);
}

void LoginForm::setOfficeInstallation()
{
    // The document choice comes first and the table choice second. A choice never stored shows
    // entry 0 in each list.
    auto *window = new OfficeChoiceWindow(localChoice(keyDocumentProgram), localChoice(keyTableProgram),
                                          OfficeChoiceWindow::Look::Themed);
    // Each window stores its own choices, also when several are open.
    connect(window, &OfficeChoiceWindow::applied, this, [this, window] {
        m_officeWindow = window;
        saveOfficeInstallation();
    });
    m_officeWindow = window;
    window->show();
}

// The position in each list is what gets stored, so reordering the entries of the choice window
// would change the meaning of saved settings.
void LoginForm::saveOfficeInstallation()
{
    if (!m_officeWindow)
        return;
    NYX::writeLocalSetting(QString(), keyTableProgram,
                           QString::number(m_officeWindow->tableChooser()->currentIndex()));
    NYX::writeLocalSetting(QString(), keyDocumentProgram,
                           QString::number(m_officeWindow->documentChooser()->currentIndex()));
}

// The text has the form "format|separator": "x|y" stores x as the screen format and y as the
// separator. Without a bar only the format is written, the stored separator stays, and the menu
// gets an empty separator.
void LoginForm::setFormat(const QString &format)
{
    qDebug().noquote() << QStringLiteral("format: ") + format;
    const QStringList parts = format.split(u'|');
    NYX::writeLocalSetting(QString(), keyScreenFormat, parts.first());
    if (parts.size() > 1)
        NYX::writeLocalSetting(QString(), keySeparator, parts.at(1));
    m_menus->setNumberFormatChecks(parts.first(), parts.value(1));
}

void LoginForm::updateMainMenuChecks()
{
    m_menus->setMainMenuStyleChecks(NYX::readLocalSetting(QString(), keyStartMenuPosition));
}

void LoginForm::setThemeAutomatic()
{
    applyThemeChoice(ThemeManager::System);
}

void LoginForm::setThemeLight()
{
    applyThemeChoice(ThemeManager::Light);
}

void LoginForm::setThemeDark()
{
    applyThemeChoice(ThemeManager::Dark);
}

void LoginForm::applyThemeChoice(int theme)
{
    ThemeManager *manager = ThemeManager::instance();
    manager->setTheme(static_cast<ThemeManager::Theme>(theme));
    // The menu ticks follow what the manager reports afterwards, not the value asked for.
    m_menus->setThemeChecks(manager->theme());
    showThemeRestartMessage();
}

void LoginForm::showThemeRestartMessage()
{
    (new ThemeRestartNotice(this))->show();
}

// The debug window is searched for on each call, because it need not exist; then only a log line
// is written.
void LoginForm::debugToggle(bool show)
{
    DebugWindow *window = m_window ? m_window->findChild<DebugWindow *>() : nullptr;
    if (!window) {
        qDebug() << "LoginForm: no debug window to" << (show ? "show" : "hide");
        return;
    }
    window->setVisible(show);
}

void LoginForm::debugCheck()
{
    if (m_menus)
        m_menus->toggleDebug()->setChecked(false);
}

// "0" stands for software rendering, the value the constructor compares with when it sets the box.
void LoginForm::changeGraphicSettings()
{
    NYX::writeGraphicMode(m_softwareRendering->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    NotificationManager::instance()->showInfo(tr("Rendering setting changed. Please restart NYX to apply."),
                                              settingsToastMs);
}

// Both switches are written whichever was clicked. From then on neither key is missing, so the
// default of on no longer applies.
void LoginForm::forceOpenWithLibre()
{
    NYX::writeLocalSetting(QString(), keyRepgen, flag(m_repgen->isChecked()));
    NYX::writeLocalSetting(QString(), keyDokgen, flag(m_dokgen->isChecked()));
}

void LoginForm::saveScaleFactor(int value)
{
    const QString factor = DisplaySettingsMenu::factorText(value);
    NYX::writeDisplaySetting(keyScaleFactor, factor);
    sliderToast(tr("Scale factor changed to %1. Please restart NYX to apply.").arg(factor));
}

// The slider counts in percent and the factor is stored as a fraction: 120 becomes 1.2.
void LoginForm::saveFieldWidth(int value)
{
    NYX::setFieldSizeFactor(value / percent);
    sliderToast(tr("Field width factor set to %1. Please log in again to apply.")
                    .arg(DisplaySettingsMenu::factorText(value)));
}

// Changes the running client as well as the settings, and also resets the button scale, which
// replaces a value set with saveButtonSize.
void LoginForm::saveFontSize(int value)
{
    NYX::writeDisplaySetting(keyFontSize, value);
    // The scale is a tenth of the point size, kept between 0.5 and 1.5: 12 gives 1.2, 4 gives 0.4
    // and is raised to 0.5, 18 gives 1.8 and is cut to 1.5.
    NYX::writeDisplaySetting(keyButtonScale,
                             qBound(smallestButtonScale, value / fontSizePerButtonScale, largestButtonScale));
    QFont font = QApplication::font();
    font.setPointSize(value);
    QApplication::setFont(font);
    setFont(font);
    // Widgets with a font of their own do not follow the panel's, so each descendant gets it
    // directly.
    for (QWidget *widget : findChildren<QWidget *>())
        widget->setFont(font);
    updateGeometry();
    sliderToast(tr("Font size set to %1pt. Please log in again for it to take full effect.").arg(value));
}

// 90 is stored as 0.9. No limits are applied here, unlike in saveFontSize; whichever of the two
// ran last determines the stored scale.
void LoginForm::saveButtonSize(int value)
{
    NYX::writeDisplaySetting(keyButtonScale, value / percent);
    sliderToast(tr("Button size set to %1%. Please log in again to apply.").arg(value));
}

// This setting and the zebra rows are kept in the group "NYX", while the other local settings here
// use an empty group; a reader has to name the same one.
void LoginForm::saveWindowAnimation(int value)
{
    NYX::writeLocalSetting(groupNyx, keyWindowAnimation, QString::number(value));
}

void LoginForm::saveZebraRows(bool checked)
{
    NYX::writeLocalSetting(groupNyx, keyZebraRows, flag(checked));
}

// Collects quick slider changes into one toast. Starting a running timer restarts it, so while the
// values follow each other faster than sliderToastDelayMs nothing appears. The text is read when
// the timer ends: moving over 110, 120 and 130 shows only the message for 130.
void LoginForm::sliderToast(const QString &text)
{
    m_sliderToastText = text;
    // The timer is created on first use and then shared by the sliders, so a message of one still
    // waiting is replaced by that of another.
    if (!m_sliderToastTimer) {
        m_sliderToastTimer = new QTimer(this);
        m_sliderToastTimer->setSingleShot(true);
        connect(m_sliderToastTimer, &QTimer::timeout, this,
                [this] { NotificationManager::instance()->showInfo(m_sliderToastText, settingsToastMs); });
    }
    m_sliderToastTimer->start(sliderToastDelayMs);
}
