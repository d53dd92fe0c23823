#pragma once

class QWidget;

// SETCURSOR, without selecting: a line edit's cursor moves forward by pos characters from where it stands
// (pos limited to the length of its text); a text edit's cursor goes to the absolute position pos, limited
// to the length of its text. Other widgets are left alone.
namespace CursorPositioner {
void apply(QWidget *field, int pos);
} // namespace CursorPositioner
