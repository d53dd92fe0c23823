#pragma once

#include <QMap>
#include <QString>

namespace NYX {

// The folder of the running program (the installation folder); also known before the application object
// exists.
QString installationDir();

// The entries of the first "WINDOWS" element of a "versions.xml" file: child tag name -> text. Empty when
// the file is missing, is no XML or has no such element. Logs "key: <key> - value: <value>" per entry.
QMap<QString, QString> readVersionsXml(const QString &path);

// "NYX_CHECKSUM" of the installation's "versions.xml", read on the first call and kept; empty when it
// cannot be read. Thread-safe.
QString readBuildId();

} // namespace NYX
