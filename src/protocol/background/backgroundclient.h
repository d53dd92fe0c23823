#pragma once

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;

// The background-request channel: lets parts of the client ask the 4GL application for data outside the
// dialog flow (dashboard and KPI tiles, weather, AI tools, autocomplete). A request leaves as one
// BACKGROUNDREQUEST reply line on the connection of the bound screen controller (through its signal
// fglFormResponse); the answer comes back as BACKGROUNDRESPONSE and is routed to the waiting request.
// One per process, living on the GUI thread; bound at any moment to the controller whose envelope was
// processed last.
class BackgroundClient : public QObject
{
    Q_OBJECT

public:
    static BackgroundClient *instance();

    // Binds the channel to a screen controller (or none). From another thread the call hops to the
    // channel's thread; a controller deleted before the hop runs leaves the binding as it was.
    void setScreenHandler(QObject *screenHandler);
    QObject *screenHandler() const { return m_screenHandler; }

    // Sends one request; an empty id becomes type + "_" + the epoch milliseconds. Without a live
    // controller: errorOccurred(requestId, "Not connected to server").
    void request(const QString &type, const QJsonObject &params, const QString &requestId = QString());

    void stopAllPolling();

    // The request element: BACKGROUNDREQUEST with TYPE, ID and PARAMS (the compact JSON of params), every
    // value escaped as an XML attribute; one line.
    static QString requestElement(const QString &type, const QString &requestId, const QJsonObject &params);

    // Request ids waiting for an answer, in id order (for the channel's own bookkeeping and tests).
    QStringList pendingRequestIds() const { return m_pendingRequests.keys(); }

public slots:
    // Routes one answer. From another thread the texts are copied to the channel's thread first.
    void handleResponse(const QString &type, const QString &status, const QString &data);

signals:
    void responseReceived(const QString &requestId, bool success, const QJsonObject &data);
    void dashboardDataReceived(const QJsonObject &data);
    void weatherDataReceived(const QJsonObject &data);
    void kpiDataReceived(const QString &kpiName, const QJsonObject &data);
    void errorOccurred(const QString &requestId, const QString &errorMessage);
    void sendRequest(const QString &xml);

private slots:
    void onPollTimer();

private:
    struct PollRequest
    {
        QString type;
        QJsonObject params;
    };

    BackgroundClient();
    ~BackgroundClient() override;

    void bindScreenHandler(QObject *screenHandler);
    QString uniqueRequestId(const QString &type) const;
    QString matchPendingRequest(const QString &type, const QJsonObject &data);

    QPointer<QObject> m_screenHandler;
    QMap<QString, QString> m_pendingRequests;
    QMap<QString, QTimer *> m_pollTimers;
    QMap<QString, PollRequest> m_pollRequests;
};
