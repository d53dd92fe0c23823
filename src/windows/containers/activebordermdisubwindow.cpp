/*
 * Paints a frame on top of the finished sub-window while it is the active one, and tells a
 * callback about an accepted close.
 */
#include "windows/containers/activebordermdisubwindow.h"

#include "core/settings/localsettings.h"
#include "appearance/theme/colorroles.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPainter>
#include <QPen>

ActiveBorderMdiSubWindow::ActiveBorderMdiSubWindow(QWidget *parent)
    : QMdiSubWindow(parent)
{
}

void ActiveBorderMdiSubWindow::paintEvent(QPaintEvent *event)
{
    QMdiSubWindow::paintEvent(event);
    if (!NYX::activeWindowGlowEnabled())
        return;
    const QMdiArea *area = mdiArea();
    if (!area || area->activeSubWindow() != this)
        return;
    QPainter painter(this);
    QPen pen(brandAccentColor(), borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on the line, so the inset of 1 keeps the whole stroke inside
    // the widget.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void ActiveBorderMdiSubWindow::closeEvent(QCloseEvent *event)
{
    const QMdiArea *area = mdiArea();
    // Read before the base class handles the close, which can change the area's current
    // sub-window.
    const bool wasCurrent = area && area->currentSubWindow() == this;
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted() && m_afterClose)
        m_afterClose(wasCurrent);
}
