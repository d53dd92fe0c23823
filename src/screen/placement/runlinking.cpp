/*
 * Tracks which program started which by RUN, so that a new window finds its parent. Starting a RUN
 * puts the program in the shared pending slot and, unless the mode is 2, blocks its form. When the
 * child's window is placed, that slot, or else a search by process id, becomes the runParent link.
 * The end of the RUN resets the fields and frees the form. A mode-2 RUN is also remembered in
 * fields of its own, so it survives other RUNs and can pass to another program. Placement and
 * raising follow these links.
 */
#include "screen/placement/runlinking.h"

#include "core/log/diagnosticlog.h"
#include "core/log/functiontrace.h"
#include "core/log/traceswitches.h"
#include "forms/fglform.h"
#include "screen/dialog/launchanimation.h"
#include "screen/registry/programregistry.h"
#include "screen/screenhandler.h"
#include "windows/hosting/hostingwindow.h"

#include <QList>
#include <QSet>
#include <QTimer>

#include <cstdio>

namespace NYX::RunLinking {

namespace {

// In this mode the parent's form is not blocked when the RUN starts, and raiseFamily does not
// follow the link.
constexpr int kKeepsParentUsable = 2;
const QLatin1StringView kFglgo("fglgo");
const QLatin1StringView kTextUi("AFGL_UI=TUI");
const QLatin1StringView kProgramPrefix("p_");

QString hex(const void *pointer)
{
    return QString::number(reinterpret_cast<quintptr>(pointer), 16);
}

// A null handler and a placeholder form both count as having no window to link to.
bool hasRealForm(const ScreenHandler *handler)
{
    const FglForm *form = handler ? handler->currentForm() : nullptr;
    return form && !form->isPlaceholder;
}

// The switch covers the RUNINFO lines only; the SETUP and LOOKUP lines are written without asking
// it.
void runinfoLog(const QString &text)
{
    if (mdiRuninfoLogEnabled())
        writeMdiLog(text);
}

// Without a form the trace shows enabled=-1, which keeps that case apart from a disabled form (0).
void traceFormState(const ScreenHandler &handler, int mode, bool start)
{
    const FglForm *form = handler.currentForm();
    traceFunction(QStringLiteral("ScreenHandler"), QStringLiteral("setRuninfo"),
                  QStringLiteral("mode=%1 start=%2 form=%3 enabled=%4")
                      .arg(mode)
                      .arg(start ? 1 : 0)
                      .arg(form ? form->windowName : QStringLiteral("<null>"))
                      .arg(form ? (form->isEnabled() ? 1 : 0) : -1));
}

void startRun(ScreenHandler &handler, int mode, const QString &command)
{
    FglForm *form = handler.currentForm();
    // A program without a real window does not take the pending slot and leaves an entry of
    // another program in place. Its RUN fields are still set below, so it can be found by the
    // child's process id.
    if (hasRealForm(&handler)) {
        ScreenHandler *pending = ScreenHandler::pendingRunParent();
        // There is one slot for all programs. If A has started a child whose window is not up yet
        // and B now starts one, B replaces A. The animation of A is stopped here, because linking
        // a child through the slot will now stop only that of B.
        if (pending && pending != &handler) {
            std::fprintf(stderr,
                         "GUI: setRuninfo overriding pendingRunParent old=%p oldMode=%d new=%p newMode=%d\n",
                         static_cast<void *>(pending), ScreenHandler::pendingRunParentMode(),
                         static_cast<void *>(&handler), mode);
            runinfoLog(QStringLiteral("RUNINFO override pendingRunParent old=%1 oldMode=%2 new=%3 newMode=%4")
                           .arg(hex(pending))
                           .arg(ScreenHandler::pendingRunParentMode())
                           .arg(hex(&handler))
                           .arg(mode));
            pending->stopLaunchAnimation();
        }
        ScreenHandler::setPendingRunParent(&handler, mode);
        runinfoLog(QStringLiteral("RUNINFO pending set handler=%1 processPid=%2 mode=%3")
                       .arg(hex(&handler))
                       .arg(handler.pid())
                       .arg(mode));
        // "fglgo p_order" starts the animation, while "AFGL_UI=TUI fglgo p_order" does not, since
        // a text-mode program is not expected to open a window that would end it.
        if (command.contains(kFglgo) && !command.contains(kTextUi))
            handler.startLaunchAnimation();
    } else {
        runinfoLog(
            QStringLiteral("RUNINFO skip pendingRunParent (form-less handler) handler=%1 processPid=%2")
                .arg(hex(&handler))
                .arg(handler.pid()));
    }

    handler.b_runinfo = true;
    handler.i_mode = mode;
    const QStringList words = command.split(QLatin1Char(' '));
    // The first word that begins with "p_" is taken: "fglgo p_order 5" gives "p_order". The prefix
    // has to start the word, so "bin/p_order" does not count.
    for (const QString &word : words) {
        if (word.startsWith(kProgramPrefix)) {
            handler.programm_name_run = word;
            break;
        }
    }

    if (mode != kKeepsParentUsable) {
        if (handler.programm_name_run.isEmpty()) {
            // With no known program name the form is blocked only after a delay, so a short
            // command that ends sooner never blocks it. A timer already running is kept, not
            // restarted. The form owns the timer, which therefore cannot outlive it.
            if (!handler.parentDisableTimer && form) {
                auto *timer = new QTimer(form);
                timer->setSingleShot(true);
                timer->setInterval(parentDisableDelayMs);
                QObject::connect(timer, &QTimer::timeout, form, &FglForm::disableForm);
                handler.parentDisableTimer = timer;
                timer->start();
            }
        } else if (form) {
            // A named program is expected to bring its own window, so the parent is blocked
            // without delay.
            form->disableForm();
        }
        // The wait cursor appears at once, even while the blocking itself is still delayed.
        if (form)
            form->setCursor(Qt::WaitCursor);
    } else if (!handler.programm_name_run.isEmpty()) {
        // The name is copied because a later RUN in another mode overwrites programm_name_run, and
        // its end clears it; endRun restores the mode-2 RUN from this copy.
        handler.mode2ProgramName = handler.programm_name_run;
        handler.mode2Pending = true;
        runinfoLog(
            QStringLiteral("RUNINFO mode2 pending start handler=%1 processPid=%2 programm_name_run='%3'")
                .arg(hex(&handler))
                .arg(handler.pid())
                .arg(handler.mode2ProgramName));
    }
    handler.runCommand = command;
}

void endRun(ScreenHandler &handler, int mode)
{
    // After a mode-2 RUN the slot stays, so a child whose window opens later can still be linked
    // to this program.
    if (ScreenHandler::pendingRunParent() == &handler && mode != kKeepsParentUsable) {
        ScreenHandler::setPendingRunParent(nullptr, 0);
        runinfoLog(QStringLiteral("RUNINFO pending cleared handler=%1 processPid=%2")
                       .arg(hex(&handler))
                       .arg(handler.pid()));
    }
    // Has to happen before the form is enabled below: a timer that fired later would block the
    // form again with no RUN left to free it. Deleting null does nothing when no timer was
    // started.
    delete handler.parentDisableTimer.data();

    if (mode != kKeepsParentUsable) {
        // The child that is ending may have a mode-2 RUN of its own still waiting for a window.
        // This program takes it over, so that the grandchild keeps a parent. The search needs
        // p_pid_p and therefore has to run before the field is reset.
        if (handler.p_pid_p > 0) {
            const QList<ScreenHandler *> handlers = ProgramRegistry::screenHandlers();
            for (ScreenHandler *child : handlers) {
                if (child == &handler || child->pid() != handler.p_pid_p || !child->mode2Pending ||
                    child->mode2ProgramName.isEmpty())
                    continue;
                handler.mode2ProgramName = child->mode2ProgramName;
                handler.mode2Pending = true;
                // Cleared at the child so that the same RUN is not held by two programs.
                child->mode2Pending = false;
                child->mode2ProgramName.clear();
                runinfoLog(QStringLiteral("RUNINFO inherit mode2 handler=%1 processPid=%2 from=%3 "
                                          "programm_name_run='%4'")
                               .arg(hex(&handler))
                               .arg(handler.pid())
                               .arg(hex(child))
                               .arg(handler.mode2ProgramName));
                break;
            }
        }
        handler.programm_name_run.clear();
        handler.b_runinfo = false;
        handler.p_pid_p = 0;
        handler.i_mode = 0;
        // The fields now describe the mode-2 RUN again. If "p_a" was started in mode 2 and "p_b"
        // afterwards in mode 0, the end of "p_b" leaves programm_name_run at "p_a", b_runinfo true
        // and i_mode 2.
        if (handler.mode2Pending && !handler.mode2ProgramName.isEmpty()) {
            handler.programm_name_run = handler.mode2ProgramName;
            handler.b_runinfo = true;
            handler.i_mode = kKeepsParentUsable;
            runinfoLog(QStringLiteral("RUNINFO restore mode2 handler=%1 processPid=%2 programm_name_run='%3'")
                           .arg(hex(&handler))
                           .arg(handler.pid())
                           .arg(handler.programm_name_run));
        }
    }

    if (FglForm *form = handler.currentForm()) {
        form->setEnabled(true);
        form->setCursor(Qt::ArrowCursor);
    }
}

// Links the child to the parent when the parent shows a real window; true when linked.
bool link(ScreenHandler *child, ScreenHandler *parent, const char *source)
{
    // The parent must not be null, since the log line reads its process id; both callers check
    // that.
    if (!hasRealForm(parent)) {
        writeMdiLog(
            QStringLiteral("SETUP parent handler has no real form (handler=%1 processPid=%2) — abort linkage")
                .arg(hex(parent))
                .arg(parent->pid()));
        return false;
    }
    // Has to be worked out before the slot is cleared further down, because the mode and the
    // animation depend on it.
    const bool fromPending = parent == ScreenHandler::pendingRunParent();
    child->runParent = parent;
    child->containerParentFallback = parent;
    // Marks the link as proven, so a later call of setupTransientParentForRun for this child
    // leaves it alone.
    child->runParentFromActiveOrigin = false;
    // The mode travels with the slot. For a parent found by process id the caller has already set
    // it from i_mode.
    if (fromPending)
        child->m_runParentMode = ScreenHandler::pendingRunParentMode();
    writeMdiLog(QStringLiteral("SETUP linked childProcessPid=%1 parentProcessPid=%2 mode=%3 source=%4")
                    .arg(child->pid())
                    .arg(parent->pid())
                    .arg(child->m_runParentMode)
                    .arg(QLatin1String(source)));
    std::fprintf(stderr, "GUI: linkChildToParent child=%p parent=%p m_runParentMode=%d\n",
                 static_cast<void *>(child), static_cast<void *>(parent), child->m_runParentMode);
    if (fromPending) {
        parent->stopLaunchAnimation();
        ScreenHandler::setPendingRunParent(nullptr, 0);
    }
    // The waiting RUN now has its child. If the mark stayed, the end of another RUN would bring it
    // back in endRun, or handOverRuns would pass it on.
    if (parent->mode2Pending) {
        writeMdiLog(
            QStringLiteral("SETUP clearing parent's pending mode2 slot handler=%1 processPid=%2 was='%3'")
                .arg(hex(parent))
                .arg(parent->pid())
                .arg(parent->mode2ProgramName));
        parent->mode2Pending = false;
        parent->mode2ProgramName.clear();
    }
    return true;
}

} // namespace

void applyRuninfo(ScreenHandler &handler, int mode, const QString &command, bool start)
{
    if (protoTraceEnabled()) {
        std::fprintf(stderr, "GUI: setRuninfo entered, this=%p start=%d mode=%d p_fglform=%p\n",
                     static_cast<void *>(&handler), start ? 1 : 0, mode,
                     static_cast<void *>(handler.currentForm()));
    }
    runinfoLog(QStringLiteral("RUNINFO handler=%1 start=%2 mode=%3 processPid=%4 cmd=%5")
                   .arg(hex(&handler))
                   .arg(start ? 1 : 0)
                   .arg(mode)
                   .arg(handler.pid())
                   .arg(command));
    if (start)
        startRun(handler, mode, command);
    else
        endRun(handler, mode);
    // Traced after the change, so the enabled value shows the effect of the call; a delayed
    // blocking still shows the form as enabled.
    traceFormState(handler, mode, start);
}

// Tries the sources of a parent in order of trust: an existing proven link, the pending slot, then
// the search by process id. A parent that was only assumed from the active window is replaced when
// one of these succeeds, and dropped when no parent turns up.
void setupTransientParentForRun(FglForm *form, ScreenHandler *child)
{
    if (!form || !child)
        return;
    writeMdiLog(
        QStringLiteral("SETUP childWindow name=%1 childHandler=%2 childProcessPid=%3 childParentPid=%4 "
                       "existingRunParent=%5")
            .arg(form->windowName)
            .arg(hex(child))
            .arg(child->pid())
            .arg(child->p_pid_p)
            .arg(child->runParent ? QStringLiteral("yes") : QStringLiteral("no")));

    // A window has arrived, so an animation shown for another program is over, even if the linking
    // below finds no parent.
    if (auto *owner = qobject_cast<ScreenHandler *>(LaunchAnimation::processOwner()); owner && owner != child)
        owner->stopLaunchAnimation();

    // This applies to every further window of a linked program: the first proven link stays, and a
    // RUN pending elsewhere is not used up by it.
    if (child->runParent && !child->runParentFromActiveOrigin) {
        writeMdiLog(
            QStringLiteral("SETUP skip existing runParent childProcessPid=%1 parentProcessPid=%2 mode=%3")
                .arg(child->pid())
                .arg(child->runParent->pid())
                .arg(child->m_runParentMode));
        return;
    }
    // Only logged; the assumed parent is still open to being replaced or dropped below.
    if (child->containerParentFallback && child->runParentFromActiveOrigin) {
        writeMdiLog(
            QStringLiteral("SETUP keep fallback container parent childProcessPid=%1 parentProcessPid=%2")
                .arg(child->pid())
                .arg(child->containerParentFallback->pid()));
    }

    ScreenHandler *pending = ScreenHandler::pendingRunParent();
    // A program that has a RUN pending may open another window itself and must not become its own
    // parent.
    if (pending && pending != child) {
        if (hasRealForm(pending)) {
            link(child, pending, "pendingRunParent");
            return;
        }
        // The slot is not cleared here, since only a successful link uses it up.
        writeMdiLog(
            QStringLiteral("SETUP pendingRunParent has no real form (handler=%1 processPid=%2) — falling "
                           "back to reverseLink")
                .arg(hex(pending))
                .arg(pending->pid()));
    }

    ScreenHandler *parent = ScreenHandler::findRunParentByChildPid(child->pid());
    if (parent && parent != child) {
        // Set before the call because link takes a mode only from the pending slot.
        child->m_runParentMode = parent->i_mode;
        std::fprintf(
            stderr,
            "GUI: setupTransientParentForRun fallback via reverse run link child=%p parent=%p childPid=%d "
            "mode=%d\n",
            static_cast<void *>(child), static_cast<void *>(parent), child->pid(), parent->i_mode);
        link(child, parent, "reverseLink");
        return;
    }
    writeMdiLog(QStringLiteral("SETUP no parent childProcessPid=%1 pendingParent=%2")
                    .arg(child->pid())
                    .arg(pending ? hex(pending) : QStringLiteral("0")));
    // No source confirmed the assumed parent, so both pointers go. Otherwise placementParentOf
    // would still put the window beside a program that did not start it.
    if (child->runParentFromActiveOrigin) {
        child->runParent = nullptr;
        child->containerParentFallback = nullptr;
        child->runParentFromActiveOrigin = false;
        writeMdiLog(
            QStringLiteral("SETUP dropped unproven active-origin parent childProcessPid=%1 -> own container")
                .arg(child->pid()));
    }
}

// The recorded link comes first, then the assumed container parent, and only then the search by
// process id, which writes a log line on each call with a positive id. Callers that climb with
// this have to guard against rings themselves.
ScreenHandler *placementParentOf(ScreenHandler *handler)
{
    if (!handler)
        return nullptr;
    if (handler->runParent)
        return handler->runParent.data();
    if (handler->containerParentFallback)
        return handler->containerParentFallback.data();
    return ScreenHandler::findRunParentByChildPid(handler->pid());
}

// Raises the windows of all programs tied to this one by RUNs other than mode 2, and puts the
// window furthest down the chain on top. The family is gathered first, then the leaf is found, and
// raising comes last because the order of the calls decides the stacking.
void raiseFamily(ScreenHandler &handler)
{
    const QList<ScreenHandler *> handlers = ProgramRegistry::screenHandlers();
    QList<ScreenHandler *> family{&handler};
    if (handler.runParent && handler.m_runParentMode != kKeepsParentUsable) {
        ScreenHandler *member = &handler;
        // Climbs to the topmost parent. A mode-2 link ends the climb, as those programs are used
        // side by side, and a parent already in the list ends it when the links form a ring.
        while (member->runParent && member->m_runParentMode != kKeepsParentUsable) {
            ScreenHandler *parent = member->runParent.data();
            if (family.contains(parent))
                break;
            family.append(parent);
            member = parent;
        }
    }
    // One pass collects the descendants, which relies on the registry listing a parent before its
    // child. For A, B, C, each started by the one before, B joins through A and then C through B.
    for (ScreenHandler *other : handlers) {
        if (!family.contains(other) && other->runParent && family.contains(other->runParent.data()) &&
            other->m_runParentMode != kKeepsParentUsable)
            family.append(other);
    }
    ScreenHandler *leaf = &handler;
    // Follows the chain down from the given program in the same single pass. Each match becomes
    // the new leaf, so a later entry counts only if it is a child of that one. Without children
    // the program itself is the leaf.
    for (ScreenHandler *other : handlers) {
        if (family.contains(other) && other->runParent == leaf)
            leaf = other;
    }

    FglForm *leafForm = leaf->currentForm();
    if (leafForm && leafForm->isPlaceholder)
        leafForm = nullptr;
    QList<QWidget *> raised;
    for (ScreenHandler *member : std::as_const(family)) {
        for (FglForm *form : member->forms()) {
            if (form->isPlaceholder || form == leafForm)
                continue;
            // A tab is raised with its hosting window; the window's current tab stays.
            QWidget *window = HostingWindow::hostOf(form) ? form->window() : form;
            // Several tabs can share one hosting window, which is raised only once.
            if (raised.contains(window))
                continue;
            raised.append(window);
            window->raise();
        }
    }
    // The leaf comes last, so it ends up above its family, and it is the only window activated. If
    // it has no real form, the others are raised and none is activated.
    if (leafForm) {
        QWidget *window = HostingWindow::hostOf(leafForm) ? leafForm->window() : leafForm;
        window->raise();
        window->activateWindow();
    }
}

ScreenHandler *findRunParentByChildPid(int childPid)
{
    // 0 is the reset value of p_pid_p, and a restored mode-2 RUN keeps it while b_runinfo is true.
    // A search for 0 would therefore match a program with no known child.
    if (childPid <= 0)
        return nullptr;
    const QList<ScreenHandler *> handlers = ProgramRegistry::screenHandlers();
    for (ScreenHandler *handler : handlers) {
        // Both conditions are needed: the process id names the child, and b_runinfo says that the
        // RUN is still going on.
        if (handler->p_pid_p != childPid || !handler->b_runinfo)
            continue;
        writeMdiLog(QStringLiteral("LOOKUP reverse childPid=%1 -> parentHandler=%2 parentProcessPid=%3 "
                                   "b_runinfo=%4 programm_name_run='%5'")
                        .arg(childPid)
                        .arg(hex(handler))
                        .arg(handler->pid())
                        .arg(handler->b_runinfo ? 1 : 0)
                        .arg(handler->programm_name_run));
        return handler;
    }
    QString listing;
    for (const ScreenHandler *handler : handlers) {
        listing +=
            QStringLiteral("[h=%1 pid=%2 p_pid_p=%3 b_runinfo=%4 programm_name='%5' programm_name_run='%6' "
                           "i_mode=%7 hasForm=%8] ")
                .arg(hex(handler), QString::number(handler->pid()), QString::number(handler->p_pid_p),
                     QString::number(handler->b_runinfo ? 1 : 0), handler->programm_name,
                     handler->programm_name_run, QString::number(handler->i_mode),
                     QString::number(handler->currentForm() ? 1 : 0));
    }
    // The listing is filled in last, so a percent sign with digits inside a program name is not
    // taken for a placeholder.
    writeMdiLog(QStringLiteral("LOOKUP reverse childPid=%1 -> none. Handlers: %2").arg(childPid).arg(listing));
    return nullptr;
}

// Returns the top-level window around the first visible real form, which for a tab is its hosting
// window. The program's own forms are tried from the newest to the oldest, then those of each
// parent in turn. Null when no window of the chain is visible.
QWidget *findVisibleFamilyWindow(const ScreenHandler &start)
{
    QSet<const ScreenHandler *> visited;
    const ScreenHandler *handler = &start;
    // The visited set ends the walk when the links lead back to a program already tried.
    while (handler && !visited.contains(handler)) {
        visited.insert(handler);
        const QList<FglForm *> list = handler->forms();
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            QWidget *window = (*it)->window();
            if (!(*it)->isPlaceholder && window->isVisible())
                return window;
        }
        // The same order as in placementParentOf, repeated here because that function takes a
        // non-const handler.
        if (handler->runParent)
            handler = handler->runParent.data();
        else if (handler->containerParentFallback)
            handler = handler->containerParentFallback.data();
        else
            handler = findRunParentByChildPid(handler->pid());
    }
    return nullptr;
}

void handOverRuns(ScreenHandler &dying, const QList<ScreenHandler *> &others)
{
    // A pending mode-2 RUN outlives this program: its run parent, else the program whose RUN child this
    // one is, carries it on.
    if (dying.mode2Pending && !dying.mode2ProgramName.isEmpty()) {
        ScreenHandler *heir = nullptr;
        // The run parent inherits only if it is in the caller's list; otherwise the loop below
        // looks for the program whose RUN child is the dying one. Without an heir the RUN is
        // dropped with its program.
        if (dying.runParent && others.contains(dying.runParent.data()))
            heir = dying.runParent.data();
        for (auto it = others.cbegin(); !heir && it != others.cend(); ++it) {
            if ((*it)->p_pid_p == dying.pid())
                heir = *it;
        }
        if (heir) {
            // Gives the heir the same fields that startRun sets for a mode-2 RUN of its own, so a
            // later end of another RUN can restore it there too.
            heir->mode2ProgramName = dying.mode2ProgramName;
            heir->programm_name_run = dying.mode2ProgramName;
            heir->mode2Pending = true;
            heir->b_runinfo = true;
            heir->i_mode = 2;
            writeMdiLog(QStringLiteral("DESTRUCTOR transfer mode2 to runParent dyingHandler=%1 dyingPid=%2 "
                                       "runParentHandler=%3 runParentPid=%4 programm_name_run='%5'")
                            .arg(hex(&dying))
                            .arg(dying.pid())
                            .arg(hex(heir))
                            .arg(heir->pid())
                            .arg(dying.mode2ProgramName));
            // Cleared so that no other program takes over the same RUN a second time.
            dying.mode2Pending = false;
            dying.mode2ProgramName.clear();
        }
    }

    // The RUN of every program whose child this one is has ended.
    for (ScreenHandler *other : others) {
        // Has to follow the handover: endRun rebuilds the mode-2 fields from mode2Pending, so an
        // heir that is also the waiting parent keeps the inherited RUN only if it received it
        // before.
        if (other->p_pid_p == dying.pid())
            other->setRuninfo(0, QString(), 0, false);
    }
}

} // namespace NYX::RunLinking
