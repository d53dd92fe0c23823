#pragma once

#include <QList>

class QPushButton;
class QWidget;

// The room a program window's command column (its ring menu or action panel) needs so that every visible
// button stays on screen inside a module container or a hosting window.
namespace MenuColumnFit {

// Base height of a command column and the height each visible button adds to it.
inline constexpr int baseHeight = 75;
inline constexpr int heightPerButton = 36;
// What a ring menu needs beyond its own height in the window (the window's status line).
inline constexpr int ringMenuAllowance = 20;
// The frame height assumed for a sub-window that reports none.
inline constexpr int defaultFrameHeight = 30;

// The larger of the size hint's height and baseHeight + heightPerButton for each visible button.
int minimumHeight(const QWidget *menu, const QList<QPushButton *> &buttons);

// Gives the menu its minimum height and makes the window around the form tall enough for it: a hosting
// window grows (tab-hosted form), else the nearest MDI sub-window gets a minimum height and grows when it
// is lower. ringMenu: the column is a ring menu (which needs ringMenuAllowance more).
void fit(QWidget *form, QWidget *menu, const QList<QPushButton *> &buttons, bool ringMenu, bool tabHosted);

} // namespace MenuColumnFit
