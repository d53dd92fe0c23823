/*
 * Reads the screen layout from Qt and checks stored window positions against it. Without a
 * QGuiApplication the queries return empty results, and the clamping then passes positions
 * through, so these functions can also be called in a console process.
 */
#include "core/geometry/virtualdesktop.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace NYX {

namespace {

QString rectText(const QRect &rect)
{
    QString text;
    // The temporary QDebug ends with this statement, which ensures the text is complete before it
    // is returned.
    QDebug(&text).nospace() << rect;
    return text;
}

} // namespace

QRect virtualDesktopRect()
{
    // The cast also yields null when no application object exists yet.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QRect();
    QRect desktop;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        desktop = primary->virtualGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    return desktop;
}

QList<QRect> availableScreenGeometries()
{
    QList<QRect> geometries;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return geometries;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        geometries.append(primary->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            geometries.append(screen->availableGeometry());
    }
    return geometries;
}

QPoint clampPointToDesktop(int x, int y, const QRect &desktop)
{
    if (desktop.isEmpty())
        return QPoint(x, y);
    // QRect::right() is left + width - 1: on a desktop from 0 with width 1920 it is 1919, so x =
    // 1918 is kept and 1919 becomes 0.
    if (x < desktop.left() || x >= desktop.right()) {
        qDebug().noquote()
            << QStringLiteral("Invalid PosX: %1 (virtual desktop:%2)").arg(x).arg(rectText(desktop));
        x = 0;
    }
    if (y < desktop.top() || y >= desktop.bottom()) {
        qDebug().noquote()
            << QStringLiteral("Invalid PosY: %1 (virtual desktop:%2)").arg(y).arg(rectText(desktop));
        y = 0;
    }
    return QPoint(x, y);
}

QPoint clampToVirtualDesktop(int x, int y)
{
    return clampPointToDesktop(x, y, virtualDesktopRect());
}

} // namespace NYX
