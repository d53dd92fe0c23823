#pragma once

class ModuleContainer;
class ScreenHandler;

namespace NYX::Placement {

// The module container in which a program's auxiliary window (an editor, a chart window, a help window)
// is shown while MDI mode is on: the container around the program's current form, else the container of
// the program or of one of its RUN parents (through the handler, else the pid), else the container of the
// nearest module context up the RUN chain, else the first visible container of the company. Containers of
// another company are never chosen. Null (the window stands on its own) when none fits or MDI is off.
// Every step leaves a "PICK-AUX" line in mdi.log. GUI thread.
ModuleContainer *pickAuxContainer(ScreenHandler *handler);

} // namespace NYX::Placement
