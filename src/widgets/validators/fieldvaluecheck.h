#pragma once

class FieldCheckHost;
class LineEdit;

// The check a form runs when editing of a line-edit field ends:
// - outside CONSTRUCT (and with a dialog running) the value must fit the field's type; a valid date
//   without FORMAT is rewritten in the DBDATE layout; an invalid value empties the field with the
//   status error "ERROR in Character conversion", for a date field with an error toast instead;
// - in INPUT line feeds are removed;
// - in CONSTRUCT the criterion is checked by the field's type before CONSTRUCT made it free text:
//   DECIMAL and SERIAL criteria that are no query are removed with the status error; an invalid
//   INTEGER or SMALLINT criterion stays, the cursor goes back to the field and the form's accept gate
//   holds ACCEPT back until the criterion is valid or empty; date criteria (with "<", ">", "=", ranges
//   "a:b" and lists "a|b") are rewritten date by date in the DBDATE layout, or removed with the toast.
void checkFieldValue(LineEdit *field, FieldCheckHost *host);
