#pragma once

#include <QString>

namespace NYX {

// The process-wide 4GL program environment (`programEnvironment`): the name/value pairs the server sends
// at program start (DBDATE, DBMONEY, A4GL_NUMERIC, ...). The 4GL value functions read it at every call.
// Safe to use from any thread.

// The value stored under the name; an empty text when the name was never set.
QString programEnvironmentValue(const QString &name);

// Stores the value under the name, replacing an earlier one.
void setProgramEnvironmentValue(const QString &name, const QString &value);

// Forgets every stored value.
void clearProgramEnvironment();

} // namespace NYX
