#include "widgets/table/tablegrid.h"

#include <QtGlobal>

QList<int> tableGridRowLines(int lines, int existingRows, int firstRow, int paddedRowHeight,
                             int viewportHeight, const std::function<int(int row)> &rowBottom, int *lastY)
{
    QList<int> result;
    existingRows = qBound(0, existingRows, lines);
    // The first visible row is a model row whenever there are any; a padding row follows the row before
    // it, and without model rows the first one starts at the top.
    const int first = qBound(0, firstRow, qMax(0, existingRows - 1));
    int y = -1;
    for (int row = first; row < lines; ++row) {
        y = row < existingRows ? rowBottom(row) : y + paddedRowHeight;
        if (y < 0)
            continue;
        if (y > viewportHeight)
            break;
        result.append(y);
    }
    if (lastY)
        *lastY = y;
    return result;
}
