#pragma once

#include "screen/dialog/statementkind.h"

class FglForm;

// FREE of a statement: the form's listed fields that the statement used stop taking input. INPUT: the
// enabled tables of a running INPUT ARRAY close their editor, leave input mode and are disabled;
// CONSTRUCT: the enabled line and text edits are disabled; DISPLAY: the enabled tables are disabled.
// The interaction states are the caller's.
void disableFreedFields(FglForm *form, StatementKind kind);
