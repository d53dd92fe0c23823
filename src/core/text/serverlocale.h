#pragma once

#include <QString>

namespace NYX {

// The server locale: the DB_LOCALE value that the last started 4GL program announced. Empty until the
// first program start; every start replaces it. Written on protocol threads, read on the GUI thread;
// both functions copy the text under one mutex.
void setServerLocale(const QString &locale);
QString serverLocale();

// Whether the server locale names a UTF-8 code set (isUtf8CodeSet); an empty locale does not.
bool serverUsesUtf8();

} // namespace NYX
