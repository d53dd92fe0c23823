#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QObject;

namespace NYX {

// Position, size and maximised state of a window as kept in a settings.ini group ("width", "height",
// "posX", "posY", "windowIsMaximized"). The position is the frame's (what QWidget::pos reports: the corner
// of the title bar), the size the client area's, so that a window put back where it was saved does not
// creep by its frame from start to start (module containers keep their client area, on purpose).
struct WindowGeometryRecord
{
    QRect rect;                // the normal geometry: frame position, client size; invalid when none is known
    bool maximized = false;    // the window was maximised
    bool valid = false;        // the record carries a rectangle, or at least the maximised state
    bool skipSize = false;     // the writer leaves "width" and "height" alone
    bool skipPosition = false; // the writer leaves "posX" and "posY" alone
};

// The rectangle shrunk to fit the bounds and moved inside them; unchanged for invalid or empty bounds.
QRect clampRectInto(const QRect &rect, const QRect &bounds);

// clampRectInto the available geometry of the screen under the rectangle's centre, else of the first
// geometry given (the primary screen of availableScreenGeometries()). Unchanged without geometries. For a
// record's rectangle (frame position, client size) this puts the title bar on the screen's work area.
QRect clampRectOntoScreens(const QRect &rect, const QList<QRect> &availableGeometries);

// A record of the given rectangle and state (the caller passes the normal geometry of a maximised
// window); without a widget an empty, invalid record.
WindowGeometryRecord captureWindowGeometry(const QObject *widget, bool maximized, const QRect &rect);

// The settings group of a window: "<context>--<name>", or the name alone when the context is empty or a
// corrupt number text. The name is the object name, or the class name (without namespace) when the
// object name is empty or all digits. Empty without an object.
QString windowSettingsKey(const QObject *object, const QString &context);

// Reads the group. Sizes below 50 give no rectangle; the record is then valid only when maximised.
WindowGeometryRecord readWindowGeometry(const QString &group);

// Writes the record into the group (nothing for an empty group). A maximised record stores only
// "windowIsMaximized" = "1" and keeps the last normal geometry; a normal one stores the size (unless
// skipped or below 50), the position (unless skipped, invalid or negative) and resets an existing
// "windowIsMaximized" to "0".
void writeWindowGeometry(const QString &group, const WindowGeometryRecord &record);

} // namespace NYX
