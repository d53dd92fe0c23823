#include "protocol/background/backgroundclient.h"

#include "core/log/traceswitches.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

constexpr int responseTraceLength = 200;
constexpr char notConnectedMessage[] = "Not connected to server";
constexpr char autocompleteType[] = "autocomplete";
constexpr char requestIdProperty[] = "requestId";

} // namespace

BackgroundClient *BackgroundClient::instance()
{
    static BackgroundClient *const client = [] {
        auto *created = new BackgroundClient;
        QCoreApplication *application = QCoreApplication::instance();
        if (application && created->thread() != application->thread()) {
            created->moveToThread(application->thread());
        }
        return created;
    }();
    return client;
}

BackgroundClient::BackgroundClient()
    : QObject(nullptr)
{
}

BackgroundClient::~BackgroundClient()
{
    stopAllPolling();
}

void BackgroundClient::setScreenHandler(QObject *screenHandler)
{
    if (QThread::currentThread() != thread()) {
        const QPointer<QObject> guard(screenHandler);
        const bool given = screenHandler != nullptr;
        QMetaObject::invokeMethod(
            this,
            [this, guard, given]() {
                if (given && !guard) {
                    return;
                }
                bindScreenHandler(guard.data());
            },
            Qt::QueuedConnection);
        return;
    }
    bindScreenHandler(screenHandler);
}

void BackgroundClient::bindScreenHandler(QObject *screenHandler)
{
    if (m_screenHandler.data() == screenHandler) {
        return;
    }
    if (m_screenHandler) {
        disconnect(this, SIGNAL(sendRequest(QString)), m_screenHandler.data(),
                   SIGNAL(fglFormResponse(QString)));
    }
    m_screenHandler = screenHandler;
    if (!screenHandler) {
        return;
    }
    if (!connect(this, SIGNAL(sendRequest(QString)), screenHandler, SIGNAL(fglFormResponse(QString)),
                 Qt::QueuedConnection)) {
        // Requests must fail visibly rather than vanish.
        qWarning("BackgroundClient: the screen controller has no signal fglFormResponse(QString)");
        m_screenHandler = nullptr;
        return;
    }
    fprintf(stderr, "DEBUG BackgroundClient::setScreenHandler - Connected to ScreenHandler %p\n",
            static_cast<void *>(screenHandler));
    qDebug("BackgroundClient: Connected to ScreenHandler");
}

QString BackgroundClient::requestElement(const QString &type, const QString &requestId,
                                         const QJsonObject &params)
{
    QString element;
    QXmlStreamWriter writer(&element);
    writer.setAutoFormatting(false);
    writer.writeEmptyElement(QStringLiteral("BACKGROUNDREQUEST"));
    writer.writeAttribute(QStringLiteral("TYPE"), type);
    writer.writeAttribute(QStringLiteral("ID"), requestId);
    writer.writeAttribute(QStringLiteral("PARAMS"),
                          QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)));
    writer.writeEndDocument();
    // The writer ends the document with a line break; the request leaves as one reply line.
    while (element.endsWith(QLatin1Char('\n'))) {
        element.chop(1);
    }
    return element;
}

QString BackgroundClient::uniqueRequestId(const QString &type) const
{
    // Two requests of one type within the same millisecond must not share an id, or the first answer
    // would be lost: the number is moved on to the next free one.
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    QString id;
    do {
        id = type + QLatin1Char('_') + QString::number(stamp++);
    } while (m_pendingRequests.contains(id));
    return id;
}

void BackgroundClient::request(const QString &type, const QJsonObject &params, const QString &requestId)
{
    fprintf(stderr, "DEBUG BackgroundClient::request type='%s' requestId='%s' screenHandler=%p\n",
            type.toUtf8().constData(), requestId.toUtf8().constData(),
            static_cast<void *>(m_screenHandler.data()));
    if (!m_screenHandler) {
        fprintf(stderr, "DEBUG BackgroundClient::request - NO SCREENHANDLER!\n");
        qDebug("BackgroundClient: No ScreenHandler set, cannot send request");
        emit errorOccurred(requestId, QString::fromLatin1(notConnectedMessage));
        return;
    }
    const QString id = requestId.isEmpty() ? uniqueRequestId(type) : requestId;
    m_pendingRequests.insert(id, type);

    const QString xml = requestElement(type, id, params);
    if (type == QLatin1String(autocompleteType) && !NYX::keyTraceEnabled()) {
        // The search text is what the user typed: only its length, unless keys are traced.
        fprintf(stderr, "DEBUG BackgroundClient::request - sending XML: %s request %s, search text of %d characters\n",
                type.toUtf8().constData(), id.toUtf8().constData(),
                int(params.value(QLatin1String("search")).toString().size()));
    } else {
        fprintf(stderr, "DEBUG BackgroundClient::request - sending XML: %s\n", xml.toUtf8().constData());
    }
    fprintf(stderr, "DEBUG BackgroundClient::request - m_screenHandler=%p\n",
            static_cast<void *>(m_screenHandler.data()));
    qDebug() << "BackgroundClient: Sending request -" << type << "id:" << id;
    emit sendRequest(xml);
    fprintf(stderr, "DEBUG BackgroundClient::request - emit sendRequest DONE (signal emitted)\n");
}

QString BackgroundClient::matchPendingRequest(const QString &type, const QJsonObject &data)
{
    const QString answeredId = data.value(QStringLiteral("id")).toString();
    if (!answeredId.isEmpty() && m_pendingRequests.contains(answeredId)) {
        m_pendingRequests.remove(answeredId);
        return answeredId;
    }
    for (auto it = m_pendingRequests.begin(); it != m_pendingRequests.end(); ++it) {
        if (it.value() == type || it.key().startsWith(type)) {
            const QString id = it.key();
            m_pendingRequests.erase(it);
            return id;
        }
    }
    return type;
}

void BackgroundClient::handleResponse(const QString &type, const QString &status, const QString &data)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, type, status, data]() { handleResponse(type, status, data); }, Qt::QueuedConnection);
        return;
    }
    fprintf(stderr, "DEBUG BackgroundClient::handleResponse type='%s' status='%s' data='%s'\n",
            type.toUtf8().constData(), status.toUtf8().constData(),
            data.left(responseTraceLength).toUtf8().constData());
    qDebug() << "BackgroundClient: Received response - type:" << type << "status:" << status;

    const bool success = status.toLower() == QLatin1String("ok");
    QJsonObject object;
    if (!data.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            object = document.object();
        } else {
            object.insert(QStringLiteral("data"), data);
        }
    }
    if (!success) {
        object.insert(QStringLiteral("error"), data);
    }

    const QString id = matchPendingRequest(type, object);
    fprintf(stderr,
            "DEBUG BackgroundClient::handleResponse - emitting responseReceived requestId='%s' success=%d "
            "jsonKeys=%d\n",
            id.toUtf8().constData(), success ? 1 : 0, int(object.size()));
    emit responseReceived(id, success, object);

    if (!success) {
        emit errorOccurred(id, object.value(QStringLiteral("error")).toString());
        return;
    }
    if (type == QLatin1String("dashboard")) {
        emit dashboardDataReceived(object);
    } else if (type == QLatin1String("weather")) {
        emit weatherDataReceived(object);
    } else if (type == QLatin1String("kpi")) {
        emit kpiDataReceived(object.value(QStringLiteral("kpi")).toString(), object);
    }
}

void BackgroundClient::onPollTimer()
{
    const QObject *timer = sender();
    if (!timer) {
        return;
    }
    const QString id = timer->property(requestIdProperty).toString();
    const auto it = m_pollRequests.constFind(id);
    if (it != m_pollRequests.constEnd()) {
        request(it->type, it->params, id);
    }
}

void BackgroundClient::stopAllPolling()
{
    for (QTimer *timer : std::as_const(m_pollTimers)) {
        timer->stop();
        timer->deleteLater();
    }
    m_pollTimers.clear();
    m_pollRequests.clear();
    qDebug("BackgroundClient: Stopped all polling");
}
