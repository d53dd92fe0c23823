/*
 * Finds the controller that a window, the keyboard focus or a RUN belongs to by walking the shared
 * controller list. Each search takes a fresh snapshot from screenHandlers(), so nothing is cached
 * here and list order settles ties. The keyboard search starts with the focus search and widens
 * it; the origin search starts there too and then narrows the result by master menu and RUN state.
 * linkRunChildren() is the one function that changes controllers: it writes the parent's process
 * id into the child.
 */
#include "screen/registry/programregistry.h"

#include "core/log/diagnosticlog.h"
#include "forms/fglform.h"
#include "protocol/seams/screenhandlerlist.h"
#include "screen/screenhandler.h"

#include <QApplication>
#include <QWidget>

namespace NYX::ProgramRegistry {

namespace {

const QLatin1StringView kMasterProgram("master");
const QLatin1StringView kMasterWindow("w_master");

QString hexAddress(const void *pointer)
{
    return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(pointer), 0, 16);
}

} // namespace

QList<ScreenHandler *> screenHandlers()
{
    QList<ScreenHandler *> handlers;
    for (const ScreenHandlerList::Entry &entry : ScreenHandlerList::entries()) {
        // qobject_cast gives null for a null pointer as well as for an object of another class, so
        // such entries drop out and callers need no null check.
        if (auto *handler = qobject_cast<ScreenHandler *>(entry.controller.data()))
            handlers.append(handler);
    }
    return handlers;
}

ScreenHandler *focusedScreenHandler()
{
    const QList<ScreenHandler *> handlers = screenHandlers();
    // A focus widget settles the answer: if it lies in no controller's current window the result
    // is null, and the active-window search below is not tried.
    if (QWidget *focus = QApplication::focusWidget()) {
        for (ScreenHandler *handler : handlers) {
            QWidget *form = handler->currForm();
            if (form && (form == focus || form->isAncestorOf(focus)))
                return handler;
        }
        return nullptr;
    }
    // Several forms hosted in one top-level window all report isActiveWindow(), so the loop runs
    // to the end and later entries overwrite earlier ones.
    ScreenHandler *lastActive = nullptr;
    ScreenHandler *lastVisibleActive = nullptr;
    for (ScreenHandler *handler : handlers) {
        QWidget *form = handler->currForm();
        if (!form || !form->isActiveWindow())
            continue;
        lastActive = handler;
        if (form->isVisible())
            lastVisibleActive = handler;
    }
    return lastVisibleActive ? lastVisibleActive : lastActive;
}

ScreenHandler *keyboardScreenHandler()
{
    if (ScreenHandler *focused = focusedScreenHandler())
        return focused;
    // Also reached with a focus widget that lies outside the current windows; then that widget is
    // the anchor, not the active window.
    QWidget *anchor = QApplication::focusWidget();
    if (!anchor)
        anchor = QApplication::activeWindow();
    if (!anchor)
        return nullptr;
    const QList<ScreenHandler *> handlers = screenHandlers();
    for (ScreenHandler *handler : handlers) {
        const QList<FglForm *> forms = handler->forms();
        for (const QWidget *form : forms) {
            if (form == anchor || form->isAncestorOf(anchor))
                return handler;
        }
    }
    // Tried only after the search by form, because one top-level window can host several programs
    // and sharing it is the weaker match.
    for (ScreenHandler *handler : handlers) {
        QWidget *form = handler->currForm();
        if (form && form->isVisible() && form->window() == anchor->window())
            return handler;
    }
    return nullptr;
}

bool isMasterMenuHandler(const ScreenHandler *handler)
{
    if (!handler)
        return false;
    if (handler->programm_name.contains(kMasterProgram, Qt::CaseInsensitive))
        return true;
    return handler->currForm() && handler->currentWindowName().startsWith(kMasterWindow, Qt::CaseInsensitive);
}

ScreenHandler *masterMenuProgram()
{
    for (ScreenHandler *handler : screenHandlers()) {
        if (handler->currForm() && handler->programm_name.contains(kMasterProgram, Qt::CaseInsensitive))
            return handler;
    }
    return nullptr;
}

ScreenHandler *activeOriginHandler()
{
    ScreenHandler *handler = focusedScreenHandler();
    if (!handler || !handler->currForm()) {
        writeMdiLog(QStringLiteral("REQUEST active origin -> none"));
        return nullptr;
    }
    if (isMasterMenuHandler(handler)) {
        writeMdiLog(QStringLiteral("REQUEST active origin skipped master handler=%1 processPid=%2 program=%3")
                        .arg(hexAddress(handler))
                        .arg(handler->pid())
                        .arg(handler->programm_name));
        return nullptr;
    }
    // Both texts have the same four placeholders, so a single chain of arguments serves either.
    const QString line =
        handler->b_runinfo
            ? QStringLiteral("REQUEST active origin handler=%1 processPid=%2 program=%3 window=%4")
            : QStringLiteral("REQUEST active origin skipped non-run handler=%1 processPid=%2 "
                             "program=%3 window=%4");
    writeMdiLog(line.arg(hexAddress(handler))
                    .arg(handler->pid())
                    .arg(handler->programm_name, handler->currentWindowName()));
    return handler->b_runinfo ? handler : nullptr;
}

void linkRunChildren()
{
    const QList<ScreenHandler *> handlers = screenHandlers();
    if (handlers.size() < 2)
        return;
    for (auto child = handlers.crbegin(); child != handlers.crend(); ++child) {
        ScreenHandler *q = *child;
        // A nonzero parent id marks a child as linked. Without this test each later call would
        // connect the child's destroyed signal again.
        if (q->p_pid_p != 0 || !q->b_runinfo)
            continue;
        for (auto parent = handlers.crbegin(); parent != handlers.crend(); ++parent) {
            ScreenHandler *c = *parent;
            if (q->programm_name_run.isEmpty() || c->pid() == q->pid())
                continue;
            // The dot ends the name: "orders" is found in "orders.42r" but not in "orders2.42r".
            if (!c->programm_name.contains(q->programm_name_run + QLatin1Char('.')))
                continue;
            q->p_pid_p = c->pid();
            QObject::connect(q, &QObject::destroyed, c, &ScreenHandler::activeFocus);
        }
    }
}

} // namespace NYX::ProgramRegistry
