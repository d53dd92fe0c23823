#pragma once

#include <QStringList>

class QMimeData;

// The table-cell data of drags between screen-array tables (and the Gantt board): the texts of a cell
// reference joined by line feeds, UTF-8, under the MIME type below.
inline constexpr char tableCellMimeType[] = "application/x-nyx5-tablecell";

void setCellMimeData(QMimeData *data, const QStringList &texts);
// The texts split at line feeds (empty parts kept); empty without data of the type.
QStringList cellDataFromMime(const QMimeData *data);
