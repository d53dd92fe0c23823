#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a file; empty when it cannot be read.
QByteArray readFileBytes(const QString &path);
// Replaces the file with the bytes, creating its folder; false when not every byte was written.
bool writeFileBytes(const QString &path, const QByteArray &data);
