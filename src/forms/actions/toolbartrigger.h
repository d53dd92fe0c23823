#pragma once

#include <QList>
#include <QStringList>

class QAction;
class QPushButton;

// The ring-menu options a tool-bar item stands for while the menu is enabled: every option button whose
// caption, with one leading "&" removed, equals the item's text or its object name (exact). Each gives
// its id in the menu's button group as decimal text, in button order.
QStringList ringMenuOptionIdsForToolBarItem(const QList<QPushButton *> &optionButtons, const QAction *item);
