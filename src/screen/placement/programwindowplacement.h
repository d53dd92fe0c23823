#pragma once

#include "windows/placement/toplevelplacement.h"

// The placement of the running client: the program's window is linked to its RUN parent, then becomes a
// tab of a hosting window while module containers are off, or, with module containers on, a sub-window of
// its module's container (a free window when the program names no module). GUI thread.
class ProgramWindowPlacement : public TopLevelPlacement
{
public:
    // The process-wide instance the main window installs.
    static ProgramWindowPlacement &instance();

    void placeForm(QWidget *form, QObject *controller, bool maximised) override;
    bool isActivationAllowed(const QWidget *widget) const override;
    void bringToFront(QWidget *form) override;
    void setTrainingMode(const QString &companyId) override;
};
