#pragma once

#include <QString>

class QObject;

namespace NYX {

inline constexpr char xmlControlCharsIncidentKind[] = "xmlctrlchars";

// Files the incident "xmlctrlchars" for a frame in which replaceXmlForbiddenChars replaced count
// characters, the first at firstPosition of repairedFrame. It names program, command, field and the
// company/database of the screen controller (none when the frame did not parse) and is filed at most once
// per process for each combination of these four. originalFrame is the frame before the control-character
// pass. Callable from any thread; the controller's names are read on its own thread.
void reportXmlControlChars(QObject *controller, const QString &originalFrame, const QString &repairedFrame,
                           int firstPosition, int count);

// The "chars" line of that incident: each distinct forbidden code point of the text as U+XXXX, in order of
// first occurrence; "(numeric references)" when the text holds none.
QString forbiddenCodePointList(const QString &text);

} // namespace NYX
