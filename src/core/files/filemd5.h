#pragma once

#include <QString>

namespace NYX {

// The MD5 digest of the whole file as 32 lower-case hexadecimal digits; "-1" when the file cannot be
// opened or read. Takes no lock (callers hashing settings.ini hold settingsIniMutex() around it).
QString fileMd5Hex(const QString &path);

} // namespace NYX
