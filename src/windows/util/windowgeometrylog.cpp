/*
 * Turns a widget's geometry and frame margins into one trace line and passes text to the settings
 * log. Margins have two sources, the native window's report and the difference between the
 * widget's two rectangles. The trace prints both beside the choice of windowFrameMargins, so a
 * disagreement shows.
 */
#include "windows/util/windowgeometrylog.h"

#include "core/log/diagnosticlog.h"

#include <QRect>
#include <QWidget>
#include <QWindow>

namespace NYX {

namespace {

const QLatin1StringView kSettingsLog("settings.log");

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

QString marginsText(const QMargins &margins)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(margins.left())
        .arg(margins.top())
        .arg(margins.right())
        .arg(margins.bottom());
}

// Each side is the distance from frame edge to client edge: a frame left of 100 and an inner left
// of 108 give 8. Right and bottom are subtracted the other way round to stay positive.
QMargins derivedMargins(const QWidget *widget)
{
    const QRect frame = widget->frameGeometry();
    const QRect inner = widget->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

const QWindow *handleOf(const QWidget *widget)
{
    // A child widget is answered by its top-level window's handle, whereas derivedMargins measures
    // the widget it is given.
    const QWidget *window = widget->window();
    return window ? window->windowHandle() : nullptr;
}

} // namespace

QMargins windowFrameMargins(const QWidget *widget)
{
    if (!widget)
        return QMargins();
    if (const QWindow *handle = handleOf(widget))
        return handle->frameMargins();
    return derivedMargins(widget);
}

QString geometryTraceLine(const QString &label, const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("GEOMTRACE %1 widget=null").arg(label);
    const QWindow *handle = handleOf(widget);
    const QMargins platform = handle ? handle->frameMargins() : QMargins();
    // A single arg() call fills all nine places in one pass, so a "%2" inside the label is not
    // replaced.
    return QStringLiteral("GEOMTRACE %1 geom=%2 frame=%3 margins_used=%4 margins_platform=%5%6 "
                          "margins_derived=%7 maximized=%8 visible=%9")
        .arg(label, rectText(widget->geometry()), rectText(widget->frameGeometry()),
             marginsText(windowFrameMargins(widget)), marginsText(platform),
             handle ? QString() : QStringLiteral(" (no handle)"), marginsText(derivedMargins(widget)),
             widget->isMaximized() ? QStringLiteral("1") : QStringLiteral("0"),
             widget->isVisible() ? QStringLiteral("1") : QStringLiteral("0"));
}

void writeSettingsLog(const QString &text)
{
    writeDiagnosticLog(QString(kSettingsLog), text);
}

} // namespace NYX
