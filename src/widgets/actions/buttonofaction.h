#pragma once

class QAction;
class QWidget;

// The push button that carries the action: the action's parent when that is a push button, else the
// first visible widget the action is associated with; null when there is none.
QWidget *buttonOfAction(QAction *action);
