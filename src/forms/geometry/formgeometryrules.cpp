/*
 * Computes sizes and positions for form windows from plain values, without touching a widget or
 * keeping state between calls. Size functions take a wish or a measurement and limit it, while
 * position functions return a place or a shift that the caller has to apply. An invalid area or
 * room switches the limits off instead of giving an empty result. Far edges are mostly worked out
 * as start plus length, one past the last pixel, because QRect::right() and bottom() name the last
 * pixel itself.
 */
#include "forms/geometry/formgeometryrules.h"

#include <algorithm>
#include <cstdlib>

namespace NYX::FormGeometryRules {

namespace {

constexpr int contentModeMinWidth = 400;
constexpr int contentModeMinHeight = 350;
constexpr int contentModeWidthExtra = 20;
constexpr int ringOptionHeight = 36;
constexpr int ringMenuExtra = 75;

// The saved value when it is a number above 100, else the fallback.
int savedOr(const QString &text, int fallback)
{
    // Empty or non-numeric text leaves ok false and gives the fallback. The limit itself is
    // excluded: "100" falls back, "101" is taken.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > smallestSavedSize ? value : fallback;
}

// The same test as savedOr, kept apart because the value savedOr returns doesn't tell whether it
// was saved or is the fallback.
bool usable(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > smallestSavedSize;
}

// The shift along one axis that brings [low, high) inside [areaLow, areaHigh).
int axisShift(int low, int high, int areaLow, int areaHigh)
{
    // The low edge is tested first, so a range hanging out at both ends is aligned with the start
    // of the area.
    if (low < areaLow)
        return areaLow - low;
    if (high > areaHigh) {
        const int shift = areaHigh - high;
        // Moving back from the far edge must not push the start out. For 10 to 2010 in an area 0
        // to 1920 the shift -90 would start at -80, so -10 is returned; 1500 to 2000 simply moves
        // by -80.
        return low + shift < areaLow ? areaLow - low : shift;
    }
    return 0;
}

// Ranges that only touch don't overlap: 0 to 10 and 10 to 20 give false.
bool overlaps(int lowA, int highA, int lowB, int highB)
{
    return lowA < highB && lowB < highA;
}

} // namespace

QSize savedSizeWithin(const QString &savedWidth, const QString &savedHeight, const QSize &current,
                      const QRect &available, bool *apply)
{
    int width = savedOr(savedWidth, current.width());
    int height = savedOr(savedHeight, current.height());
    if (available.isValid()) {
        width = std::min(width, available.width());
        // Applies to the current height as well as a saved one. With 1080 available, 1200 becomes
        // 1040; with 120 available the limit is 100, not 80.
        height = std::min(height, std::max(available.height() - availableHeightReserve, smallestSavedSize));
    }
    // One usable value is not enough, although the returned size then mixes it with the current
    // other dimension.
    if (apply)
        *apply = usable(savedWidth) && usable(savedHeight);
    return QSize(width, height);
}

QPoint restoreClamp(const QPoint &saved, const QSize &clientSize, const QMargins &frameMargins,
                    const QRect &available)
{
    if (!available.isValid())
        return saved;
    const int right = available.left() + available.width() - clientSize.width() - frameMargins.left() -
                      frameMargins.right();
    const int bottom = available.top() + available.height() - clientSize.height() - frameMargins.top() -
                       frameMargins.bottom();
    // The inner max keeps the upper bound from falling below the left edge when the form is wider
    // than the area, which pins it to the left. With an area from 0 to 1920, a client width of 800
    // and margins of 5 and 5, the bound is 1110, so a saved 1500 becomes 1110.
    const int x = std::max(available.left(), std::min(saved.x(), std::max(available.left(), right)));
    const int y = std::max(available.top(), std::min(saved.y(), std::max(available.top(), bottom)));
    return QPoint(x, y);
}

QPoint safetyShift(const QRect &frame, const QRect &available)
{
    if (!available.isValid())
        return QPoint();
    const int dx = axisShift(frame.left(), frame.left() + frame.width(), available.left(),
                             available.left() + available.width());
    const int dy = axisShift(frame.top(), frame.top() + frame.height(), available.top(),
                             available.top() + available.height());
    return QPoint(dx, dy);
}

bool keepsVisualMaximize(const QRect &maximized, const QRect &current)
{
    // Edges are compared one by one, so a shift of the whole window counts as drift even if its
    // size is unchanged.
    const auto near = [](int a, int b) { return std::abs(a - b) <= visualMaximizeTolerance; };
    return near(maximized.left(), current.left()) && near(maximized.top(), current.top()) &&
           near(maximized.right(), current.right()) && near(maximized.bottom(), current.bottom());
}

std::optional<QPoint> snapPosition(const QRect &form, const QList<QRect> &containers)
{
    // Edges are exclusive here: a form snapped to the right of a container starts 5 px after its last
    // column.
    const int left = form.left();
    const int top = form.top();
    const int right = form.left() + form.width();
    const int bottom = form.top() + form.height();
    // The first matching container wins, not the nearest, and its sides are tried in the order
    // right, left, below, above. A form already resting at its gap matches too and gets that place
    // back.
    for (const QRect &container : containers) {
        const int cLeft = container.left();
        const int cTop = container.top();
        const int cRight = container.left() + container.width();
        const int cBottom = container.top() + container.height();
        const bool vertical = overlaps(top, bottom, cTop, cBottom);
        const bool horizontal = overlaps(left, right, cLeft, cRight);
        const int alignedTop = std::abs(cTop - top) < snapDistance ? cTop : top;
        // With a container ending at 300, a form at 318 is 13 px from the target 305 and snaps
        // there. Exactly 20 px away it stays. Only side snaps align the tops; snaps below or above
        // keep the form's left.
        if (vertical && std::abs(left - cRight - snapGap) < snapDistance)
            return QPoint(cRight + snapGap, alignedTop);
        if (vertical && std::abs(right - cLeft + snapGap) < snapDistance)
            return QPoint(cLeft - (form.width() + snapGap), alignedTop);
        if (horizontal && std::abs(top - cBottom - snapGap) < snapDistance)
            return QPoint(left, cBottom + snapGap);
        if (horizontal && std::abs(bottom - cTop + snapGap) < snapDistance)
            return QPoint(left, cTop - (form.height() + snapGap));
    }
    return std::nullopt;
}

QSize contentModeSize(int ringWidth, int contentWidth, int contentHeight, int ringHeight, int chromeHeight,
                      const QSize &room)
{
    int height = std::max(chromeHeight + std::max(contentHeight, ringHeight), contentModeMinHeight);
    int width = std::max(ringWidth + contentWidth + contentModeWidthExtra, contentModeMinWidth);
    if (room.isValid()) {
        // The room is applied after the minimums and therefore beats them. Widths 150 and 200 plus
        // 20 give 370, raised to 400, but a room 380 wide brings that down to 380.
        height = std::min(height, room.height());
        width = std::min(width, room.width());
    }
    return QSize(width, height);
}

int ringMenuHeight(int visibleOptions)
{
    // Five options need 255 px. The 0 without options lets the content height decide in
    // contentModeSize.
    return visibleOptions > 0 ? ringOptionHeight * visibleOptions + ringMenuExtra : 0;
}

} // namespace NYX::FormGeometryRules
