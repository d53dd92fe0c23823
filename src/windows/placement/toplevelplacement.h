#pragma once

#include "windows/placement/windowplacement.h"

// The placement of a client without module containers or hosting windows: every program window is a
// top-level window that is shown, raised and activated on its own.
class TopLevelPlacement : public WindowPlacement
{
public:
    void formCreated(QWidget *form, QObject *controller) override;
    void formDisplayed(QWidget *form) override;
    void forceClose(QWidget *form) override;
    void placeForm(QWidget *form, QObject *controller, bool maximised) override;
    bool isActivationAllowed(const QWidget *widget) const override;
    void bringToFront(QWidget *form) override;
    void setTrainingMode(const QString &companyId) override;
};
