#pragma once

#include <QString>

class QObject;

// NYX_CURSORTRACE set and not empty; read once per process. Switches the field and table cursor lines
// on the standard error stream.
bool cursorTraceEnabled();

// The text of a field as a trace line may show it: the text (cut to maxChars when that is 0 or more)
// for ordinary fields; "***" and the length for a line edit whose echo mode is not normal, so that no
// password reaches a log.
QString traceFieldText(const QObject *field, const QString &text, int maxChars = -1);
