#pragma once

#include <QIcon>
#include <QString>

// Status words of screen-array cells ("ok", "error", "pending", ...), shown as small status icons. The
// words are case-sensitive; "x" shows the same picture as "mark". GUI thread only.

// True when the name is not empty, contains no "." and is one of the status words.
bool isTableStatusName(const QString &name);

// The 16 x 16 icon of a status word, drawn from ":pics/svg/array_<word>.svg" once per process and kept;
// an empty icon for any other name, and for a word whose picture is missing (for the rest of the
// process).
QIcon tableStatusIcon(const QString &name);
