#pragma once

#include <QString>

class QMimeData;

namespace NYX {

// Prepares text typed, pasted or dropped by the user before it goes to the 4GL program: drops control
// and invisible characters, turns vertical tab, form feed and the Unicode line and paragraph separators
// into a line feed (lineBreaksAsLineFeeds) or a blank, and adapts the rest to the server's character
// set: a UTF-8 server gets stripUnsupportedUnicode, any other server toAsciiFallback when mapToAscii is
// set, else the filtered text as it is.
QString cleanTextForServer(const QString &text, bool mapToAscii, bool lineBreaksAsLineFeeds);

// Keeps only UTF-16 units whose character was assigned in Unicode 3.0 or earlier and is no private-use
// character, no surrogate and no noncharacter. Everything outside the Basic Multilingual Plane goes.
QString stripUnsupportedUnicode(const QString &text);

// Replaces every character from U+0100 up by a plain ASCII look-alike ("EUR", "...", "'", "-", ...)
// or "?"; a surrogate pair counts as one character. Characters below 256 stay.
QString toAsciiFallback(const QString &text);

// A new mime object holding only the source's text, cleaned with cleanTextForServer (no ASCII mapping,
// line breaks as line feeds); null when the source holds no text. The caller owns the result.
QMimeData *cleanMimeText(const QMimeData *source);

} // namespace NYX
