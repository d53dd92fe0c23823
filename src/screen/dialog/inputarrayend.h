#pragma once

class FglForm;

// The form's side of the end of an INPUT ARRAY: the dialog's tables leave input mode with their cursor
// cleared, the statement's state goes from the form, and the action panel loses the buttons of the
// statement's own actions (accept and cancel stay), whose actions are no longer offered there. Nothing
// happens unless the form is in INPUT ARRAY.
void endInputArray(FglForm *form);
