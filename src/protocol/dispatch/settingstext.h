#pragma once

#include <QString>

// The text forms in which settings.ini travels to the server and back inside frontcall values.
namespace SettingsText {

// Characters (UTF-16 code units) per chunk of an upload or a download.
inline constexpr int chunkSize = 30000;

// The upload form of the cleaned settings.ini: every key line (not empty, holding "=") followed by
// "|NL|", each behind the header of its section; empty lines, lines without "=" and sections without any
// key line are dropped, key lines before the first header are taken without one.
QString uploadText(const QString &cleanText);

// The chunk of at most chunkSize characters from offset on; one character shorter when it would end
// between the two halves of a surrogate pair. Empty when nothing is left.
QString chunkAt(const QString &text, qsizetype offset);

// The server's markers back into text: "|NL|" to a line feed, then "|QT|" to a double quote, then "|PC|"
// to a percent sign.
QString fromMarkers(QString text);

// Line ends ("\r\n", then "\n", then "\r") written as "|NL|".
QString lineEndsToMarkers(QString text);

} // namespace SettingsText
