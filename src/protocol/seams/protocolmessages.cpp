/*
 * Logs each message request on the calling thread, then hands it to the registered sink through
 * the event loop of the context object. setSink and post share one mutex-guarded registration, and
 * a request posted before a sink is set is logged but not kept for later.
 */
#include "protocol/seams/protocolmessages.h"

#include "core/log/diagnosticlog.h"

#include <QDebug>
#include <QMutex>
#include <QObject>
#include <QPointer>

namespace {

struct Registration
{
    QMutex mutex;
    IProtocolMessageSink *sink = nullptr;
    QPointer<QObject> context;
};

Registration &registration()
{
    static Registration instance;
    return instance;
}

} // namespace

void ProtocolMessages::setSink(IProtocolMessageSink *sink, QObject *context)
{
    Registration &current = registration();
    QMutexLocker lock(&current.mutex);
    current.sink = sink;
    current.context = context;
}

void ProtocolMessages::post(IProtocolMessageSink::Origin origin, const QString &title, const QString &text,
                            const QString &logo)
{
    const bool handshake = origin == IProtocolMessageSink::Origin::Handshake;
    // The three-argument arg() fills all places in one pass, so a %1 inside title or text stays as
    // it is.
    qWarning().noquote() << QStringLiteral("Protocol message (%1): %2 - %3")
                                .arg(handshake ? QStringLiteral("handshake") : QStringLiteral("command"),
                                     title, text);
    if (handshake)
        NYX::writeDiagnosticLog(QStringLiteral("startup.log"),
                                QStringLiteral("SESSION handshake failed title=%1 text=%2").arg(title, text));

    Registration &current = registration();
    // Held until the call is queued, so setSink cannot replace the pair between the test and the
    // posting. The queued call runs the sink without this lock.
    QMutexLocker lock(&current.mutex);
    if (!current.sink || !current.context)
        return;
    IProtocolMessageSink *sink = current.sink;
    QPointer<QObject> context = current.context;
    // The sink lives as long as its context object (the main window's child); the guard drops a call
    // that arrives after it.
    QMetaObject::invokeMethod(
        context.data(),
        [sink, context, origin, title, text, logo] {
            if (context)
                sink->showProtocolMessage(origin, title, text, logo);
        },
        Qt::QueuedConnection);
}
