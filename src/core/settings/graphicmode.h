#pragma once

#include <QString>

namespace NYX {

// graphic.json in the settings folder holds one decimal number: "0" switches the client to software
// OpenGL at its next start, "1" does not.

// The stored number; -1 when the file is missing or unreadable, 0 when its text is no number.
int readGraphicMode();

// Replaces the file's content with the text (creating the folder); does nothing when it cannot be written.
void writeGraphicMode(const QString &mode);

} // namespace NYX
