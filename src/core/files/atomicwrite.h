#pragma once

#include <QByteArray>
#include <QString>

namespace NYX {

// Replaces the file at path with bytes: the old file stays until the whole new one is written. False
// when that fails; *error (when given) then holds the reason.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace NYX
