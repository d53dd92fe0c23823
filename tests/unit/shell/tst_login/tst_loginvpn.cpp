#include "tst_loginvpn.h"

#include "loginstandins.h"
#include "netbirdstandin.h"

#include "assist/toast/notificationmanager.h"
#include "assist/toast/toastwidget.h"
#include "core/platform/credentialstore.h"
#include "shell/login/loginform.h"
#include "shell/vpn/netbirdinstaller.h"

#include <QElapsedTimer>
#include <QErrorMessage>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>
#include <QTextEdit>

namespace {

constexpr int waitMs = 30000;
// The two status texts differ only in the Management line, so that line alone decides between
// offline and online here.
const QString disconnected = QStringLiteral("Daemon version: 0.30.1\nManagement: Disconnected\n");
const QString connected = QStringLiteral("Daemon version: 0.30.1\nManagement: Connected\n");
const QString plainError = QStringLiteral("Could not connect to Host");
// Follows the plain error in the same box; the blank line in front separates the two in the source
// text.
const QString offlineHint =
    QStringLiteral("\n\nThe maintenance VPN (NetBird) appears offline and could not be "
                   "reconnected automatically. Please reconnect it, then try again.");

QString errorBoxText(LoginForm &form)
{
    auto *box = form.findChild<QErrorMessage *>();
    auto *text = box ? box->findChild<QTextEdit *>() : nullptr;
    return text && box->isVisible() ? text->toPlainText() : QString();
}

// A direct-connection login as the user starts it.
void logIn(LoginForm &form, const QString &server)
{
    // Selects the direct connection, so no SSH session is involved.
    form.findChild<QRadioButton *>(QStringLiteral("proxy"))->setChecked(true);
    form.findChild<QLineEdit *>(QStringLiteral("server"))->setText(server);
    form.findChild<QLineEdit *>(QStringLiteral("user"))->setText(QStringLiteral("anna"));
    form.findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("pw-1"));
    form.okPressed();
}

QStringList linesStartingWith(const QString &prefix)
{
    QStringList picked;
    for (const QString &line : startupLogLines()) {
        if (line.startsWith(prefix))
            picked << line;
    }
    return picked;
}

// Collects the non-empty labels of all current toasts, so a test can look for a text without
// knowing which toast or label holds it.
QStringList toastTexts()
{
    QStringList texts;
    for (ToastWidget *toast : NotificationManager::instance()->toasts()) {
        for (QLabel *label : toast->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
    }
    return texts;
}

// The first exchange the direct-connection server recorded.
QJsonObject firstRecord(const QString &path)
{
    // Reads the first line only. A missing file or a line that is not yet complete JSON gives an
    // empty object, so the call can be repeated until the record is there.
    QFile record(path);
    return record.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(record.readLine()).object()
                                            : QJsonObject();
}

QString operatorHost()
{
    return QStringLiteral("127.77.0.%1").arg(QRandomGenerator::global()->bounded(2, 255));
}

} // namespace

void TestLoginVpn::init()
{
    QSettings().clear();
    NYX::Platform::setCredentialStore(std::make_unique<NYX::Platform::MemoryCredentialStore>());
    // The limit on reconnects outlives a single form, as the second login below shows, so it must
    // not carry over from an earlier test.
    NetBirdInstaller::resetForTesting();
    removeStartupLog();
}

void TestLoginVpn::cleanup()
{
    QSettings().clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestLoginVpn::reconnectRepeatsTheLogin()
{
    const QString host = operatorHost();
    const QString out = QString::fromLocal8Bit(qgetenv("NYX_TEST_ROOT")) + QStringLiteral("/direct.jsonl");
    NetBirdStandIn agent;
    // Offline at first, online after "up", and the server listens only from then on: the first
    // attempt has to fail and the repeated one can succeed.
    agent.setStatus(disconnected);
    agent.setStatusAfterUp(connected);
    agent.serveAfterUp(host, out);
    NetBirdStandIn::setDeployment(QStringLiteral("vpnOperatorNetwork"), QStringLiteral("127.77.0.0/24"));
    ManualUpdateChecks checks;
    MainWindowStandIn window;
    LoginForm form(&window);
    QElapsedTimer sinceLogin;
    // Started before the login, so the time measured below includes the whole delay before the
    // repeat.
    sinceLogin.start();
    logIn(form, host);

    // Checked without waiting, so the failed attempt and the reconnect must both be over when
    // logIn returns.
    QCOMPARE(linesStartingWith(QStringLiteral("LOGIN netbird")),
             QStringList{QStringLiteral("LOGIN netbird reconnected -> auto-retry login")});
    QCOMPARE(agent.calls().count(QStringList{QStringLiteral("up")}), 1);
    QVERIFY(toastTexts().contains(
        QStringLiteral("Maintenance VPN (NetBird) reconnected \u2014 signing you in\u2026")));
    QVERIFY(errorBoxText(form).isEmpty());
    // The login repeats by itself, not before 400 ms, and reaches the server the reconnect made reachable.
    QCOMPARE(linesStartingWith(QStringLiteral("LOGIN attempt")).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(QStringLiteral("LOGIN attempt")).size(), 2, waitMs);
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(sinceLogin.elapsed() >= 400 * 19 / 20, qPrintable(QString::number(sinceLogin.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(QStringLiteral("LOGIN proxy connected")),
                              QStringList{QStringLiteral("LOGIN proxy connected server=%1").arg(host)},
                              waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(checks.checks.size(), 1, waitMs);
    // Reports that there is no update, after which the login goes on and answers the server's
    // first question.
    checks.checks.at(0)->finish(false);
    QJsonObject first;
    // Each poll reads the file again and keeps the result in first, so the values compared below
    // come from the record that passed.
    QTRY_VERIFY_WITH_TIMEOUT((first = firstRecord(out)).contains(QStringLiteral("answer")), waitMs);
    QCOMPARE(first.value(QStringLiteral("question")).toString(), QStringLiteral("USER?"));
    QCOMPARE(first.value(QStringLiteral("answer")).toString(), QStringLiteral("anna"));

    // Another failed login within 30 s: the offline hint, and no new attempt.
    agent.setStatus(disconnected);
    // A second window and form show that the 30 s limit holds across forms.
    MainWindowStandIn otherWindow;
    LoginForm other(&otherWindow);
    QString unreachable = operatorHost();
    // The draw can hit the address that is being served, where the login would succeed; it is
    // repeated until the two differ.
    while (unreachable == host)
        unreachable = operatorHost();
    logIn(other, unreachable);
    // The box shows the text as one paragraph.
    QCOMPARE(errorBoxText(other), (plainError + offlineHint).simplified());
    // The log still holds the line of the successful reconnect, so only the last one belongs to
    // this login.
    QCOMPARE(linesStartingWith(QStringLiteral("LOGIN netbird")).last(),
             QStringLiteral("LOGIN netbird reconnect failed"));
    // Still the one call from the first login: the failure is reported without asking the agent to
    // come up again.
    QCOMPARE(agent.calls().count(QStringList{QStringLiteral("up")}), 1);
}
