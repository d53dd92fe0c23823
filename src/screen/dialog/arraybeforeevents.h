#pragma once

#include "widgets/events/fglevent.h"

#include <optional>

class FglForm;

// The BEFORE events of the cell a screen array's cursor rests on, sent when the user lets go of a key
// that was repeating (the moves made while it repeated reported none): the first BEFORE ROW of the
// current dialog and the first BEFORE FIELD of the current column, joined into one event whose id lists
// their ids with ",". Nothing unless the form's current field is a table over its proxy and model with
// its cursor in a column of the model, and nothing when neither event is registered. The dialog's array
// cursor options are brought up to date in every case where a table qualifies.
std::optional<Fgl::Event> arrayBeforeEvent(FglForm *form);
