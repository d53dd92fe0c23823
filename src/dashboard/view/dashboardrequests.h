#pragma once

#include <QJsonObject>
#include <QString>

class QObject;

// The dashboard's background requests (dashboard_init, _refresh, _subscribe, _order) and the controller
// that carries them: the first live screen controller whose dashboard is the given view.
namespace DashboardRequests {

QString element(const QString &type, const QString &id, const QJsonObject &params);
QString nowId(const QString &prefix);
QString subscribe(const QString &firma, const QString &db, const QString &widget, bool on);

// The owning controller of the view, or null.
QObject *owner(const QObject *view);
// Queues the element to the owner's sendBackgroundRequest; dropped without owner. True when sent.
bool send(const QObject *view, const QString &element);
// Queues the element to the controller's sendBackgroundRequest.
void sendVia(QObject *controller, const QString &element);

} // namespace DashboardRequests
