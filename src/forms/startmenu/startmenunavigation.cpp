#include "forms/startmenu/startmenunavigation.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace NYX::StartMenuNavigation {

namespace {

QPointer<QObject> &searchTarget()
{
    static QPointer<QObject> target;
    return target;
}

} // namespace

void setTarget(QObject *search)
{
    searchTarget() = search;
}

QObject *target()
{
    return searchTarget().data();
}

void clear()
{
    if (QObject *search = target())
        QMetaObject::invokeMethod(search, "clearNavigationItems", Qt::DirectConnection);
}

void add(const QString &exec, const QString &text, const QString &group)
{
    if (QObject *search = target())
        QMetaObject::invokeMethod(search, "addNavigationItem", Qt::DirectConnection, Q_ARG(QString, exec),
                                  Q_ARG(QString, text), Q_ARG(QString, group));
}

} // namespace NYX::StartMenuNavigation
