#pragma once

#include "widgets/events/fglevent.h"

#include <QList>

// The fields a 4GL cursor move passes over, as the BEFORE and AFTER FIELD blocks it runs, in the order
// they run. Pure arithmetic on positions of the dialog's field list; the form looks the blocks up.
namespace FieldWalk {

struct Step
{
    int field = -1;                         // position in the field list
    Fgl::EventType kind = Fgl::BeforeField; // BeforeField or AfterField

    bool operator==(const Step &other) const = default;
};

// The blocks of a jump from position from to position to in a list of count fields. A move of at most
// half the list walks the direct way; a longer one walks round the end of the list when wrap is on.
// Forward walks run each field's BEFORE then AFTER (not the BEFORE of the field left, not the AFTER of
// the field entered); backward walks run only the AFTER of the field left and the BEFORE of every other
// field passed. Empty when from or to lies outside the list.
QList<Step> jump(int from, int to, int count, bool wrap);

} // namespace FieldWalk
