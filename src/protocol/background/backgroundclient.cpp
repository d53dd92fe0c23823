/*
 * Sends requests through a program's controller and pairs the answers with them. request() records
 * an entry in m_pendingRequests and queues the XML line to the controller; handleResponse() brings
 * an answer to this object's thread, routeResponse() parses it, matchPendingRequest() finds and
 * removes the entry, and signals carry the result on. Poll timers repeat stored requests through
 * the same request(). The maps have no lock, so calls belong on this object's thread;
 * handleResponse() is the entry that switches threads itself.
 */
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
constexpr char sendMethod[] = "sendBackgroundRequest";

} // namespace

// The first call creates the client, in whatever thread it happens. The move to the application's
// thread makes queued calls run there; it has to be done from the creating thread, as here.
// Without an application object the client stays where it was made.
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

QString BackgroundClient::requestElement(const QString &type, const QString &requestId,
                                         const QJsonObject &params)
{
    QString element;
    QXmlStreamWriter writer(&element);
    writer.setAutoFormatting(false);
    writer.writeEmptyElement(QStringLiteral("BACKGROUNDREQUEST"));
    writer.writeAttribute(QStringLiteral("TYPE"), type);
    writer.writeAttribute(QStringLiteral("ID"), requestId);
    // Compact JSON has no line breaks between its members and writes one inside a string as an
    // escape, so the element stays on one line. The writer escapes the quotes for the attribute.
    writer.writeAttribute(QStringLiteral("PARAMS"),
                          QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)));
    // Also closes the element, which stays open for further attributes until the next write.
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
        // If kpi_1000 is still pending, the loop tries kpi_1001. An id counts as free again once
        // its request was answered or dropped.
        id = type + QLatin1Char('_') + QString::number(stamp++);
    } while (m_pendingRequests.contains(id));
    return id;
}

QStringList BackgroundClient::pendingRequestIds() const
{
    QStringList ids = m_pendingRequests.keys();
    ids.sort();
    return ids;
}

QStringList BackgroundClient::pendingRequestIds(const QObject *controller) const
{
    QStringList ids;
    for (auto it = m_pendingRequests.cbegin(); it != m_pendingRequests.cend(); ++it) {
        // Without the first test a null argument would match the entries whose controller has been
        // destroyed.
        if (it->controller && it->controller.data() == controller)
            ids.append(it.key());
    }
    ids.sort();
    return ids;
}

void BackgroundClient::dropRequestsOfEndedPrograms()
{
    // The controller pointer of an entry turns null when the object is destroyed. Running this at
    // each request and each answer keeps such entries from piling up.
    m_pendingRequests.removeIf([](const auto &entry) { return entry.value().controller.isNull(); });
}

void BackgroundClient::dropRequest(const QString &requestId)
{
    // An answer that still arrives under a dropped id finds no entry and goes out with its type as
    // id.
    if (!requestId.isEmpty())
        m_pendingRequests.remove(requestId);
}

void BackgroundClient::request(QObject *controller, const QString &type, const QJsonObject &params,
                               const QString &requestId)
{
    fprintf(stderr, "DEBUG BackgroundClient::request type='%s' requestId='%s' screenHandler=%p\n",
            type.toUtf8().constData(), requestId.toUtf8().constData(), static_cast<void *>(controller));
    // Fails at once and records nothing; the signal carries the caller's id, which may be empty.
    if (!controller) {
        fprintf(stderr, "DEBUG BackgroundClient::request - NO SCREENHANDLER!\n");
        qDebug("BackgroundClient: No ScreenHandler set, cannot send request");
        emit errorOccurred(requestId, QString::fromLatin1(notConnectedMessage));
        return;
    }
    dropRequestsOfEndedPrograms();
    const QString id = requestId.isEmpty() ? uniqueRequestId(type) : requestId;
    // A given id that is still pending is replaced, not doubled: a poll repeated before its answer
    // leaves one entry with a newer sequence. The first answer naming that id takes it and a
    // second one finds nothing. The growing sequence lets matchPendingRequest() tell the newest
    // entry.
    m_pendingRequests.insert(id, PendingRequest{type, controller, ++m_nextSequence});

    const QString xml = requestElement(type, id, params);
    if (type == QLatin1String(autocompleteType) && !NYX::keyTraceEnabled()) {
        // The search text is what the user typed: only its length, unless keys are traced.
        fprintf(stderr, "DEBUG BackgroundClient::request - sending XML: %s request %s, search text of %d characters\n",
                type.toUtf8().constData(), id.toUtf8().constData(),
                int(params.value(QLatin1String("search")).toString().size()));
    } else {
        fprintf(stderr, "DEBUG BackgroundClient::request - sending XML: %s\n", xml.toUtf8().constData());
    }
    qDebug() << "BackgroundClient: Sending request -" << type << "id:" << id;
    // The controller's reply path, queued: the line leaves on that program's connection.
    if (!QMetaObject::invokeMethod(controller, sendMethod, Qt::QueuedConnection, Q_ARG(QString, xml))) {
        qWarning("BackgroundClient: the screen controller has no slot sendBackgroundRequest(QString)");
        // Left in place, the entry could later take an answer without an id that belongs to
        // another request.
        m_pendingRequests.remove(id);
        emit errorOccurred(id, QString::fromLatin1(notConnectedMessage));
    }
}

QString BackgroundClient::matchPendingRequest(const QObject *controller, const QString &type,
                                              const QJsonObject &data)
{
    // Only requests of the program whose connection carried the answer. An answer naming its request is
    // that request's, or nobody's when the request is no longer waiting (answered, replaced, left behind);
    // an answer without an id goes to the newest pending request of its type, the one the user waits for.
    const QString answeredId = data.value(QStringLiteral("id")).toString();
    if (!answeredId.isEmpty()) {
        const auto named = m_pendingRequests.constFind(answeredId);
        // The type as return value stands for no match, so a listener waiting for its own id does
        // not take the answer as its own.
        if (named == m_pendingRequests.cend() || !named->controller || named->controller.data() != controller)
            return type;
        m_pendingRequests.erase(named);
        return answeredId;
    }
    auto newest = m_pendingRequests.end();
    for (auto it = m_pendingRequests.begin(); it != m_pendingRequests.end(); ++it) {
        if (!it->controller || it->controller.data() != controller)
            continue;
        // An entry also qualifies through an id that begins with the type, as the ids from
        // uniqueRequestId() do.
        if (it->type != type && !it.key().startsWith(type))
            continue;
        // With weather requests of sequence 4 and 7 waiting, 7 is taken and 4 goes on waiting.
        if (newest == m_pendingRequests.end() || it->sequence > newest->sequence)
            newest = it;
    }
    if (newest == m_pendingRequests.end())
        return type;
    // Copied before the erase, which makes the iterator invalid.
    const QString id = newest.key();
    m_pendingRequests.erase(newest);
    return id;
}

void BackgroundClient::handleResponse(QObject *controller, const QString &type, const QString &status,
                                      const QString &data)
{
    // Called from another thread, the answer is queued with copies of its texts. The controller
    // may be destroyed before the lambda runs, so a QPointer follows it, and "given" tells that
    // case from a controller that was null from the start: the first is dropped, the second is
    // still routed but matches no request.
    if (QThread::currentThread() != thread()) {
        const QPointer<QObject> guard(controller);
        const bool given = controller != nullptr;
        QMetaObject::invokeMethod(
            this,
            [this, guard, given, type, status, data]() {
                if (given && !guard) {
                    qDebug() << "BackgroundClient: answer" << type << "of a program that has ended dropped";
                    return;
                }
                routeResponse(guard.data(), type, status, data);
            },
            Qt::QueuedConnection);
        return;
    }
    routeResponse(controller, type, status, data);
}

void BackgroundClient::routeResponse(QObject *controller, const QString &type, const QString &status,
                                     const QString &data)
{
    fprintf(stderr, "DEBUG BackgroundClient::handleResponse type='%s' status='%s' data='%s'\n",
            type.toUtf8().constData(), status.toUtf8().constData(),
            data.left(responseTraceLength).toUtf8().constData());
    qDebug() << "BackgroundClient: Received response - type:" << type << "status:" << status;

    // The case does not matter, so "OK" and "ok" both succeed; any other status, an empty one
    // included, is a failure.
    const bool success = status.toLower() == QLatin1String("ok");
    QJsonObject object;
    if (!data.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            object = document.object();
        } else {
            // Text that is no JSON object is kept whole: the array [1,2] arrives as the string
            // "[1,2]" under "data".
            object.insert(QStringLiteral("data"), data);
        }
    }
    if (!success) {
        // Replaces an "error" member of the JSON with the whole raw text. The other members stay,
        // so an "id" among them still finds the request.
        object.insert(QStringLiteral("error"), data);
    }

    dropRequestsOfEndedPrograms();
    const QString id = matchPendingRequest(controller, type, object);
    fprintf(stderr,
            "DEBUG BackgroundClient::handleResponse - emitting responseReceived requestId='%s' success=%d "
            "jsonKeys=%d\n",
            id.toUtf8().constData(), success ? 1 : 0, int(object.size()));
    // Goes out for successes and failures alike, ahead of the more specific signals. The entry is
    // already removed, so a directly connected slot can send a new request under the same id.
    emit responseReceived(id, success, object, controller);

    if (!success) {
        emit errorOccurred(id, object.value(QStringLiteral("error")).toString());
        return;
    }
    // Successful answers of other types end with responseReceived.
    if (type == QLatin1String("dashboard")) {
        emit dashboardDataReceived(object, controller);
    } else if (type == QLatin1String("weather")) {
        emit weatherDataReceived(object);
    } else if (type == QLatin1String("kpi")) {
        emit kpiDataReceived(object.value(QStringLiteral("kpi")).toString(), object);
    }
}

void BackgroundClient::onPollTimer()
{
    const QObject *timer = sender();
    // sender() is null when the slot is called directly instead of by a timer's signal.
    if (!timer) {
        return;
    }
    const QString id = timer->property(requestIdProperty).toString();
    const auto it = m_pollRequests.constFind(id);
    if (it != m_pollRequests.constEnd()) {
        // Reuses the poll's own id at each tick, so unanswered polls do not add up in
        // m_pendingRequests.
        request(it->controller.data(), it->type, it->params, id);
    }
}

void BackgroundClient::stopAllPolling()
{
    for (QTimer *timer : std::as_const(m_pollTimers)) {
        timer->stop();
        // Deletion is deferred because a slot reached from a timer's timeout may call this.
        // Stopping first prevents another tick until then. Requests already sent stay pending and
        // can still be answered.
        timer->deleteLater();
    }
    m_pollTimers.clear();
    m_pollRequests.clear();
    qDebug("BackgroundClient: Stopped all polling");
}
