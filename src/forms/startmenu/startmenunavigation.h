#pragma once

#include <QString>

class QObject;

// The start menu's commands as navigation items of the universal search popup. The popup registers
// itself as the target; while there is none, nothing is offered. The target is called by name:
// "clearNavigationItems()" and "addNavigationItem(QString exec, QString text, QString group, QString)".
namespace NYX::StartMenuNavigation {

void setTarget(QObject *search);
QObject *target();
void clear();
void add(const QString &exec, const QString &text, const QString &group);

} // namespace NYX::StartMenuNavigation
