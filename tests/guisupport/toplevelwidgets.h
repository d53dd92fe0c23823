#pragma once

#include <QApplication>
#include <QList>
#include <QWidget>

// The visible top-level widgets of a type, in the application's order.
template<typename T>
QList<T *> visibleTopLevels()
{
    QList<T *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *typed = qobject_cast<T *>(widget); typed && typed->isVisible())
            found << typed;
    }
    return found;
}

// The first visible top-level widget of a type, or null.
template<typename T>
T *visibleTopLevel()
{
    const QList<T *> found = visibleTopLevels<T>();
    return found.isEmpty() ? nullptr : found.first();
}
