#pragma once

#include "windows/containers/activebordermdisubwindow.h"

// The MDI sub-window of a 4GL form. Its title bar has no close button (the container removes the hint);
// a close is handed to the form first, which answers it through the 4GL close protocol: a form that
// refuses keeps its sub-window.
class FglMdiSubWindow : public ActiveBorderMdiSubWindow
{
    Q_OBJECT

public:
    explicit FglMdiSubWindow(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
