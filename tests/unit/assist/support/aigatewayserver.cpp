/*
 * Writes the scenario to a temporary file and runs the recorder on it, so a restart can reuse file
 * and port.
 */
#include "aigatewayserver.h"

#include <QJsonDocument>
#include <QTcpServer>

bool AiGatewayServer::start(const QJsonObject &scenario, quint16 port)
{
    if (!m_scenario.open())
        return false;
    m_scenario.write(QJsonDocument(scenario).toJson());
    // The server opens the file by name, so buffered bytes must be on disk first.
    m_scenario.flush();
    m_requestedPort = port;
    return restart();
}

bool AiGatewayServer::restart()
{
    m_server.stop();
    return m_server.start({QStringLiteral("--scenario"), m_scenario.fileName(), QStringLiteral("--port"),
                           QString::number(m_requestedPort)});
}

QList<HttpRecorder::Request> AiGatewayServer::requests(const QString &prefix) const
{
    QList<HttpRecorder::Request> matching;
    for (const HttpRecorder::Request &request : m_server.requests()) {
        if (request.path.startsWith(prefix))
            matching.append(request);
    }
    return matching;
}

quint16 AiGatewayServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The probe closes when it goes out of scope, which frees the port again.
    return probe.serverPort();
}
