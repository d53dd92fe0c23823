#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// The arithmetic of a form window's geometry, apart from the widgets so that every rule can be checked
// with plain numbers. Rectangles of the available area and of containers are in global coordinates.
namespace NYX::FormGeometryRules {

// Left to the top of the available area for a top-level form's height.
inline constexpr int availableHeightReserve = 40;
// Saved sizes of this or less are ignored.
inline constexpr int smallestSavedSize = 100;
// Edge drift within which a visually maximised form still counts as maximised.
inline constexpr int visualMaximizeTolerance = 2;
// Gap a snapped form keeps to a container, and the distance from which it snaps.
inline constexpr int snapGap = 5;
inline constexpr int snapDistance = 20;

// The size the saved "width" and "height" texts give a top-level form (empty text: not saved): a saved
// value above 100 replaces the current one, the width is at most the available width and the height at
// most the available height less 40 (never below 100). *apply is true when both are saved and above 100,
// i.e. when the form is to be resized at all. A container form passes an invalid area.
QSize savedSizeWithin(const QString &savedWidth, const QString &savedHeight, const QSize &current,
                      const QRect &available, bool *apply);

// The frame position that keeps a form of the client size with those frame margins inside the area,
// as near the saved frame position as possible; the saved position without a valid area.
QPoint restoreClamp(const QPoint &saved, const QSize &clientSize, const QMargins &frameMargins,
                    const QRect &available);

// The shift that brings the frame back into the area: the top (left) edge wins when the frame is taller
// (wider) than the area; (0, 0) when it lies inside or without a valid area.
QPoint safetyShift(const QRect &frame, const QRect &available);

// Whether a form still fills the rectangle a visual maximise gave it: each edge within 2 px.
bool keepsVisualMaximize(const QRect &maximized, const QRect &current);

// The position a form of that rectangle (frame position, size) snaps to beside the first container
// (frame rectangles, in order) it comes within 20 px of; none when it is near none.
std::optional<QPoint> snapPosition(const QRect &form, const QList<QRect> &containers);

// The first size of a form in a container or tab from its measured parts: the ring or action-panel
// width, the content width K and height, the ring-menu height and the chrome height C. At least
// 400 x 350, at most the room (an invalid room limits nothing).
QSize contentModeSize(int ringWidth, int contentWidth, int contentHeight, int ringHeight, int chromeHeight,
                      const QSize &room);

// Height a ring menu of that many visible options needs (0 without options).
int ringMenuHeight(int visibleOptions);

} // namespace NYX::FormGeometryRules
