#pragma once

#include <QMargins>
#include <QString>

class QWidget;

namespace NYX {

// The frame the window system draws around a top-level widget: the margins of its window handle, else
// frame geometry minus geometry (zero margins for a widget that has neither). Null gives zero margins.
QMargins windowFrameMargins(const QWidget *widget);

// One trace line of a window's geometry for settings.log:
// "GEOMTRACE <label> geom=WxH+X+Y frame=WxH+X+Y margins_used=l,t,r,b margins_platform=l,t,r,b
// margins_derived=l,t,r,b maximized=0|1 visible=0|1"; margins_platform is followed by " (no handle)" when
// the widget has no window handle yet. "GEOMTRACE <label> widget=null" without a widget.
QString geometryTraceLine(const QString &label, const QWidget *widget);

// Appends a line to the diagnostic log "settings.log" (every geometry decision leaves one there).
void writeSettingsLog(const QString &text);

} // namespace NYX
