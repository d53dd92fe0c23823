#pragma once

#include <QColor>

// The background the chart page takes for the theme in force: a near black under the dark theme, the
// window background otherwise.
QColor chartSurfaceColour();
