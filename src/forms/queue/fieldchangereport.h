#pragma once

class FglForm;

// Tells the form's current table that its cursor changed after a run of fast Up or Down keys in a DISPLAY
// ARRAY, whose single row moves were not reported one by one: the table raises the events of the change
// from the cells handed to it (the cursor's row and the row above it). The change is told once: only while
// the table still holds it back (its deferred-row-change flag), which the telling clears. GUI thread.
class FieldChangeReport
{
public:
    // False, and nothing told, when the form's current field is no table with a model behind its proxy.
    static bool tellCurrentTable(FglForm &form);
};
