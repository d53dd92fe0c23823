#pragma once

#include <QSet>

class FglForm;
class Label;
class QContextMenuEvent;
class QMenu;
class QObject;
class QPoint;
class QPushButton;
class QWidget;

// The context menus of a program window: the menu of the form background (hard copies and help) and
// the building blocks the form's event filter adds to the menus of fields and tables: "Show/Hide Fields",
// the entries that mirror the action panel's buttons, and the help entries. GUI thread only.
namespace FormContextMenus {

// How often the entries that mirror action-panel buttons follow the buttons' state while the menu shows.
inline constexpr int buttonEntryRefreshMs = 100;

// The right click on the form itself: nothing over a line edit, text edit or table (they have their
// own menus); otherwise "Show/Hide Fields", the hard copies and the help entries, run modally.
void showFormMenu(FglForm *form, QContextMenuEvent *event);

// The "Show/Hide Fields" submenu of the form's label fields (owned by the caller), or null when there is
// no label to offer.
QMenu *fieldSettingsMenu(FglForm *form);
// The labels that head the columns of the form's tables.
QSet<Label *> tableColumnLabels(const FglForm *form);

// One entry per visible action-panel button that is neither accept nor cancel; an entry is enabled only
// while the form waits for input and its button exists and is enabled.
void addCommandButtonEntries(QMenu *menu, FglForm *form);
// "Module Help (F1)" and, for the field that has the focus, "Field Help (F2)", when the form has an
// enabled action for the key.
void addHelpEntries(QMenu *menu, FglForm *form, QWidget *widgetUnderMouse);

// A menu of the current commands at pos (in the sender's coordinates when there is a sender): the
// visible and enabled action-panel buttons in a dialog statement, the ring menu's options otherwise,
// each only when a visible option of the ring menu shows its text.
void showCommandMenu(FglForm *form, QObject *sender, const QPoint &pos);

// A button of the action panel that accepts or cancels the dialog (by its action's name or key).
bool isAcceptOrCancelButton(const QPushButton *button);

} // namespace FormContextMenus
