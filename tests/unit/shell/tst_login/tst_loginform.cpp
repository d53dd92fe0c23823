/*
 * Drives a real LoginForm through its named widgets and okPressed(), then judges it by its
 * getters, the stored settings, the lines of startup.log and what loopback servers received.
 * init() gives each test empty settings, an in-memory credential store and no log, and cleanup()
 * checks that no screen handler outlived the test. The connection tests share one pattern: start a
 * server, log in, wait for the update check to begin searching, look at what is held back, then
 * finish the check and see whether the session continues or ends.
 */
#include "tst_loginform.h"

#include "loginstandins.h"

#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "core/platform/credentialstore.h"
#include "core/settings/localsettings.h"
#include "protocol/engine/clientsocket.h"
#include "protocol/seams/screenhandlerlist.h"
#include "protocol/websocket/websockettransport.h"
#include "shell/login/loginform.h"
#include "assist/splash/splashscreen.h"

#include <QCheckBox>
#include <QErrorMessage>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTextEdit>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace {

// Upper limit for waits on sockets and events. The QTRY macros go on as soon as their condition
// holds, so a high value only delays failing tests.
constexpr int waitMs = 15000;
const QString secret = QStringLiteral("s3cr3t-Pw");

// The unchecked cast relies on init() having installed a MemoryCredentialStore; with another kind
// of store in place the behaviour is undefined.
NYX::Platform::MemoryCredentialStore *memoryStore()
{
    return static_cast<NYX::Platform::MemoryCredentialStore *>(NYX::Platform::credentialStore());
}

// Looks the widget up by object name and type. A mismatch in either gives null, which the tests
// dereference unchecked, so renaming a widget in the form crashes them instead of failing a
// comparison.
template<typename Widget>
Widget *child(LoginForm &form, const char *name)
{
    return form.findChild<Widget *>(QString::fromLatin1(name));
}

// A box that was never created and one that is hidden both give an empty string, so waiting for a
// particular text also waits for the box to be visible.
QString errorBoxText(LoginForm &form)
{
    auto *box = form.findChild<QErrorMessage *>();
    auto *text = box ? box->findChild<QTextEdit *>() : nullptr;
    return text && box->isVisible() ? text->toPlainText() : QString();
}

// The lines of startup.log that begin with one of the prefixes, in order.
QStringList logLines(const QStringList &prefixes)
{
    QStringList picked;
    for (const QString &line : startupLogLines()) {
        for (const QString &prefix : prefixes) {
            if (line.startsWith(prefix)) {
                picked << line;
                // A line that matches two prefixes, such as "LOGIN" and "LOGIN proxy", is still
                // listed once.
                break;
            }
        }
    }
    return picked;
}

// The WebSocket method without TLS, to a gateway on the loopback address.
void chooseLoopbackWebSocket(LoginForm &form)
{
    child<QRadioButton>(form, "websocket")->setChecked(true);
    child<QCheckBox>(form, "ssl")->setChecked(false);
    child<QLineEdit>(form, "server")->setText(QStringLiteral("127.0.0.1"));
}

// A WebSocket server without TLS that records each text message it gets. It answers nothing by
// itself: the test sends the gateway's side through client, which holds the latest connection and
// turns null when that socket is deleted.
class GatewayStandIn : public QObject
{
public:
    GatewayStandIn()
        : server(QStringLiteral("gateway"), QWebSocketServer::NonSecureMode)
    {
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            client = server.nextPendingConnection();
            connect(client, &QWebSocket::textMessageReceived, this,
                    [this](const QString &message) { received << message; });
        });
    }
    QWebSocketServer server;
    QPointer<QWebSocket> client;
    QStringList received;
};

// PID 77 is what the tests later look up with controllerForPid(); the ID and PID attributes become
// the arguments of requestScreenHandler().
const QByteArray programEnvelope =
    "<ENVELOPE ID=\"3\" PID=\"77\"><COMMANDS><MESSAGE TEXT=\"hi\"/></COMMANDS></ENVELOPE>\n";

} // namespace

void TestLoginForm::init()
{
    QSettings().clear();
    QFile::remove(QSettings().fileName());
    // The WebSocket tests write their gateway's port here. Left in place, it would replace the 22
    // that firstStartDefaults() and the direct connection's log line expect.
    NYX::removeLocalSetting(QString(), QStringLiteral("sshport"));
    NYX::Platform::setCredentialStore(std::make_unique<NYX::Platform::MemoryCredentialStore>());
    removeStartupLog();
}

void TestLoginForm::cleanup()
{
    // Objects passed to deleteLater() normally wait for an event loop. Their deletion is forced
    // here so that nothing from this test lives on into the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The test's window is a local variable and has already been destroyed, which took its
    // controllers off the list. A count above 0 means that a handler was registered and never
    // removed.
    QCOMPARE(ScreenHandlerList::count(), 0);
}

void TestLoginForm::firstStartDefaults()
{
    MainWindowStandIn window;
    LoginForm form(&window);
    QVERIFY(child<QRadioButton>(form, "ssh")->isChecked());
    QVERIFY(!child<QRadioButton>(form, "proxy")->isChecked());
    QCOMPARE(child<QLineEdit>(form, "application")->text(), QStringLiteral("nyx5"));
    QCOMPARE(child<QLineEdit>(form, "port")->text(), QStringLiteral("22"));
    QVERIFY(child<QCheckBox>(form, "ssl")->isChecked());
    QVERIFY(!child<QCheckBox>(form, "savePassword")->isChecked());
    QVERIFY(form.password().isEmpty());
}

// Each row gives the stored keys, whether the credential store holds a password, and the method,
// SSL state and password the panel must then show. SSL is on unless the websocket method is stored
// together with websocket_ssl=false.
void TestLoginForm::storedLoginFillsPanel_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("withSecret");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("ssl");
    QTest::addColumn<QString>("password");

    QTest::newRow("websocket without SSL") << QVariantMap{{"checked", "websocket"}, {"websocket_ssl", false}}
                                           << false << "websocket" << false << "";
    QTest::newRow("websocket, SSL absent")
        << QVariantMap{{"checked", "websocket"}} << false << "websocket" << true << "";
    QTest::newRow("proxy ignores websocket_ssl")
        << QVariantMap{{"checked", "proxy"}, {"websocket_ssl", false}} << false << "proxy" << true << "";
    QTest::newRow("method is case-sensitive")
        << QVariantMap{{"checked", "SSH"}} << false << "ssh" << true << "";
    QTest::newRow("saved password") << QVariantMap{{"save", "yes"}} << true << "ssh" << true << secret;
    // The secret exists in this row too, so the empty result shows that "save" decides whether it
    // is used, not its mere presence.
    QTest::newRow("password not saved") << QVariantMap{{"save", "no"}} << true << "ssh" << true << "";
}

void TestLoginForm::storedLoginFillsPanel()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, withSecret);
    QFETCH(QString, method);
    QFETCH(bool, ssl);
    QFETCH(QString, password);

    QSettings store;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        store.setValue(it.key(), it.value());
    store.setValue(QStringLiteral("server"), QStringLiteral("erp.example"));
    store.setValue(QStringLiteral("user"), QStringLiteral("anna"));
    store.setValue(QStringLiteral("application_nyx5"), QString()); // empty: the built text stays
    store.sync();
    if (withSecret)
        memoryStore()->writeSecret(QString::fromLatin1(LoginForm::passwordEntry), secret);

    MainWindowStandIn window;
    LoginForm form(&window);
    QVERIFY(child<QRadioButton>(form, method.toLatin1().constData())->isChecked());
    QCOMPARE(child<QCheckBox>(form, "ssl")->isChecked(), ssl);
    QCOMPARE(form.password(), password);
    QCOMPARE(form.server(), QStringLiteral("erp.example"));
    QCOMPARE(form.user(), QStringLiteral("anna"));
    QCOMPARE(child<QLineEdit>(form, "application")->text(), QStringLiteral("nyx5"));
}

void TestLoginForm::legacyPasswordMovesToCredentialStore()
{
    {
        // The inner scope destroys this QSettings before the form is built, so the old-style entry
        // is written out and the form meets it as it would at a program start.
        QSettings store;
        store.setValue(QStringLiteral("password"), secret);
        store.setValue(QStringLiteral("save"), QStringLiteral("yes"));
    }
    MainWindowStandIn window;
    LoginForm form(&window);
    QCOMPARE(form.password(), secret);
    QVERIFY(!QSettings().contains(QStringLiteral("password")));
    // Reading the raw file goes further than asking for the key: it also finds the password if it
    // was written under another name.
    QFile file(QSettings().fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(secret.toUtf8()));
}

void TestLoginForm::loginIsStoredWithoutPassword_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("save password") << true;
    QTest::newRow("do not save") << false;
}

// Logs in over an earlier login that had saved "older". Depending on the check box, the new
// password must replace that entry or the entry must disappear; in both cases the password may
// appear neither in the settings file nor in the log.
void TestLoginForm::loginIsStoredWithoutPassword()
{
    QFETCH(bool, save);
    // An earlier login saved its password.
    memoryStore()->writeSecret(QString::fromLatin1(LoginForm::passwordEntry), QStringLiteral("older"));
    QSettings().setValue(QStringLiteral("save"), QStringLiteral("yes"));
    DirectServerStandIn server; // nothing needs to answer; the login is stored before it connects
    QVERIFY(server.listen());
    ManualUpdateChecks checks;

    // Declared after the server and the update checks, the window and the form are destroyed
    // before them, so the check factory is still installed for as long as the form exists.
    MainWindowStandIn window;
    LoginForm form(&window);
    child<QRadioButton>(form, "proxy")->setChecked(true);
    child<QCheckBox>(form, "savePassword")->setChecked(save);
    child<QLineEdit>(form, "server")->setText(server.host());
    child<QLineEdit>(form, "user")->setText(QStringLiteral("anna"));
    child<QLineEdit>(form, "password")->setText(secret);
    child<QLineEdit>(form, "port")->setText(QStringLiteral("not a number"));
    form.okPressed();

    QSettings store;
    QCOMPARE(store.value(QStringLiteral("save")).toString(),
             save ? QStringLiteral("yes") : QStringLiteral("no"));
    QCOMPARE(store.value(QStringLiteral("checked")).toString(), QStringLiteral("proxy"));
    // The text "not a number" typed above has no numeric value, so it reads back as 0. The direct
    // connection doesn't depend on it, as it uses port 3490.
    QCOMPARE(store.value(QStringLiteral("port")).toInt(), 0);
    QCOMPARE(store.value(QStringLiteral("user")).toString(), QStringLiteral("anna"));
    QVERIFY(!store.contains(QStringLiteral("websocket_ssl")));
    QString kept;
    // readSecret() returns whether an entry exists. Without saving it must return false and leave
    // kept empty, which proves that "older" was removed and not just ignored.
    QCOMPARE(memoryStore()->readSecret(QString::fromLatin1(LoginForm::passwordEntry), &kept), save);
    QCOMPARE(kept, save ? secret : QString());
    QFile file(store.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(secret.toUtf8()));
    // The file is read raw here, not through startupLogLines(), so that lines without a stamp are
    // searched as well. It needs the same flush first, or late lines would escape the search.
    NYX::flushDiagnosticLogs();
    QFile log(NYX::writableTmpDir() + QStringLiteral("/startup.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(!log.readAll().contains(secret.toUtf8()));
}

void TestLoginForm::emptyPasswordIsRejected_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("ssh") << "ssh";
    QTest::newRow("websocket") << "websocket";
    QTest::newRow("proxy") << "proxy";
}

// The password field stays untouched, so okPressed() must stop before it does anything lasting: no
// setting is stored, no login is in progress and no transport is created.
void TestLoginForm::emptyPasswordIsRejected()
{
    QFETCH(QString, method);
    MainWindowStandIn window;
    LoginForm form(&window);
    child<QRadioButton>(form, method.toLatin1().constData())->setChecked(true);
    child<QLineEdit>(form, "server")->setText(QStringLiteral("127.0.0.1"));
    form.okPressed();

    // last() needs a non-empty list, so a missing LOGIN line ends in an assertion or undefined
    // behaviour and not in an ordinary comparison failure.
    QCOMPARE(logLines({QStringLiteral("LOGIN")}).last(),
             QStringLiteral("LOGIN rejected locally: empty password"));
    QVERIFY(!form.isLoginInProgress());
    QVERIFY(QSettings().allKeys().isEmpty());
    QVERIFY(!form.webSocketTransport());
}

// Follows a direct login from OK to the last handshake answer. The socket connects at once, but
// the answers wait for the update check; finish(false) lets them go in the order of the questions:
// user, password, program name.
void TestLoginForm::directConnectionAnswersAfterUpdateCheck()
{
    DirectServerStandIn server;
    QVERIFY(server.listen());
    ManualUpdateChecks checks;
    MainWindowStandIn window;
    LoginForm form(&window);
    child<QRadioButton>(form, "proxy")->setChecked(true);
    child<QLineEdit>(form, "server")->setText(server.host());
    child<QLineEdit>(form, "user")->setText(QStringLiteral("anna"));
    child<QLineEdit>(form, "password")->setText(secret);
    child<QLineEdit>(form, "application")->setText(QStringLiteral("erp-main"));
    form.okPressed();

    // The client can be connected before the server's newConnection has been handled, since that
    // needs the event loop; qWaitFor() runs it until the flag is set.
    QVERIFY(server.connected || QTest::qWaitFor([&] { return server.connected; }, waitMs));
    QTRY_COMPARE_WITH_TIMEOUT(checks.checks.size(), 1, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(checks.checks.at(0)->searching, waitMs);
    QVERIFY(form.isStartupCheckQueued());
    // A second OK while the check runs is ignored.
    form.okPressed();
    QCOMPARE(logLines({QStringLiteral("LOGIN")}).last(),
             QStringLiteral("LOGIN ignored duplicate attempt while already in progress"));
    // The session is held: the server's first question is not answered yet.
    QTest::qWait(100);
    QVERIFY(server.answers.isEmpty());

    checks.checks.at(0)->finish(false);
    QTRY_COMPARE_WITH_TIMEOUT(server.answers.size(), 3, waitMs);
    QCOMPARE(server.answers, (QList<QByteArray>{"anna", secret.toUtf8(), "erp-main"}));
    const QString host = server.host();
    // The whole sequence is compared, so order counts too. The attempt line shows port=22 from the
    // panel, while the start line shows port=3490, the one really used.
    QCOMPARE(
        logLines({QStringLiteral("LOGIN"), QStringLiteral("STARTUP")}),
        (QStringList{
            QStringLiteral("LOGIN attempt user=anna server=%1 port=22 app=erp-main method=proxy").arg(host),
            QStringLiteral("LOGIN proxy start user=anna server=%1 port=3490 app=erp-main").arg(host),
            QStringLiteral("LOGIN proxy connected server=%1").arg(host),
            QStringLiteral("LOGIN queue startup update check reason=proxy_connected user=anna server=%1")
                .arg(host),
            QStringLiteral("STARTUP checkForUpdate user=anna server=%1 interactive=0 reason=proxy_connected")
                .arg(host),
            QStringLiteral("LOGIN ignored duplicate attempt while already in progress"),
            QStringLiteral(
                "LOGIN update check finished reason=proxy_connected updateAvailable=0 waitingForSsh=0"),
            QStringLiteral("LOGIN proxy session continuing after update check")}));
    QVERIFY(!form.isStartupCheckQueued());
    QVERIFY(!form.isLoginInProgress());
}

// Two checks run side by side here: index 0 is the login's own, index 1 comes from
// checkForUpdate(). Only the result of index 0 may decide about the held session, and true closes
// it before a single question is answered.
void TestLoginForm::directConnectionClosedWhenUpdateIsAvailable()
{
    DirectServerStandIn server;
    QVERIFY(server.listen());
    ManualUpdateChecks checks;
    MainWindowStandIn window;
    LoginForm form(&window);
    child<QRadioButton>(form, "proxy")->setChecked(true);
    child<QLineEdit>(form, "server")->setText(server.host());
    child<QLineEdit>(form, "password")->setText(secret);
    form.okPressed();
    // isEmpty() is tested first because at(0) on an empty list asserts; the condition is evaluated
    // repeatedly while the check is still being created.
    QTRY_VERIFY_WITH_TIMEOUT(!checks.checks.isEmpty() && checks.checks.at(0)->searching, waitMs);
    // The menu's own check releases nothing.
    form.checkForUpdate();
    QTRY_VERIFY_WITH_TIMEOUT(checks.checks.size() == 2 && checks.checks.at(1)->searching, waitMs);
    QVERIFY(checks.checks.at(1)->interactive());
    checks.checks.at(1)->finish(false);
    // That something doesn't happen can only be seen by giving it time: if the menu's check
    // released the session, the first answer could arrive in these 50 ms.
    QTest::qWait(50);
    QVERIFY(server.answers.isEmpty());

    checks.checks.at(0)->finish(true);
    QTRY_VERIFY_WITH_TIMEOUT(server.closedByClient, waitMs);
    QVERIFY(server.answers.isEmpty());
    QVERIFY(logLines({QStringLiteral("LOGIN proxy session canceled due to available update")}).size() == 1);
}

void TestLoginForm::unreachableDirectServer()
{
    // A loopback address of its own whose port 3490 nobody listens on.
    QString host;
    {
        // The probe finds an address where port 3490 was free, and closes its server at the end of
        // this scope. Connecting there is then refused.
        DirectServerStandIn probe;
        QVERIFY(probe.listen());
        host = probe.host();
    }

    MainWindowStandIn window;
    LoginForm form(&window);
    child<QRadioButton>(form, "proxy")->setChecked(true);
    child<QLineEdit>(form, "server")->setText(host);
    child<QLineEdit>(form, "password")->setText(secret);
    form.okPressed();

    // No event loop runs between okPressed() and these checks, so the failed connection has to be
    // logged, shown and cleared before okPressed() returns.
    QCOMPARE(logLines({QStringLiteral("LOGIN proxy"), QStringLiteral("LOGIN error")}),
             (QStringList{QStringLiteral("LOGIN proxy start user= server=%1 port=3490 app=nyx5").arg(host),
                          QStringLiteral("LOGIN proxy connect failed server=%1").arg(host),
                          QStringLiteral("LOGIN error=Could not connect to Host")}));
    QCOMPARE(errorBoxText(form), QStringLiteral("Could not connect to Host"));
    QVERIFY(!form.isLoginInProgress());
    QVERIFY(!form.isStartupCheckQueued());
}

// Runs two programs at once, PID 77 through the gateway and PID 99 over plain TCP. The update
// check holds back only the WebSocket one, and afterwards each reply must travel back the way its
// program came.
void TestLoginForm::webSocketLoginAndTraffic()
{
    GatewayStandIn gateway;
    QVERIFY(gateway.server.listen(QHostAddress::LocalHost, 0));
    // The free port picked by the system reaches the form through this local setting, so it's
    // written before the form is built; the start line in the log shows the same number.
    NYX::writeLocalSetting(QString(), QStringLiteral("sshport"),
                           QString::number(gateway.server.serverPort()));
    ManualUpdateChecks checks;
    MainWindowStandIn window;
    LoginForm form(&window);
    chooseLoopbackWebSocket(form);
    child<QLineEdit>(form, "user")->setText(QStringLiteral("anna"));
    child<QLineEdit>(form, "password")->setText(secret);
    form.okPressed();

    // The first message is the JSON login.
    QTRY_COMPARE_WITH_TIMEOUT(gateway.received.size(), 1, waitMs);
    QCOMPARE(
        gateway.received.at(0),
        QStringLiteral("{\"application\":\"nyx5\",\"password\":\"%1\",\"username\":\"anna\"}").arg(secret));

    // A program connected to the listener over TCP at the same time.
    QTcpSocket tcpProgram;
    tcpProgram.connectToHost(QHostAddress::LocalHost, window.listener->serverPort());
    QVERIFY(tcpProgram.waitForConnected(waitMs));
    tcpProgram.write(
        "<ENVELOPE ID=\"9\" PID=\"99\"><COMMANDS><MESSAGE TEXT=\"tcp\"/></COMMANDS></ENVELOPE>\n");

    gateway.client->sendTextMessage(QStringLiteral("{\"type\":\"auth_success\"}"));
    QTRY_VERIFY_WITH_TIMEOUT(!checks.checks.isEmpty() && checks.checks.at(0)->searching, waitMs);
    QVERIFY(!form.isLoginInProgress());
    // Protocol data during the check are held back and then delivered in order.
    gateway.client->sendTextMessage(QString::fromUtf8(programEnvelope));
    gateway.client->sendTextMessage(QStringLiteral(
        "<ENVELOPE ID=\"3\" PID=\"77\"><COMMANDS><MESSAGE TEXT=\"two\"/></COMMANDS></ENVELOPE>"));
    // PID 99 gets its controller while the check is still searching, which shows that the hold
    // doesn't reach the TCP listener.
    QTRY_VERIFY_WITH_TIMEOUT(window.controllerForPid(99), waitMs);
    QTest::qWait(50);
    QVERIFY(window.webSocketMessages.isEmpty());
    checks.checks.at(0)->finish(false);
    QTRY_COMPARE_WITH_TIMEOUT(window.webSocketMessages.size(), 2, waitMs);
    QVERIFY(window.webSocketMessages.at(1).contains(QStringLiteral("two")));
    QTRY_VERIFY_WITH_TIMEOUT(window.controllerForPid(77), waitMs);
    // A signal emitted without a receiver is lost, so both sessions must have connected to their
    // controllers before reply() is called.
    QTRY_VERIFY_WITH_TIMEOUT(window.controllerForPid(77)->isAnswered() && window.controllerForPid(99)->isAnswered(),
                             waitMs);

    // Each reply goes back on the transport of its own session.
    window.controllerForPid(77)->reply(QStringLiteral("<TRIGGERED ID=\"ws\"/>"));
    window.controllerForPid(99)->reply(QStringLiteral("<TRIGGERED ID=\"tcp\"/>"));
    QTRY_COMPARE_WITH_TIMEOUT(gateway.received.size(), 2, waitMs);
    QCOMPARE(gateway.received.at(1), QStringLiteral("<TRIGGERED ID=\"ws\"/>"));
    QTRY_VERIFY_WITH_TIMEOUT(tcpProgram.canReadLine(), waitMs);
    // The TCP reply carries a newline as its end mark, which canReadLine() waits for; the
    // WebSocket reply has none, since each message is already a unit.
    QCOMPARE(tcpProgram.readLine(), QByteArray("<TRIGGERED ID=\"tcp\"/>\n"));
    QTest::qWait(50);
    // Still 2, the JSON login and the reply for PID 77: the TCP reply was not sent to the gateway
    // as well.
    QCOMPARE(gateway.received.size(), 2);

    QCOMPARE(
        logLines({QStringLiteral("LOGIN websocket")}),
        (QStringList{QStringLiteral("LOGIN websocket start user=anna server=127.0.0.1 port=%1 app=nyx5 ssl=0")
                         .arg(gateway.server.serverPort()),
                     QStringLiteral("LOGIN websocket connected server=127.0.0.1 ssl=0"),
                     QStringLiteral("LOGIN websocket authenticated user=anna app=nyx5"),
                     QStringLiteral("LOGIN websocket session continuing after update check")}));

    // A second login replaces the transport.
    QPointer<WebSocketTransport> first = form.webSocketTransport();
    form.okPressed();
    // There is no wait in between, so the old transport must be deleted inside okPressed(). This
    // works only because the first login is no longer in progress; otherwise the call would be
    // ignored as a duplicate.
    QVERIFY(!first);
    QVERIFY(form.webSocketTransport());
}

void TestLoginForm::webSocketFailures_data()
{
    QTest::addColumn<bool>("gatewayListens");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("message");

    // The reason sent in the gateway's JSON error appears in both texts, in the log after
    // "reason=" and in the box after the fixed beginning.
    QTest::newRow("gateway refuses the login")
        << true << "LOGIN websocket auth failed user=anna reason=Invalid credentials"
        << "Authentication failed: Invalid credentials";
    QTest::newRow("no gateway")
        << false << "LOGIN websocket connection error server=127.0.0.1 error=Connection refused by server"
        << "WebSocket connection error: Connection refused by server";
}

void TestLoginForm::webSocketFailures()
{
    QFETCH(bool, gatewayListens);
    QFETCH(QString, log);
    QFETCH(QString, message);

    GatewayStandIn gateway;
    QVERIFY(gateway.server.listen(QHostAddress::LocalHost, 0));
    // The port is read while the server listens, as closing it gives the number up. That leaves
    // the second row a port that was free a moment ago and now refuses connections.
    const quint16 port = gateway.server.serverPort();
    if (!gatewayListens)
        gateway.server.close();
    NYX::writeLocalSetting(QString(), QStringLiteral("sshport"), QString::number(port));
    MainWindowStandIn window;
    LoginForm form(&window);
    chooseLoopbackWebSocket(form);
    child<QLineEdit>(form, "user")->setText(QStringLiteral("anna"));
    child<QLineEdit>(form, "password")->setText(secret);
    form.okPressed();
    QPointer<SplashScreen> splash;
    if (gatewayListens) {
        QTRY_COMPARE_WITH_TIMEOUT(gateway.received.size(), 1, waitMs);
        // Connected: the splash covers the wait for the first window.
        splash = SplashScreen::instance();
        QVERIFY(splash && splash->isVisible());
        gateway.client->sendTextMessage(
            QStringLiteral("{\"type\":\"error\",\"message\":\"Invalid credentials\"}"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(errorBoxText(form), message, waitMs);
    // A failure lets it fade out; without a connection there never was one.
    QVERIFY(!splash || splash->isFadingOut());
    QTRY_VERIFY(!SplashScreen::instance());
    QVERIFY(logLines({QStringLiteral("LOGIN websocket")}).contains(log));
    QVERIFY(!form.isLoginInProgress());
}

// The envelope arrives after auth_success, so it is held for the update check. When the connection
// then breaks, the held text must be discarded: delivering it later would open a program whose
// replies have no way back.
void TestLoginForm::webSocketErrorDuringCheckDropsHeldMessages()
{
    GatewayStandIn gateway;
    QVERIFY(gateway.server.listen(QHostAddress::LocalHost, 0));
    NYX::writeLocalSetting(QString(), QStringLiteral("sshport"),
                           QString::number(gateway.server.serverPort()));
    ManualUpdateChecks checks;
    MainWindowStandIn window;
    LoginForm form(&window);
    chooseLoopbackWebSocket(form);
    child<QLineEdit>(form, "password")->setText(secret);
    form.okPressed();
    QTRY_COMPARE_WITH_TIMEOUT(gateway.received.size(), 1, waitMs);
    gateway.client->sendTextMessage(QStringLiteral("{\"type\":\"auth_success\"}"));
    gateway.client->sendTextMessage(QString::fromUtf8(programEnvelope));
    QTRY_VERIFY_WITH_TIMEOUT(!checks.checks.isEmpty() && checks.checks.at(0)->searching, waitMs);
    QTest::qWait(50);

    // abort() drops the connection without a closing handshake, and closing the server leaves
    // nothing to connect to again.
    gateway.client->abort();
    gateway.server.close();
    QTRY_VERIFY_WITH_TIMEOUT(!form.isHoldingWebSocketMessages(), waitMs);
    // With a live connection this result would deliver the held envelope. Here it must deliver
    // nothing and log no "LOGIN websocket session" line.
    checks.checks.at(0)->finish(false);
    QTest::qWait(50);
    QVERIFY(window.webSocketMessages.isEmpty());
    QVERIFY(logLines({QStringLiteral("LOGIN websocket session")}).isEmpty());
}
