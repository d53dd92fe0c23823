// SSH tunnels against a real OpenSSH server: 4GL programs started by the remote shell connect back
// through the reverse forward, each gets its own tunnel and screen controller, and replies reach them in
// the code set of their DB_LOCALE. The session ends once the last program has stopped.
#include "../../servers/sshd/sshdfixture.h"

#include "fakemainframe.h"
#include "fakescreencontroller.h"

#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "protocol/seams/screenhandlerlist.h"
#include "protocol/ssh/helpchatport.h"
#include "protocol/ssh/hilfechatforward.h"
#include "protocol/ssh/nssh.h"
#include "protocol/ssh/sshtunnel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Starts small test programs through real SSH logins and follows their traffic from the reverse
// forward through a tunnel to a fake screen controller and back. One sshd serves all tests, and
// each test uses its own process ids, which name the output files. A program writes the lines it
// receives to such a file, so the tests poll its line count, send a reply through the controller
// and compare the bytes. The later tests cover a shell that ends early and the local port for the
// help chat. Most waits poll, because sessions and programs run beside the test's thread.
constexpr int waitMs = 30000;
// The two non-ASCII letters make the encodings differ: "Grüße" takes seven bytes in UTF-8 and five
// in Latin-1.
const QString replyText = QStringLiteral("<TRIGGERED ID=\"ACCEPT\"><SV>Gr\u00fc\u00dfe</SV></TRIGGERED>");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QByteArray> lines(const QString &path)
{
    // Only finished lines count: "a\nb\n" gives two and "a\nb" gives one. A missing file splits
    // into a single empty piece, so removeLast() has something to remove and the result is no
    // lines.
    QList<QByteArray> all = readFile(path).split('\n');
    all.removeLast(); // the text after the last line end
    return all;
}

} // namespace

class TestSshTunnel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void replyEncoding_data();
    void replyEncoding();
    void programRoundTripAndLogout();
    void twoProgramsGetTwoTunnels();
    void shellEndClosesProgramWindows();
    void helpChatForward();
    void laterForwarderKeepsItsPort();

private:
    // The program writes to "out" followed by its pid, so two programs in one login need different
    // pids.
    QString programCommand(int pid, const QString &locale, int extraLines) const;
    // Returns a session that is already running. The caller waits for its end and deletes it.
    NSSH *startLogin(const QString &command);

    // No blanks in the path: remote command lines name files below it.
    QTemporaryDir m_root{QDir::tempPath() + QStringLiteral("/nyx-ssh-XXXXXX")};
    SshdFixture m_sshd;
    std::unique_ptr<FakeMainFrame> m_mainFrame;
};

void TestSshTunnel::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    QVERIFY(m_root.isValid());
    QString error;
    QVERIFY2(m_sshd.start(m_root.filePath(QStringLiteral("sshd")), {}, &error), qPrintable(error));
    QSettings().setValue(QStringLiteral("port"), m_sshd.port());
    // The server's key is recorded once for all tests, because startLogin() connects nothing that
    // would answer a host-key question.
    const QList<QByteArray> key = readFile(m_sshd.hostKeyPublic()).trimmed().split(' ');
    QVERIFY(key.size() >= 2);
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
    QFile knownHosts(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"));
    QVERIFY(knownHosts.open(QIODevice::WriteOnly));
    knownHosts.write("[127.0.0.1]:" + QByteArray::number(m_sshd.port()) + ' ' + key[0] + ' ' + key[1] + '\n');
    ssh_init();
}

void TestSshTunnel::cleanupTestCase()
{
    m_sshd.stop();
}

void TestSshTunnel::init()
{
    // A controller left over from the test before would keep the next login from logging out, so
    // the list has to be empty here.
    QCOMPARE(ScreenHandlerList::count(), 0);
    m_mainFrame = std::make_unique<FakeMainFrame>();
}

void TestSshTunnel::cleanup()
{
    m_mainFrame.reset();
    // Carries out pending deleteLater() calls at once, since handling events by hand doesn't do
    // so, and the next init() expects a clean list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString TestSshTunnel::programCommand(int pid, const QString &locale, int extraLines) const
{
    // The first arg() fills %1 and %2 together; each later one fills the lowest number left, so
    // their order matters. The pid replaces both places of %3: 301 gives "--pid 301" and
    // ".../out301".
    return QStringLiteral("%1 %2 --pid %3 --locale %4 --extra-lines %5 --out %6/out%3")
        .arg(SshdFixture::remotePython(), m_sshd.remoteProgram())
        .arg(pid)
        .arg(locale)
        .arg(extraLines)
        .arg(m_sshd.remoteDir());
}

NSSH *TestSshTunnel::startLogin(const QString &command)
{
    auto *session =
        new NSSH(QStringLiteral("127.0.0.1"), SshdFixture::user(), SshdFixture::password(), command);
    // Opens the launch gate at once. The session object belongs to the test's thread, so this runs
    // only while the test handles events.
    connect(session, &NSSH::readyToLaunch, session, [session] { session->allowLaunch(); });
    session->start();
    return session;
}

void TestSshTunnel::replyEncoding_data()
{
    QTest::addColumn<QString>("codeSet");
    QTest::addColumn<QByteArray>("wire");

    // The letter ä is C3 A4 in UTF-8 and E4 in Latin-1. The line end is part of the expected
    // bytes, as encodeReply() appends it.
    const QByteArray utf8("\xc3\xa4\n");
    const QByteArray latin1("\xe4\n");
    QTest::newRow("de_DE.UTF8") << "de_DE.UTF8" << utf8;
    QTest::newRow("de_de.utf8") << "de_de.utf8" << utf8;
    QTest::newRow("UTF-8 before the program's locale") << "UTF-8" << utf8;
    // A modifier after the @ doesn't hide the code set before it.
    QTest::newRow("de_DE.UTF8@euro") << "de_DE.UTF8@euro" << utf8;
    QTest::newRow("en_US.57372") << "en_US.57372" << utf8;
    QTest::newRow("de_DE.8859-1") << "de_DE.8859-1" << latin1;
    // The name must match as a whole; merely containing UTF8 falls back to Latin-1.
    QTest::newRow("UTF8 inside another code set") << "de_DE.UTF8X" << latin1;
    QTest::newRow("empty") << "" << latin1;
}

void TestSshTunnel::replyEncoding()
{
    QFETCH(QString, codeSet);
    QFETCH(QByteArray, wire);
    QCOMPARE(SSHTunnel::encodeReply(QStringLiteral("\u00e4"), codeSet), wire);
}

void TestSshTunnel::programRoundTripAndLogout()
{
    const QString out = m_sshd.remoteDir() + QStringLiteral("/out301");
    // Line counts are compared exactly, so lines of an earlier run must not remain.
    QFile::remove(out);
    // With one extra line the program waits for one reply before it stops, which keeps its
    // controller alive for the checks below.
    NSSH *session = startLogin(programCommand(301, QStringLiteral("de_DE.UTF8"), 1));
    QSignalSpy finished(session, &QThread::finished);

    // The program's first envelope asked for a controller and its frontcall came back through the tunnel.
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(301), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(lines(out).size(), 1, waitMs);
    QVERIFY2(lines(out).at(0).startsWith("<TRIGGERED ID=\"-123\""), lines(out).at(0).constData());
    QVERIFY(lines(out).at(0).contains("nyx5"));

    // A reply of the program's controller travels as one line in the program's code set.
    m_mainFrame->controllerForPid(301)->reply(replyText);
    // The count goes from one to two only when the reply has arrived with its line end.
    QTRY_COMPARE_WITH_TIMEOUT(lines(out).size(), 2, waitMs);
    QCOMPARE(lines(out).at(1), replyText.toUtf8());

    // PROGRAMSTOP drops the controller; the end of its connection ends the tunnel and, with no controller
    // left, the login logs out.
    QVERIFY(finished.wait(waitMs) || session->isFinished());
    QCOMPARE(m_mainFrame->requests(), QStringList{QStringLiteral("1/301")});
    QCOMPARE(ScreenHandlerList::count(), 0);
    delete session;
}

void TestSshTunnel::twoProgramsGetTwoTunnels()
{
    const QString outUtf8 = m_sshd.remoteDir() + QStringLiteral("/out401");
    const QString outLatin1 = m_sshd.remoteDir() + QStringLiteral("/out402");
    QFile::remove(outUtf8);
    QFile::remove(outLatin1);
    // Both programs run in the background and "wait" holds the shell open until they have stopped;
    // an earlier end of the shell would close them.
    const QString command = programCommand(401, QStringLiteral("de_DE.UTF8"), 1) + QStringLiteral(" & ") +
                            programCommand(402, QStringLiteral("de_DE.8859-1"), 1) + QStringLiteral("; wait");
    NSSH *session = startLogin(command);
    QSignalSpy finished(session, &QThread::finished);

    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->controllerForPid(401) && m_mainFrame->controllerForPid(402),
                             waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(lines(outUtf8).size(), 1, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(lines(outLatin1).size(), 1, waitMs);
    // Both programs get the same text, so any difference in the files comes from their locales.
    m_mainFrame->controllerForPid(401)->reply(replyText);
    m_mainFrame->controllerForPid(402)->reply(replyText);
    QTRY_COMPARE_WITH_TIMEOUT(lines(outUtf8).size(), 2, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(lines(outLatin1).size(), 2, waitMs);
    QCOMPARE(lines(outUtf8).at(1), replyText.toUtf8());
    QCOMPARE(lines(outLatin1).at(1), replyText.toLatin1());

    QVERIFY(finished.wait(waitMs) || session->isFinished());
    QStringList requests = m_mainFrame->requests();
    // The programs start side by side and may ask for their controllers in either order.
    requests.sort();
    QCOMPARE(requests, (QStringList{QStringLiteral("1/401"), QStringLiteral("1/402")}));
    delete session;
}

void TestSshTunnel::shellEndClosesProgramWindows()
{
    const QString out = m_sshd.remoteDir() + QStringLiteral("/out901");
    QFile::remove(out);
    // The application command ends while its program still waits for a reply.
    const QString command =
        programCommand(901, QStringLiteral("de_DE.UTF8"), 1) + QStringLiteral(" & sleep 1; exit");
    NSSH *session = startLogin(command);
    QSignalSpy finished(session, &QThread::finished);
    QTRY_COMPARE_WITH_TIMEOUT(lines(out).size(), 1, waitMs);
    QVERIFY(m_mainFrame->controllerForPid(901));

    QVERIFY(finished.wait(waitMs) || session->isFinished());
    // The removal may reach the main window after the thread has finished, hence the polling.
    QTRY_VERIFY_WITH_TIMEOUT(m_mainFrame->deletions().contains(QStringLiteral("1/901")), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ScreenHandlerList::count(), 0, waitMs);
    delete session;
}

void TestSshTunnel::helpChatForward()
{
    const QString startupLog = NYX::writableTmpDir() + QStringLiteral("/startup.log");
    // Flushed before the file is removed, so that lines still pending from earlier tests don't
    // land in the new log and spoil the count.
    NYX::flushDiagnosticLogs();
    QFile::remove(startupLog);
    const QString out = m_sshd.remoteDir() + QStringLiteral("/out801");
    QFile::remove(out);
    NSSH *session = startLogin(programCommand(801, QStringLiteral("de_DE.UTF8"), 1));
    QSignalSpy finished(session, &QThread::finished);
    QTRY_COMPARE_WITH_TIMEOUT(lines(out).size(), 1, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(HelpChatPort::instance()->port() > 0, waitMs);
    // Kept in a variable for the connections below.
    const quint16 localPort = quint16(HelpChatPort::instance()->port());

    // Without the service on the server every connection is closed; the refusal is logged once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Connecting succeeds even without the service, since the forwarder itself listens on the
        // local port. The closing afterwards is the sign of refusal.
        QTcpSocket refused;
        refused.connectToHost(QHostAddress::LocalHost, localPort);
        QVERIFY(refused.waitForConnected(waitMs));
        QTRY_COMPARE_WITH_TIMEOUT(refused.state(), QAbstractSocket::UnconnectedState, waitMs);
    }
    const QByteArray refusal = "LOGIN ssh help chat: channel to 127.0.0.1:8771 refused: ";
    // Two refused attempts, one log line.
    QCOMPARE(readFile(startupLog).count(refusal), 1);

    // With the service listening, bytes travel both ways.
    QTcpServer service;
    // The sshd runs on this machine, so a listener on its loopback address plays the service on
    // the server. It starts only after the refusals were checked.
    QVERIFY2(service.listen(QHostAddress::LocalHost, HilfeChatForward::helpChatServerPort),
             "the help-chat port is taken on this machine");
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, localPort);
    QVERIFY(client.waitForConnected(waitMs));
    client.write("GET /hilfe/status\n");
    QTRY_VERIFY_WITH_TIMEOUT(service.hasPendingConnections(), waitMs);
    QTcpSocket *served = service.nextPendingConnection();
    QByteArray request;
    // The macro evaluates this expression again on each poll, so the request is put together from
    // however many pieces arrive.
    QTRY_COMPARE_WITH_TIMEOUT(request += served->readAll(), QByteArray("GET /hilfe/status\n"), waitMs);
    // A large answer may come back in several parts, which the loop below collects up to the full
    // 40000 bytes.
    served->write(QByteArray(40000, 'x'));
    QByteArray answer;
    QTRY_COMPARE_WITH_TIMEOUT((answer += client.readAll()).size(), 40000, waitMs);
    QCOMPARE(answer, QByteArray(40000, 'x'));

    // The program ends, the login logs out and the forwarder withdraws its port.
    m_mainFrame->controllerForPid(801)->reply(replyText);
    QVERIFY(finished.wait(waitMs) || session->isFinished());
    delete session;
    QTRY_COMPARE_WITH_TIMEOUT(HelpChatPort::instance()->port(), 0, waitMs);
}

void TestSshTunnel::laterForwarderKeepsItsPort()
{
    HelpChatPort *port = HelpChatPort::instance();
    // The first value is the new port and the second the one being withdrawn. After 41001 and
    // 41002, withdrawing 41001 leaves 41002 in place because it is no longer the current port;
    // only withdrawing 41002 gives 0.
    HelpChatPort::publish(41001, 0);
    HelpChatPort::publish(41002, 0); // a second login's forwarder
    HelpChatPort::publish(0, 41001); // the first one withdraws
    QTRY_COMPARE(port->port(), 41002);
    HelpChatPort::publish(0, 41002);
    QTRY_COMPARE(port->port(), 0);
}

QTEST_GUILESS_MAIN(TestSshTunnel)
#include "tst_sshtunnel.moc"
