#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

class QWidget;

// Frame margins of top-level windows and the geometry lines of the diagnostic log "settings.log", shared by
// the module containers, the hosting windows and the forms. GUI thread.
namespace NYX {

// The window frame widths of a top-level widget: the window handle's frame margins, derived from frame
// geometry minus geometry when there is no handle or all four are 0. Zero margins for null.
QMargins windowFrameMargins(const QWidget *widget);

// "800x600+10-5": width, height, then x and y each with its sign.
QString geometryText(const QRect &rect);

// One "GEOMTRACE <message> geom=... frame=... margins_used=... margins_platform=... margins_derived=...
// maximized=0|1 visible=0|1" line describing the widget's geometry.
QString geometryTraceLine(const char *message, const QWidget *widget);

// The client geometry of a visual maximise on the available area with the window's frame margins: the frame
// fits inside the area, the client area is one pixel narrower and lower.
QRect visualMaximizeRect(const QRect &available, const QMargins &frame);

// " target=800x600+0+0 wanted=790x570+5+25": the available area and the geometry a visual maximise gave,
// appended to its trace line.
QString visualMaximizeText(const QRect &available, const QRect &wanted);

// Appends the line to "settings.log".
void writeSettingsLog(const QString &line);

} // namespace NYX
