#pragma once

#include <QList>
#include <QString>

class FglForm;
class QWidget;
class ScreenHandler;

// The RUN statement across screen controllers: a program that runs another announces it (RUNINFO), its
// window is blocked while the child runs (unless the RUN is of mode 2), the child's controller is linked
// to it when the child's first window is placed, and the family of windows rises together.
// GUI thread; every decision leaves a line in "mdi.log" (RUNINFO lines only with NYX_MDI_RUNINFO_LOG).
namespace NYX::RunLinking {

// A RUN starts (start true) or ends on the controller of the program that executes it.
void applyRuninfo(ScreenHandler &handler, int mode, const QString &command, bool start);

// Links the child controller to its run parent (the pending run parent, else the controller whose RUN
// child has the child's pid) when the child's window is placed. Nothing without both.
void setupTransientParentForRun(FglForm *form, ScreenHandler *child);

// The run parent a child's windows are placed beside: its live run parent, else its origin handler,
// else the controller whose RUN child it is; null when none.
ScreenHandler *placementParentOf(ScreenHandler *handler);

// Raises the windows of the handler's family (its waiting run parents and the children they wait for),
// the newest program's current window last and activated.
void raiseFamily(ScreenHandler &handler);

// The controller whose RUN child has that process pid while its RUN is in progress; null for 0 or less and
// when there is none. Each lookup is noted in "mdi.log".
ScreenHandler *findRunParentByChildPid(int childPid);
// The top-level window of the handler's newest visible window (the placeholder aside), else of its run
// parent's, origin handler's or reverse-linked parent's, and so on up the family; null when none shows one.
QWidget *findVisibleFamilyWindow(const ScreenHandler &handler);
// A program ends while others run: a mode-2 RUN it still waited to hand over goes to its run parent (else to
// the program whose RUN child it is), and the RUN of every program whose child it is has ended.
void handOverRuns(ScreenHandler &dying, const QList<ScreenHandler *> &others);

// The parent disable delay after a RUN start whose command names no program.
inline constexpr int parentDisableDelayMs = 1000;

} // namespace NYX::RunLinking
