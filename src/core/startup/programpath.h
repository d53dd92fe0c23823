#pragma once

#include <QString>

namespace NYX {

// The program path as the program was started (its first command-line argument), stored at start-up.
QString programPath();
void setProgramPath(const QString &path);

} // namespace NYX
