#pragma once

#include <QByteArray>
#include <QString>

namespace NYX {

// The text of a page or document file: UTF-8 when the bytes are valid UTF-8, else Latin-1.
QString decodeUtf8OrLatin1(const QByteArray &bytes);

} // namespace NYX
