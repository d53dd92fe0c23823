#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;

// The background-request channel: lets parts of the client ask the 4GL application for data outside the
// dialog flow (dashboard and KPI tiles, weather, AI tools, autocomplete). Every request names the screen
// controller of the program it concerns and leaves as one BACKGROUNDREQUEST reply line on that program's
// connection (the controller's slot sendBackgroundRequest); every answer comes back as BACKGROUNDRESPONSE
// with the controller whose connection it came on, and is matched only against that program's pending
// requests. One per process, living on the GUI thread.
class BackgroundClient : public QObject
{
    Q_OBJECT

public:
    static BackgroundClient *instance();

    // Sends one request over the connection of the controller; an empty id becomes type + "_" + the epoch
    // milliseconds. Without a live controller: errorOccurred(requestId, "Not connected to server").
    void request(QObject *controller, const QString &type, const QJsonObject &params,
                 const QString &requestId = QString());

    // Forgets a pending request whose answer nobody waits for any more (a field the user left): an answer
    // for it is then routed as one that matches no request.
    void dropRequest(const QString &requestId);

    void stopAllPolling();

    // The request element: BACKGROUNDREQUEST with TYPE, ID and PARAMS (the compact JSON of params), every
    // value escaped as an XML attribute; one line.
    static QString requestElement(const QString &type, const QString &requestId, const QJsonObject &params);

    // Request ids waiting for an answer, in id order: all of them, or those of one controller.
    QStringList pendingRequestIds() const;
    QStringList pendingRequestIds(const QObject *controller) const;

public slots:
    // Routes one answer that came on the connection of the controller. From another thread the texts are
    // copied to the channel's thread first; the answer of a controller that is gone by then is dropped.
    void handleResponse(QObject *controller, const QString &type, const QString &status, const QString &data);

signals:
    // controller: the screen controller whose connection carried the answer.
    void responseReceived(const QString &requestId, bool success, const QJsonObject &data,
                          QObject *controller);
    void dashboardDataReceived(const QJsonObject &data, QObject *controller);
    void weatherDataReceived(const QJsonObject &data);
    void kpiDataReceived(const QString &kpiName, const QJsonObject &data);
    void errorOccurred(const QString &requestId, const QString &errorMessage);

private slots:
    void onPollTimer();

private:
    struct PendingRequest
    {
        QString type;
        QPointer<QObject> controller;
        quint64 sequence = 0; // higher is newer
    };
    struct PollRequest
    {
        QPointer<QObject> controller;
        QString type;
        QJsonObject params;
    };

    BackgroundClient();
    ~BackgroundClient() override;

    void routeResponse(QObject *controller, const QString &type, const QString &status, const QString &data);
    QString uniqueRequestId(const QString &type) const;
    QString matchPendingRequest(const QObject *controller, const QString &type, const QJsonObject &data);
    void dropRequestsOfEndedPrograms();

    QHash<QString, PendingRequest> m_pendingRequests;
    quint64 m_nextSequence = 0;
    QMap<QString, QTimer *> m_pollTimers;
    QMap<QString, PollRequest> m_pollRequests;
};
