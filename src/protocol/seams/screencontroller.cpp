/*
 * Reaches screen controllers by member name through Qt's meta-object system, so no controller
 * class has to be included. Protocol workers queue the timer stop or wait a bounded time for
 * readIdentity, which collects its texts on the controller's thread. The last three methods call
 * straight into the controller and must therefore run on its thread. Members are matched by name
 * at run time, so renaming one in the controller still compiles but changes the results here.
 */
#include "protocol/seams/screencontroller.h"

#include "protocol/seams/guithreadcall.h"

#include <QDebug>
#include <QHash>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>

#include <memory>

namespace {

// The direct call runs in the calling thread, so readIdentity uses this inside its task on the
// controller's thread. A missing method is noticed before the call and gives a null text.
QString readText(QObject *controller, const char *method)
{
    const QMetaObject *meta = controller->metaObject();
    const QByteArray signature = QByteArray(method) + "()";
    if (meta->indexOfMethod(signature.constData()) < 0) {
        return QString();
    }
    QString value;
    QMetaObject::invokeMethod(controller, method, Qt::DirectConnection, Q_RETURN_ARG(QString, value));
    return value;
}

} // namespace

void ScreenController::postStopProtocolTimer(QObject *controller)
{
    if (!controller) {
        return;
    }
    if (!QMetaObject::invokeMethod(controller, "stopProtocolTimer", Qt::QueuedConnection)) {
        qWarning("ScreenController: %s has no slot stopProtocolTimer()",
                 controller->metaObject()->className());
    }
}

bool ScreenController::connectReplies(QObject *controller, QObject *receiver)
{
    if (!controller || !receiver) {
        return false;
    }
    // A unique connection returns an invalid handle both for a duplicate and for a missing member,
    // which is why the members are looked up below.
    const auto connection = QObject::connect(controller, SIGNAL(fglFormResponse(QString)), receiver,
                                             SLOT(fglFormResponse(QString)), Qt::UniqueConnection);
    if (connection) {
        return true;
    }
    // A refused duplicate is not a failure: the two are connected already.
    return controller->metaObject()->indexOfSignal("fglFormResponse(QString)") >= 0 &&
           receiver->metaObject()->indexOfSlot("fglFormResponse(QString)") >= 0;
}

ScreenController::Identity ScreenController::readIdentity(QObject *controller, int timeoutMs)
{
    if (!controller) {
        return Identity();
    }
    // The answer is written on the GUI thread and may arrive after the worker gave up waiting.
    struct Shared
    {
        QMutex mutex;
        Identity identity;
    };
    auto shared = std::make_shared<Shared>();
    QPointer<QObject> guarded(controller);
    const bool answered = NYX::runOnObjectThread(
        controller,
        [shared, guarded] {
            // The controller can be deleted while the task waits in the queue; the shared identity
            // then keeps known = false.
            if (!guarded) {
                return;
            }
            Identity identity;
            identity.known = true;
            identity.programName = readText(guarded, "programName");
            identity.firma = readText(guarded, "firma");
            identity.database = readText(guarded, "database");
            QMutexLocker locker(&shared->mutex);
            shared->identity = identity;
        },
        timeoutMs);
    if (!answered) {
        return Identity();
    }
    QMutexLocker locker(&shared->mutex);
    return shared->identity;
}

bool ScreenController::dashboardMatches(QObject *controller, const QString &firma, const QString &db)
{
    if (!controller)
        return false;
    // The search asks every controller of the process for each tile: the member is looked up once per
    // class, not by name at every call.
    static QMutex cacheMutex;
    static QHash<const QMetaObject *, QMetaMethod> cache;
    const QMetaObject *meta = controller->metaObject();
    QMetaMethod method;
    {
        QMutexLocker locker(&cacheMutex);
        auto found = cache.constFind(meta);
        // A class without the member is cached too, as an invalid method, so it is looked up only
        // once and answers false.
        if (found == cache.constEnd())
            found = cache.insert(meta, meta->method(meta->indexOfMethod("dashboardMatches(QString,QString)")));
        // Copied under the lock so that the controller is called without it.
        method = found.value();
    }
    bool matches = false;
    if (method.isValid())
        method.invoke(controller, Qt::DirectConnection, Q_RETURN_ARG(bool, matches), Q_ARG(QString, firma),
                      Q_ARG(QString, db));
    return matches;
}

void ScreenController::removeDashboardTile(QObject *controller, const QString &name)
{
    if (controller)
        QMetaObject::invokeMethod(controller, "removeDashboardTile", Qt::DirectConnection, Q_ARG(QString, name));
}

QString ScreenController::currentFormName(QObject *controller)
{
    // Stays null when the call cannot be made.
    QString name;
    if (controller)
        QMetaObject::invokeMethod(controller, "currentFormName", Qt::DirectConnection, Q_RETURN_ARG(QString, name));
    return name;
}
