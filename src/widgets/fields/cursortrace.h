#pragma once

#include <QString>

class QLineEdit;
class QObject;
class QTextEdit;

// NYX_CURSORTRACE set and not empty; read once per process. Switches the field and table cursor lines
// on the standard error stream.
bool cursorTraceEnabled();

// The text of a field as a trace line may show it: the text (cut to maxChars when that is 0 or more)
// for ordinary fields; "***" and the length for a line edit whose echo mode is not normal, so that no
// password reaches a log.
QString traceFieldText(const QObject *field, const QString &text, int maxChars = -1);

// Writes "CURSORTRACE <event> field='..' focus=.. marked=.. sel=[..,..] text='..'" for a line edit,
// with the first textChars characters of its text, and flushes the stream. Nothing while the trace is
// off.
void writeLineEditCursorTrace(const char *event, const QLineEdit *edit, const QString &fieldName,
                              int textChars);

// Writes the text-edit line: focus, read-only, enabled, cursor, selection (-1,-1 without one), the
// cursor flash time and the palette's Text, Base and Highlight colours. Never the field's content.
// Nothing while the trace is off.
void writeTextEditCursorTrace(const char *event, const QTextEdit *edit, const QString &fieldName);
