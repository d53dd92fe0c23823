#pragma once

class FglForm;
class ScreenHandler;
class TableView;

// What a screen controller does with a form when the program waits for input in it: the menu dialog or
// pulldown comes up where the user sees it, the statement's table is found and the focus goes where the
// statement expects it. GUI thread only.
namespace ArmedFormPresenter {

// The form's menu dialog, when it has one: a top-level dialog fits its contents and is centred over the
// program family's visible window (on the primary screen without one); an embedded one takes its size
// hint in the middle of the form. Once placed, the dialog is shown, activated when the window may take
// the activation, raised, and its first button takes the focus. Placed only while hidden.
void presentDialog(FglForm *form, const ScreenHandler &handler);

// The form's menu pulldown beside the option that opened it, else left of the ring menu, else near the
// form's top-right corner; shown with its first option focused. False when the form has no pulldown.
bool presentPulldown(FglForm *form);

// The table of an array statement: the current field when it is a table, else the first table among the
// dialog's fields; null outside DISPLAY ARRAY and INPUT ARRAY.
TableView *statementTable(FglForm *form);

// Puts the focus where the statement expects it: in INPUT ARRAY on the table's cell editor unless the
// user's focus rests on another field, in DISPLAY ARRAY on the table, otherwise on the current field.
// In DISPLAY ARRAY the row events of a row the cursor reached quietly (held keys) are queued first.
void focusForStatement(FglForm *form, TableView *table);

// In INPUT ARRAY: the table's cursor stands in a column that takes no input or is hidden, so the cursor
// must move on by itself once the form is armed.
bool cursorInClosedColumn(FglForm *form, TableView *table);

} // namespace ArmedFormPresenter
