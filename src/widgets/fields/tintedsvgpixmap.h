#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The single-colour SVG file drawn in the colour and scaled, keeping its aspect ratio, to the size.
// Pixmaps are kept in a process-wide cache keyed by file, colour and size until the next theme change,
// so fields sharing an icon share one pixmap. GUI thread only.
QPixmap tintedSvgPixmap(const QString &file, const QString &color, const QSize &size);
