#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace NYX {

// Puts a top-level window's frame (what QWidget::pos reports, the title bar included) at a position.
// Before the window manager has framed the window, the window system places the client area instead, so a
// window whose native window already exists would come up with its title bar above the position (above
// the screen at the top edge). The positioner moves the window now and once more as soon as the frame
// is known (waiting at most kWaitMs after it was shown); when the user drags the window before that, the
// user wins.
// GUI thread.
class FramePositioner : public QObject
{
    Q_OBJECT

public:
    static constexpr int kWaitMs = 5000;

    // Moves the window's frame to the position; the positioner lives as long as it has work to do.
    static void place(QWidget *window, const QPoint &framePosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FramePositioner(QWidget *window, const QPoint &framePosition);
    // Moves the frame there once the frame is known; true when done.
    bool tryPlace();
    void poll();

    QPointer<QWidget> m_window;
    QPoint m_position;
    QElapsedTimer m_shown;
};

} // namespace NYX
