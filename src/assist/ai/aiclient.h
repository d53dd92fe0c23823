#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

// Runs named tools of the 4GL application ("customer.get", "system.context", ...) as background requests
// of type "ai.dispatch" over the connection of the program they concern, and hands each tool's answer back
// exactly once, picked out of all background responses by its request id.
class AiClient : public QObject
{
    Q_OBJECT

public:
    explicit AiClient(QObject *parent = nullptr);

    // Sends one tool request over the connection of the program's screen controller; requestId (see
    // newAiRequestId) is also the id of the background request. An empty object type or key is left out
    // of the parameters.
    void dispatch(QObject *controller, const QString &tool, const QString &objectType,
                  const QString &objectKey, const QString &firma, const QString &db,
                  const QString &requestId);

    // The parameters of one tool request, as dispatch sends them.
    static QJsonObject requestParams(const QString &tool, const QString &objectType, const QString &objectKey,
                                     const QString &firma, const QString &db, const QString &requestId);

    // The first complete JSON object inside text (words around it are ignored); empty when there is none.
    static QJsonObject firstJsonObject(const QString &text);

    bool isPending(const QString &requestId) const { return m_pending.contains(requestId); }

public Q_SLOTS:
    // Receives every background response of the process.
    void onResponse(const QString &requestId, bool success, const QJsonObject &data);

Q_SIGNALS:
    void answerReady(const QString &requestId, const QJsonObject &envelope);

private:
    QSet<QString> m_pending;
};
