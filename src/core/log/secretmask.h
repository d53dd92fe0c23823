#pragma once

#include <QString>

namespace NYX {

// The text with the values of obvious password fields replaced by "***": "password=...", "passwd: ...",
// JSON members such as "password":"...", XML attributes such as PASSWORD="..." and elements such as
// <PASSWORD>...</PASSWORD> (names matched without case, including longer names like db_password).
// Everything else is left as it is. Used for diagnostic logs and incident texts.
QString maskSecrets(const QString &text);

} // namespace NYX
