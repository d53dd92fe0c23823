#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The client of the help-chat service that the SSH login forwards to a loopback port. An instance sends
// questions (answered as an event stream) and ratings; the port, the service status and the addresses
// are process-wide and static. GUI thread only.
class HilfeChatClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int askInactivityLimitMs = 120000;
    static constexpr int statusInactivityLimitMs = 5000;
    static constexpr int rateInactivityLimitMs = 10000;
    static constexpr int statusRetryIntervalMs = 60000;

    explicit HilfeChatClient(QObject *parent = nullptr);

    // Sends a question with the help context and the conversation so far; its progress and its end are
    // reported with token. A question still running keeps running and reports with its own token.
    void ask(const QJsonObject &kontext, const QJsonArray &verlauf, const QString &frage, int token);
    // Cancels the current question; nothing is reported for it.
    void abort();
    // Sends a rating of an answer; nothing is reported back.
    void rate(const QString &answerId, bool thumbsUp, const QString &comment);

    void setInactivityLimit(int milliseconds) { m_askInactivityLimitMs = milliseconds; }

    // The address of a help page of the service; the anchor becomes the fragment.
    static QUrl pageUrl(const QString &language, int pageNumber, const QString &anchor);
    // The service's base address, "http://127.0.0.1:<port>" without a trailing slash; empty while no
    // forward is open.
    static QString baseUrl();
    static QString baseUrlForPort(int port);

    static quint16 port();
    // Takes a new forward port (0: none) and probes the service.
    static void setPort(quint16 port);
    // The service answered and is switched on.
    static bool isActive();
    // Probes the service unless it answered already or was probed less than a minute ago; runs action
    // once a probe finds it active. A later call while a probe runs replaces the action.
    static void checkStatus(std::function<void()> action = {});

Q_SIGNALS:
    void progress(int token, const QString &message);
    void answerReady(int token, const QJsonObject &done);
    void answerError(int token, const QString &message);

private:
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_current;
    int m_askInactivityLimitMs = askInactivityLimitMs;
};
