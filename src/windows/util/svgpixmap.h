#pragma once

#include <QPixmap>
#include <QString>

namespace NYX {

// The SVG picture rendered onto a transparent pixmap of the height, its width keeping the picture's
// aspect ratio (rounded to the nearest pixel). A null pixmap when the file is missing or no valid SVG.
QPixmap renderSvgAtHeight(const QString &path, int height);

} // namespace NYX
