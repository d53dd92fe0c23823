/*
 * Gives the login tests surroundings they can steer and inspect. The main window publishes itself
 * through MainFrameLink, creates a controller for each requested id/pid pair and passes WebSocket
 * text on to its TCP listener. The direct server sends a question once the previous one is
 * answered, update checks wait in a list until a test finishes them, and the log helpers flush
 * before they touch startup.log.
 */
#include "loginstandins.h"

#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "protocol/seams/screenhandlerlist.h"

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>

MainWindowStandIn::MainWindowStandIn()
{
    listener = new ClientTcp(this);
    listener->listen(QHostAddress::LocalHost, 0);
    MainFrameLink::set(this);
}

MainWindowStandIn::~MainWindowStandIn()
{
    MainFrameLink::set(nullptr);
    // Controllers deleted earlier through deleteScreenHandler() are null here. The others leave
    // ScreenHandlerList before they die, so it keeps no dangling pointer.
    for (const QPointer<ControllerStandIn> &controller : std::as_const(controllers)) {
        if (controller) {
            ScreenHandlerList::remove(controller);
            delete controller.data();
        }
    }
}

void MainWindowStandIn::requestScreenHandler(int id, int pid)
{
    requests << QStringLiteral("%1/%2").arg(id).arg(pid);
    auto *controller = new ControllerStandIn(id, pid);
    controllers.append(controller);
    ScreenHandlerList::add(controller, id, pid);
}

ControllerStandIn *MainWindowStandIn::controllerForPid(int pid) const
{
    for (const QPointer<ControllerStandIn> &controller : controllers) {
        if (controller && controller->pid == pid)
            return controller;
    }
    return nullptr;
}

void MainWindowStandIn::processWebSocketMessage(const QString &message)
{
    webSocketMessages << message;
    listener->processWebSocketData(message);
}

void MainWindowStandIn::deleteScreenHandler(int id, int pid)
{
    for (const QPointer<ControllerStandIn> &controller : std::as_const(controllers)) {
        if (controller && controller->id == id && controller->pid == pid) {
            ScreenHandlerList::remove(controller);
            controller->deleteLater();
        }
    }
}

bool DirectServerStandIn::listen()
{
    constexpr int directPort = 3490;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The port is fixed, so only the address can vary. bounded() excludes its upper limit: the
        // last part runs from 2 to 254.
        QRandomGenerator *random = QRandomGenerator::global();
        m_host = QStringLiteral("127.%1.%2.%3")
                     .arg(random->bounded(1, 255))
                     .arg(random->bounded(1, 255))
                     .arg(random->bounded(2, 255));
        if (m_server.listen(QHostAddress(m_host), directPort))
            break;
    }
    if (!m_server.isListening())
        return false;
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        m_client = m_server.nextPendingConnection();
        connected = true;
        connect(m_client, &QTcpSocket::readyRead, this, [this] {
            m_pending += m_client->readAll();
            // TCP may split or join lines: from "anna\ns3" the answer "anna" is recorded and "s3"
            // waits in m_pending for its newline.
            while (m_pending.contains('\n')) {
                const int end = int(m_pending.indexOf('\n'));
                answers << m_pending.left(end);
                m_pending.remove(0, end + 1);
                askNext();
            }
        });
        connect(m_client, &QTcpSocket::disconnected, this, [this] { closedByClient = true; });
        askNext();
    });
    return true;
}

void DirectServerStandIn::askNext()
{
    // The number of answers is also the index of the next question; after the third of 3 answers
    // nothing more is sent.
    if (m_client && answers.size() < questions.size())
        m_client->write(questions.at(answers.size()).toUtf8() + '\n');
}

ManualUpdateChecks::ManualUpdateChecks()
{
    StartupUpdateCheck::setFactory([this](bool interactive) {
        auto *check = new ManualUpdateCheck(interactive);
        checks.append(check);
        return check;
    });
}

ManualUpdateChecks::~ManualUpdateChecks()
{
    // The factory captured this object, so it must be gone before the list it appends to.
    StartupUpdateCheck::setFactory({});
}

QStringList startupLogLines()
{
    NYX::flushDiagnosticLogs();
    QFile file(NYX::writableTmpDir() + QStringLiteral("/startup.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // In "[x] LOGIN start" the "] " is at 2, so the text from 4 on is kept; lines without a
        // stamp are dropped.
        const int stamp = int(line.indexOf("] "));
        if (stamp > 0)
            lines << QString::fromUtf8(line.mid(stamp + 2));
    }
    return lines;
}

void removeStartupLog()
{
    NYX::flushDiagnosticLogs();
    QFile::remove(NYX::writableTmpDir() + QStringLiteral("/startup.log"));
}
