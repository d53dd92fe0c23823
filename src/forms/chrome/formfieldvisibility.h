#pragma once

#include <QList>

class FglForm;
class QAction;
class TableView;

// The per-user visibility of a form's fields and table columns: the hide-column values the user chose in
// the form's "Show/Hide Fields" menu and the table header menus, applied when the form is shown, reset by
// "Show Default Fields" and saved when an entry of the menu is toggled. A field label hides and shows the
// fields that follow it up to the next label field (whose column names begin with "txx_"). GUI thread.
namespace NYX::FormFieldVisibility {

// Applies the saved values of every listed field and table column of the form (one hide request for the
// fields). Nothing for a form being destroyed or whose program is gone.
void applyVisibilityOverrides(FglForm *form);

// "Show Default Fields": every field the user hid is shown again and its value stored as no choice (-1).
void resetFieldSettings(FglForm *form);

// An entry of the field-settings menu was toggled: a ticked entry shows its label and the label's
// fields, an unticked one hides them; the choice is stored. Entries that are no field's choice (the
// reset entry, untitled labels) change nothing.
void saveFieldSettings(FglForm *form, const QAction *action);

// Restores the persistent settings (column order, widths) of the tables.
void restoreTableSettings(const QList<TableView *> &tables);

} // namespace NYX::FormFieldVisibility
