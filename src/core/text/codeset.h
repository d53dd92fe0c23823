#pragma once

#include <QString>

namespace NYX {

// The code-set rule of the protocol: the text after the last "." of the locale (the whole text when it
// has none), cut at its first "@", names UTF-8 when it equals "utf8" or "utf-8" (any case) or the
// Informix code-set number "57372". Anything else, the empty text included, means Latin-1.
bool isUtf8CodeSet(const QString &locale);

} // namespace NYX
