#pragma once

#include <QString>

namespace NYX {

// Repairs text that came from a DOS code page (or as UTF-8) and was read as Latin-1: the DOS letters
// U+0081..U+009A, U+00E1 and U+00F5 become their Latin-1 letters, UTF-8 umlauts read as Windows-1252
// become umlauts, "€" becomes "EUR", low and left double quotes become straight ones, a tab three blanks.
QString convertDosText(const QString &text);

} // namespace NYX
