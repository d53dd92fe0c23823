/*
 * Centres one widget on another, then pushes the result back inside the usable area of the screen.
 */
#include "screen/util/windowcentring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace NYX {

void centreOverParent(QWidget *widget, const QWidget *parent)
{
    if (!widget || !parent)
        return;
    const QRect frame = parent->frameGeometry();
    QRect target(QPoint(0, 0), widget->frameGeometry().size());
    target.moveCenter(frame.center());

    const QScreen *screen = parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        if (target.right() > available.right())
            target.moveRight(available.right());
        if (target.bottom() > available.bottom())
            target.moveBottom(available.bottom());
        // Left and top come last so that they win: with 1200 pixels on a screen from 0 to 999, the
        // right edge pulls left to -200, and this step returns it to 0.
        if (target.left() < available.left())
            target.moveLeft(available.left());
        if (target.top() < available.top())
            target.moveTop(available.top());
    }
    widget->move(target.topLeft());
}

} // namespace NYX
