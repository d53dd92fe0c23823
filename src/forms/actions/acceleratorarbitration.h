#pragma once

#include <QList>
#include <QString>

class Action;

// Two accelerator texts name the same key: equal 4GL key codes ("F12" and "f12", "Escape" and
// "escape"), or the same key sequence ("Ctrl+S" and "Ctrl-S", "Escape" and "Esc").
bool acceleratorsConflict(const QString &first, const QString &second);

// Settles keys that several enabled commands share, the most recently added command winning. Every
// command's first accelerator is put back in use first, so a command that lost its key to another gets
// it back once the other is disabled; its second to fourth accelerators stay as they are. Then, from the
// last command to the first, each enabled command whose first accelerator is in use takes every key of
// its accelerators away from the other enabled commands (for its k-th accelerator, their k-th to fourth
// ones). The actions are given in the order they were added.
void settleAcceleratorConflicts(const QList<Action *> &actions);
