// The maintenance VPN's agent: set-up on a server's request and the keyless reconnect, against a
// stand-in agent program that records its arguments.

#include "core/platform/vpnagent.h"
#include "netbirdstandin.h"
#include "shell/vpn/netbirdinstaller.h"
#include "support/stderrcapture.h"

#include <QApplication>
#include <QTest>

namespace {

const QString connected =
    QStringLiteral("Daemon version: 0.30.1\nManagement: Connected\nSignal: Connected\n");
const QString disconnected = QStringLiteral("Daemon version: 0.30.1\nManagement: Disconnected\n");
const QString needsLogin = QStringLiteral("Daemon status: NeedsLogin\n");
// The tests search command lines, stderr and the client's files for this text. Its apostrophe
// would upset a shell quoting the key, so comparing it with the recorded environment also shows
// that it arrives unaltered.
const QString secretKey = QStringLiteral("k'ey-5EC2E7");

QStringList status()
{
    return {QStringLiteral("status")};
}

// The registration's command line: the setup key goes by the environment (NB_SETUP_KEY) only.
QStringList up(const QString &url)
{
    return {QStringLiteral("up"), QStringLiteral("--management-url"), url};
}

} // namespace

class TestNetBirdInstaller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void setUpAnswers_data();
    void setUpAnswers();
    void confirmedSetUpRegistersOnce();
    void registrationOutcomes_data();
    void registrationOutcomes();
    void reconnect_data();
    void reconnect();
    void reconnectAtMostEveryThirtySeconds();

private:
    // One entry per question asked, as the program, a blank and the host; an empty list means that
    // the user was not bothered.
    QStringList m_questions;
    // Read by the hook at the moment of the question, so a test may still change it after init().
    bool m_confirm = true;
};

void TestNetBirdInstaller::init()
{
    // The installer remembers that it has launched a registration; without the reset a later row
    // expecting "started" would get "skipped".
    NetBirdInstaller::resetForTesting();
    // Shortens the pause between tries, which matters for the row where "up" fails eight times.
    NYX::Platform::VpnAgent::setRetryDelayMs(10);
    m_questions.clear();
    m_confirm = true;
    // The hook stands in for the question to the user: it records what would be shown and answers
    // with m_confirm. It captures this test object, which is why cleanup() replaces it with an
    // empty one.
    NetBirdInstaller::setConfirmation([this](const QString &program, const QString &host) {
        m_questions << program + QLatin1Char(' ') + host;
        return m_confirm;
    });
}

void TestNetBirdInstaller::cleanup()
{
    NetBirdInstaller::setConfirmation({});
    // Settings made by one row must not reach the next: a left-over install command would add a
    // call to the expected list, and a left-over operator network would change which hosts count
    // as VPN.
    NetBirdStandIn::setDeployment(QStringLiteral("vpnAgentInstallCommand"), QString());
    NetBirdStandIn::setDeployment(QStringLiteral("vpnOperatorNetwork"), QString());
}

void TestNetBirdInstaller::setUpAnswers_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("agentStatus");
    QTest::addColumn<QString>("answer");
    // The number of status queries: 1 where the agent had to be asked, 0 where the URL or the key
    // was refused before the agent was run.
    QTest::addColumn<int>("agentCalls");

    const QString url = QStringLiteral("https://vpn.test");
    QTest::newRow("connected") << url << secretKey << connected << "already" << 1;
    QTest::newRow("registered, offline") << url << secretKey << disconnected << "already" << 1;
    // Two blanks count as an empty key, so the key is judged after trimming.
    QTest::newRow("empty key") << url << QStringLiteral("  ") << needsLogin << "error" << 0;
    QTest::newRow("empty url") << QString() << secretKey << needsLogin << "error" << 0;
    QTest::newRow("plain http") << QStringLiteral("http://vpn.test") << secretKey << needsLogin << "error"
                                << 0;
    QTest::newRow("no host") << QStringLiteral("https://") << secretKey << needsLogin << "error" << 0;
}

void TestNetBirdInstaller::setUpAnswers()
{
    QFETCH(QString, url);
    QFETCH(QString, key);
    QFETCH(QString, agentStatus);
    NetBirdStandIn agent;
    agent.setStatus(agentStatus);

    QTEST(NetBirdInstaller::ensureAgent(url, key), "answer");
    QTEST(int(agent.calls().size()), "agentCalls");
    // Whatever the answer, the calls may hold queries only; an "up" here would mean a registration
    // that nobody confirmed.
    for (const QStringList &call : agent.calls())
        QCOMPARE(call, status());
    QVERIFY(m_questions.isEmpty());
}

void TestNetBirdInstaller::confirmedSetUpRegistersOnce()
{
    NetBirdStandIn agent;
    agent.setStatus(needsLogin);
    // Begun before the first call so that anything the installer logs during the registration is
    // in the text searched at the end.
    StderrCapture stderrCapture;

    // The blanks around the URL are deliberate: the question must show just the host, and "up"
    // must get the trimmed URL.
    QCOMPARE(NetBirdInstaller::ensureAgent(QStringLiteral(" https://vpn.test "), secretKey),
             QStringLiteral("started"));
    QCOMPARE(m_questions, QStringList{agent.program() + QStringLiteral(" vpn.test")});
    QCOMPARE(agent.calls(), (QList<QStringList>{status(), up(QStringLiteral("https://vpn.test"))}));

    // Once launched, a process never launches it again, while the agent stays unregistered.
    QCOMPARE(NetBirdInstaller::ensureAgent(QStringLiteral("https://vpn.test"), secretKey),
             QStringLiteral("skipped"));
    // Two calls came from the first set-up, status and "up". The second set-up adds a status query
    // and stops there, without asking the user again.
    QCOMPARE(agent.calls().size(), 3);
    QCOMPARE(agent.calls().last(), status());
    QCOMPARE(m_questions.size(), 1);

    // The agent got the key by its environment; no command line the process table showed holds it.
    QCOMPARE(agent.setupKeys(), (QStringList{QString(), secretKey, QString()}));
    // One command line per call. The check for empty ones keeps the search for the key from
    // passing on a line that could not be read.
    QCOMPARE(agent.commandLines().size(), 3);
    for (const QStringList &commandLine : agent.commandLines()) {
        QVERIFY(!commandLine.isEmpty());
        QVERIFY2(!commandLine.join(QLatin1Char(' ')).contains(secretKey), qPrintable(commandLine.join(' ')));
    }

    // Pushes text still buffered by stdio into the capture before it is read; otherwise a logged
    // key could be missed.
    std::fflush(stderr);
    QVERIFY(!stderrCapture.text().contains(secretKey.toUtf8()));
    QVERIFY(!clientFilesHold(secretKey.toUtf8()));
}

void TestNetBirdInstaller::registrationOutcomes_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("upExitCode");
    QTest::addColumn<bool>("withInstallCommand");
    QTest::addColumn<QString>("answer");
    // Counts the "up" calls: none after a refusal, eight when each one exits with 1, and one when
    // the first succeeds.
    QTest::addColumn<int>("upCalls");

    QTest::newRow("declined") << false << 0 << false << "skipped" << 0;
    QTest::newRow("every try fails") << true << 1 << false << "skipped" << 8;
    QTest::newRow("install command first") << true << 0 << true << "started" << 1;
}

void TestNetBirdInstaller::registrationOutcomes()
{
    QFETCH(bool, confirm);
    QFETCH(int, upExitCode);
    QFETCH(bool, withInstallCommand);
    m_confirm = confirm;
    NetBirdStandIn agent;
    agent.setStatus(needsLogin);
    agent.setExitCode(QStringLiteral("up"), upExitCode);
    // The package command is split into program and arguments, never handed to a shell.
    if (withInstallCommand)
        NetBirdStandIn::setDeployment(
            QStringLiteral("vpnAgentInstallCommand"),
            QStringLiteral("\"%1\" install \"net bird\" ;true").arg(agent.program()));

    QTEST(NetBirdInstaller::ensureAgent(QStringLiteral("https://vpn.test"), secretKey), "answer");
    // Builds the calls in their required order: the status query, the install command if there is
    // one, then the registrations. The third row thus expects status, install with its two further
    // arguments, and a single "up".
    QList<QStringList> expected{status()};
    if (withInstallCommand)
        expected << QStringList{QStringLiteral("install"), QStringLiteral("net bird"),
                                QStringLiteral(";true")};
    QFETCH(int, upCalls);
    for (int i = 0; i < upCalls; ++i)
        expected << up(QStringLiteral("https://vpn.test"));
    QCOMPARE(agent.calls(), expected);
}

void TestNetBirdInstaller::reconnect_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("operatorNetwork");
    QTest::addColumn<QString>("agentStatus");
    QTest::addColumn<QString>("statusAfterUp");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<QStringList>>("agentCalls");

    // Reconnecting passes neither URL nor key, unlike the registration's up(), because the agent
    // is already registered.
    const QStringList upCall{QStringLiteral("up")};
    QTest::newRow("outside the ranges")
        << "192.168.1.10"
        << "" << disconnected << connected << int(NetBirdInstaller::NotVpn) << QList<QStringList>{};
    QTest::newRow("operator network unset")
        << "127.77.0.9"
        << "" << disconnected << connected << int(NetBirdInstaller::NotVpn) << QList<QStringList>{};
    QTest::newRow("connected") << "100.64.3.7"
                               << "" << connected << connected << int(NetBirdInstaller::VpnConnected)
                               << QList<QStringList>{status()};
    // The blanks show that the host is trimmed before it is matched. An agent that needs a login
    // gets no "up", since that could not succeed without a key.
    QTest::newRow("needs login") << " 100.64.3.7 "
                                 << "" << needsLogin << connected << int(NetBirdInstaller::LoginNeeded)
                                 << QList<QStringList>{status()};
    QTest::newRow("offline, host name")
        << "erp.vpn.example"
        << "" << disconnected << connected << int(NetBirdInstaller::Reconnected)
        << QList<QStringList>{status(), upCall, status()};
    // The empty status output stands for an agent that reports nothing; it is handled as offline
    // and leads to an "up".
    QTest::newRow("offline, operator network")
        << "127.77.0.9"
        << "127.77.0.0/24" << QString() << connected << int(NetBirdInstaller::Reconnected)
        << QList<QStringList>{status(), upCall, status()};
}

void TestNetBirdInstaller::reconnect()
{
    QFETCH(QString, host);
    QFETCH(QString, operatorNetwork);
    QFETCH(QString, agentStatus);
    QFETCH(QString, statusAfterUp);
    NetBirdStandIn agent;
    agent.setStatus(agentStatus);
    agent.setStatusAfterUp(statusAfterUp);
    NetBirdStandIn::setDeployment(QStringLiteral("vpnOperatorNetwork"), operatorNetwork);

    QTEST(NetBirdInstaller::reconnectIfOffline(host), "result");
    QTEST(agent.calls(), "agentCalls");
}

void TestNetBirdInstaller::reconnectAtMostEveryThirtySeconds()
{
    NetBirdStandIn agent;
    agent.setStatus(disconnected);
    StderrCapture stderrCapture;

    // The agent stays offline after "up": the poll gives up after ten seconds.
    QCOMPARE(NetBirdInstaller::reconnectIfOffline(QStringLiteral("100.64.3.7")),
             int(NetBirdInstaller::ReconnectFailed));
    // Only the "up" calls are counted, because the number of status queries depends on how often
    // the poll gets round in its ten seconds.
    QCOMPARE(agent.calls().count(QStringList{QStringLiteral("up")}), 1);
    QVERIFY(!stderrCapture.linesContaining("peer still not Connected").isEmpty());

    // A second failure within 30 s: no new attempt.
    const qsizetype callsBefore = agent.calls().size();
    QCOMPARE(NetBirdInstaller::reconnectIfOffline(QStringLiteral("100.64.3.7")),
             int(NetBirdInstaller::ReconnectFailed));
    // mid() keeps just the calls made since callsBefore: one status query and no "up", although
    // the result is again a failure.
    QCOMPARE(agent.calls().mid(callsBefore), QList<QStringList>{status()});
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestNetBirdInstaller test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_netbirdinstaller.moc"
