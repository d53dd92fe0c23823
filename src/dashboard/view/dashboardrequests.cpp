/*
 * Builds the dashboard's request elements and hands them to the controller that owns a view. The
 * controller is looked up at each send() rather than stored, so no pointer to it can go stale
 * here. The call is queued by method name, so it runs later from the receiver's event loop.
 */
#include "dashboard/view/dashboardrequests.h"

#include "dashboard/dashboardcontroller.h"
#include "dashboard/view/dashboardview.h"
#include "protocol/background/backgroundclient.h"
#include "protocol/seams/screenhandlerlist.h"

#include <QDateTime>
#include <QMetaObject>

namespace DashboardRequests {

QString element(const QString &type, const QString &id, const QJsonObject &params)
{
    return BackgroundClient::requestElement(type, id, params);
}

// The millisecond clock makes the id, so two calls with one prefix within the same millisecond get
// the same id.
QString nowId(const QString &prefix)
{
    return prefix + QString::number(QDateTime::currentMSecsSinceEpoch());
}

QString subscribe(const QString &firma, const QString &db, const QString &widget, bool on)
{
    QJsonObject params;
    params.insert(QStringLiteral("action"), on ? QStringLiteral("SUBSCRIBE") : QStringLiteral("UNSUBSCRIBE"));
    params.insert(QStringLiteral("db"), db);
    params.insert(QStringLiteral("firma"), firma);
    params.insert(QStringLiteral("widget"), widget);
    // This id carries no time: repeating the same action for a widget repeats the id.
    return element(QStringLiteral("dashboard_subscribe"), (on ? QStringLiteral("sub_") : QStringLiteral("unsub_")) + widget,
                   params);
}

QObject *owner(const QObject *view)
{
    if (!view)
        return nullptr;
    const QList<ScreenHandlerList::Entry> entries = ScreenHandlerList::entries();
    for (const ScreenHandlerList::Entry &entry : entries) {
        // An entry whose controller is null or of another kind fails the cast and is passed over.
        const auto *handler = dynamic_cast<const DashboardController *>(entry.controller.data());
        if (handler && static_cast<const QObject *>(handler->dashboard()) == view)
            return entry.controller.data();
    }
    return nullptr;
}

void sendVia(QObject *controller, const QString &element)
{
    if (controller)
        QMetaObject::invokeMethod(controller, "sendBackgroundRequest", Qt::QueuedConnection,
                                  Q_ARG(QString, element));
}

bool send(const QObject *view, const QString &element)
{
    QObject *controller = owner(view);
    sendVia(controller, element);
    // True means that an owner was found; the queued call hasn't run yet.
    return controller != nullptr;
}

} // namespace DashboardRequests
