#pragma once

#include <QPixmap>
#include <QString>

// Cells of a screen array that name a picture of the resources ("pics/..."): the table model shows the
// picture in place of the text. GUI thread only.

// True when the text contains ".png", ".jpg", ".jpeg" or ".gif" (case-sensitive).
bool isImageName(const QString &text);

// The picture ":pics/<name>", read once per name and kept for the life of the process; a missing picture
// is kept as a null picture.
QPixmap cellPixmap(const QString &name);
