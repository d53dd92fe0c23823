#pragma once

#include <QByteArray>
#include <QStringView>

namespace NYX {

// Appends the UTF-8 bytes of text to out without a temporary array (what out += text.toUtf8() gives).
void appendUtf8(QByteArray &out, QStringView text);

} // namespace NYX
