#pragma once

#include "widgets/events/fglevent.h"

#include <QList>

#include <optional>

class FglForm;
class TableView;

// The BEFORE events of the cell a screen array's cursor rests on, sent when the user lets go of a key
// that was repeating (the moves made while it repeated reported none): the first BEFORE ROW of the
// current dialog and the first BEFORE FIELD of the current column, joined into one event whose id lists
// their ids with ",". Nothing unless the form's current field is a table over its proxy and model with
// its cursor in a column of the model, and nothing when neither event is registered. The dialog's array
// cursor options are brought up to date in every case where a table qualifies. A row reported here is no
// longer owed to the program's next wait.
std::optional<Fgl::Event> arrayBeforeEvent(FglForm *form);

// The BEFORE ROW and BEFORE FIELD events due when the cursor of a DISPLAY ARRAY table stands on another
// row than the program last heard of (in that order, each only when registered). The dialog's SCRLINE and
// ARRLINE are set for the cursor's row first. Empty unless the form has a dialog context and the table a
// current cell over its proxy and model.
QList<Fgl::Event> rowChangeEvents(FglForm *form, TableView *table);
