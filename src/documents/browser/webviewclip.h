#pragma once

#include <QPointer>
#include <QWidget>

// Holds the web view at display scales below 100 %: the view is laid out larger than the clip by the
// factor 1 / ratio, so the page fills the visible area once the scale shrinks it.
class WebViewClip : public QWidget
{
    Q_OBJECT

public:
    explicit WebViewClip(QWidget *parent = nullptr);

    void setView(QWidget *view);
    QSize sizeHint() const override;

    // The view's size for a clip of the given size at the device pixel ratio.
    static QSize viewSizeFor(const QSize &clipSize, qreal devicePixelRatio);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_view;
};
