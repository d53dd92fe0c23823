/*
 * Keeps one child view sized from its clip, so each resize of the clip lays the view out again.
 */
#include "documents/browser/webviewclip.h"

#include <QResizeEvent>

#include <cmath>

WebViewClip::WebViewClip(QWidget *parent)
    : QWidget(parent)
{
}

void WebViewClip::setView(QWidget *view)
{
    m_view = view;
    view->setParent(this);
    setFocusProxy(view);
}

QSize WebViewClip::sizeHint() const
{
    return m_view ? m_view->sizeHint() : QWidget::sizeHint();
}

QSize WebViewClip::viewSizeFor(const QSize &clipSize, qreal devicePixelRatio)
{
    // Ratios above 1 count as 1. A clip 801 wide at ratio 0.5 gives 1602; rounding up leaves no
    // uncovered edge.
    const qreal ratio = qMin(devicePixelRatio, 1.0);
    return QSize(int(std::ceil(clipSize.width() / ratio)), int(std::ceil(clipSize.height() / ratio)));
}

void WebViewClip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(QRect(QPoint(0, 0), viewSizeFor(event->size(), devicePixelRatioF())));
}
