#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Talks to the local AI gateway: free questions (/ai/ask, answered as an event stream of progress
// messages and one "done" event) and briefings (/ai/briefing, one JSON object). Every request gets a
// number, returned by the call and carried by all its signals, so the caller can drop the reports of a
// request it has replaced by a newer one.
class AiGatewayClient : public QObject
{
    Q_OBJECT

public:
    // A request that moves no byte for this long is abandoned and reported as unreachable gateway.
    static constexpr int defaultInactivityLimitMs = 120000;

    explicit AiGatewayClient(QObject *parent = nullptr);

    // Sends a question; returns its request number.
    int ask(const QJsonObject &context, const QString &question);
    // Sends a briefing request with the tool answers collected for it; returns its request number.
    int requestBriefing(const QJsonObject &context, const QJsonArray &evidence);
    // The shared POST of one JSON object answered by one JSON object whose member resultKey is the result.
    int postJson(const QString &path, const QJsonObject &body, const QString &resultKey);

    // The gateway's base address: "AI/gatewayUrl" of the native settings store, else the default.
    static QString gatewayUrl();
    static QString defaultGatewayUrl();

    int inactivityLimit() const { return m_inactivityLimitMs; }
    void setInactivityLimit(int milliseconds) { m_inactivityLimitMs = milliseconds; }

Q_SIGNALS:
    // A briefing, or the answer object of a question.
    void briefingReady(int request, const QJsonObject &briefing);
    void briefingError(int request, const QString &message);
    void progress(int request, const QString &message);

private:
    QNetworkReply *post(const QString &path, const QByteArray &body, bool eventStream);
    int nextRequest() { return ++m_lastRequest; }

    QNetworkAccessManager *m_network;
    int m_inactivityLimitMs = defaultInactivityLimitMs;
    int m_lastRequest = 0;
};
