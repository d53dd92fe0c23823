#pragma once

class QWidget;

// SETCURSOR: puts the text cursor of a line edit or text edit at an absolute position, limited to the
// length of its text, without selecting. Other widgets are left alone.
namespace CursorPositioner {
void apply(QWidget *field, int pos);
} // namespace CursorPositioner
