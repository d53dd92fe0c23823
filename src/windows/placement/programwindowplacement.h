#pragma once

#include "windows/placement/toplevelplacement.h"

// The placement of the running client: the program's window is linked to its RUN parent, then becomes a
// tab of a hosting window while module containers are off, or, with module containers on, a free window
// until the container manager takes the module's windows over. GUI thread.
class ProgramWindowPlacement : public TopLevelPlacement
{
public:
    // The process-wide instance the main window installs.
    static ProgramWindowPlacement &instance();

    void placeForm(QWidget *form, QObject *controller, bool maximised) override;
    void bringToFront(QWidget *form) override;
};
