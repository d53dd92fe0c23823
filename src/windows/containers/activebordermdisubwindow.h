#pragma once

#include <QMdiSubWindow>

#include <functional>

// The MDI sub-window of a module container for any widget that is not a 4GL form (editors, chart
// windows, help windows). It draws the gold border of the active sub-window while the active-window glow
// is on, and reports an accepted close to its container, which then chooses the next active window.
class ActiveBorderMdiSubWindow : public QMdiSubWindow
{
    Q_OBJECT

public:
    // Called after an accepted close with whether this was the area's current sub-window when the close
    // began.
    using AfterCloseCallback = std::function<void(bool wasCurrent)>;

    static constexpr qreal borderWidth = 2.0;

    explicit ActiveBorderMdiSubWindow(QWidget *parent = nullptr);

    void setAfterCloseCallback(AfterCloseCallback callback) { m_afterClose = std::move(callback); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    AfterCloseCallback m_afterClose;
};
