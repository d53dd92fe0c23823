/*
 * Keeps the commands and the current target in function-local statics that all callers share. New
 * items and a clear reach the list first and then the target, if there is one; setTarget replays
 * the whole list, so target and items may arrive in either order.
 */
#include "forms/startmenu/startmenunavigation.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace NYX::StartMenuNavigation {

namespace {

struct Item
{
    QString exec;
    QString text;
    QString group;
};

QPointer<QObject> &searchTarget()
{
    // The guarded pointer turns null when the target is destroyed, so later calls only update the
    // list.
    static QPointer<QObject> target;
    return target;
}

QList<Item> &offeredItems()
{
    static QList<Item> items;
    return items;
}

void addToTarget(QObject *search, const Item &item)
{
    QMetaObject::invokeMethod(search, "addNavigationItem", Qt::DirectConnection, Q_ARG(QString, item.exec),
                              Q_ARG(QString, item.text), Q_ARG(QString, item.group));
}

} // namespace

void setTarget(QObject *search)
{
    searchTarget() = search;
    if (!search)
        return;
    for (const Item &item : std::as_const(offeredItems()))
        addToTarget(search, item);
}

QObject *target()
{
    return searchTarget().data();
}

void clear()
{
    offeredItems().clear();
    if (QObject *search = target())
        QMetaObject::invokeMethod(search, "clearNavigationItems", Qt::DirectConnection);
}

void add(const QString &exec, const QString &text, const QString &group)
{
    const Item item{exec, text, group};
    offeredItems().append(item);
    if (QObject *search = target())
        addToTarget(search, item);
}

} // namespace NYX::StartMenuNavigation
