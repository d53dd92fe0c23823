#pragma once

#include "support/httprecorder.h"

#include <QJsonObject>
#include <QStringList>
#include <QTemporaryFile>

// The loopback stand-in of the AI gateway and the help-chat service (tests/servers/ai_gateway.py), run
// with a scenario of scripted answers; every request is recorded.
class AiGatewayServer
{
public:
    // Starts the server; port 0 takes a free one. False (see errorString) when it did not come up.
    bool start(const QJsonObject &scenario = {}, quint16 port = 0);
    // Starts it again with the scenario and port of the last start.
    bool restart();

    // A loopback port that nobody listens on.
    static quint16 closedPort();

    quint16 port() const { return m_server.port(); }
    QString errorString() const { return m_server.errorString(); }
    QList<HttpRecorder::Request> requests() const { return m_server.requests(); }
    // The requests recorded so far whose path begins with prefix.
    QList<HttpRecorder::Request> requests(const QString &prefix) const;

private:
    QTemporaryFile m_scenario;
    quint16 m_requestedPort = 0;
    HttpRecorder m_server{QStringLiteral("ai_gateway.py")};
};
