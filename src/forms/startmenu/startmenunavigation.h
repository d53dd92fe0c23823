#pragma once

#include <QString>

class QObject;

// The start menu's commands as navigation items of the universal search popup. The popup registers
// itself as the target when it is first opened, often after the start menu was built: the items are
// kept here and handed to each new target. The target is called by name: "clearNavigationItems()" and
// "addNavigationItem(QString exec, QString text, QString group)". GUI thread.
namespace NYX::StartMenuNavigation {

void setTarget(QObject *search);
QObject *target();
void clear();
void add(const QString &exec, const QString &text, const QString &group);

} // namespace NYX::StartMenuNavigation
