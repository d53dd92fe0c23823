#pragma once

#include <QList>

#include <functional>

// Where a screen-array table draws the horizontal lines of its own grid, in viewport coordinates. The
// table has lines rows of which the first existingRows are model rows; the rest are padding rows (an
// INPUT ARRAY shown in display mode keeps its page size) of paddedRowHeight pixels each, after the last
// model row. rowBottom gives the last pixel row of a model row. The walk starts at firstRow, the row at
// the top of the viewport, so that a long array costs only its visible rows; rows above the viewport
// (negative y) draw nothing, and the walk ends at the first line below viewportHeight, whose y is also
// given back in lastY (the bottom of the vertical lines).
QList<int> tableGridRowLines(int lines, int existingRows, int firstRow, int paddedRowHeight,
                             int viewportHeight, const std::function<int(int row)> &rowBottom, int *lastY);
