/*
 * Measures the frame around a window and turns window geometry into text for the diagnostic log.
 * The margins come from the window handle or from the widget's own rectangles, and the trace line
 * shows both sources beside the margins actually used, so a disagreement can be read from the log.
 * Nothing is cached: each call measures the widget again.
 */
#include "forms/geometry/windowgeometrylog.h"

#include "core/log/diagnosticlog.h"

#include <QWidget>
#include <QWindow>

namespace NYX {

namespace {

QString marginsText(const QMargins &m)
{
    return QStringLiteral("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
}

// The subtractions are ordered so that a frame outside the client area gives positive widths. Both
// right() and bottom() values are inclusive, so their differences need no correction: a client
// ending at 804 in a frame ending at 809 has a margin of 5.
QMargins derivedMargins(const QWidget *widget)
{
    const QRect geometry = widget->geometry();
    const QRect frame = widget->frameGeometry();
    return QMargins(geometry.left() - frame.left(), geometry.top() - frame.top(),
                    frame.right() - geometry.right(), frame.bottom() - geometry.bottom());
}

} // namespace

QMargins windowFrameMargins(const QWidget *widget)
{
    if (!widget)
        return QMargins();
    if (const QWindow *handle = widget->windowHandle()) {
        const QMargins margins = handle->frameMargins();
        // Four zeros count as no answer from the platform. A single nonzero side is enough to use
        // the handle's margins as they are.
        if (!margins.isNull())
            return margins;
    }
    return derivedMargins(widget);
}

QRect visualMaximizeRect(const QRect &available, const QMargins &frame)
{
    // The position is that of the client area, hence the added left and top margins. An area of
    // 1920x1080 at 0,0 with margins 1,30,1,1 gives 1917x1048 at 1,30.
    return QRect(available.x() + frame.left(), available.y() + frame.top(),
                 available.width() - frame.left() - frame.right() - 1,
                 available.height() - frame.top() - frame.bottom() - 1);
}

QString visualMaximizeText(const QRect &available, const QRect &wanted)
{
    return QStringLiteral(" target=%1x%2+%3+%4 wanted=%5x%6+%7+%8")
        .arg(available.width())
        .arg(available.height())
        .arg(available.x())
        .arg(available.y())
        .arg(wanted.width())
        .arg(wanted.height())
        .arg(wanted.x())
        .arg(wanted.y());
}

QString geometryText(const QRect &rect)
{
    // The sign is written separately from the absolute value so that exactly one stands before
    // each number: x -1920 and y 0 read "-1920+0".
    return QStringLiteral("%1x%2%3%4%5%6")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x() < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(qAbs(rect.x()))
        .arg(rect.y() < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(qAbs(rect.y()));
}

QString geometryTraceLine(const char *message, const QWidget *widget)
{
    const QString text = QString::fromLatin1(message);
    if (!widget)
        return QStringLiteral("GEOMTRACE %1 widget=null").arg(text);
    // Stays in the line when the widget has no window handle, which keeps that case distinct from
    // a handle reporting zeros.
    QString platform = QStringLiteral("(no-handle)");
    QString fallback;
    if (const QWindow *handle = widget->windowHandle()) {
        const QMargins margins = handle->frameMargins();
        platform = marginsText(margins);
        if (margins.isNull())
            fallback = QStringLiteral(" [null->fallback]");
    }
    // The texts are passed in one arg() call, which replaces the placeholders in a single pass.
    // With chained calls, a "%2" inside the message would be taken for a placeholder.
    return QStringLiteral(
               "GEOMTRACE %1 geom=%2 frame=%3 margins_used=%4 margins_platform=%5%6 margins_derived=%7 "
               "maximized=%8 visible=%9")
        .arg(text, geometryText(widget->geometry()), geometryText(widget->frameGeometry()),
             marginsText(windowFrameMargins(widget)), platform, fallback, marginsText(derivedMargins(widget)),
             widget->isMaximized() ? QStringLiteral("1") : QStringLiteral("0"),
             widget->isVisible() ? QStringLiteral("1") : QStringLiteral("0"));
}

void writeSettingsLog(const QString &line)
{
    writeDiagnosticLog(QStringLiteral("settings.log"), line);
}

} // namespace NYX
