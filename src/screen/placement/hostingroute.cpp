/*
 * Chooses the hosting window in which a form becomes a tab, and creates one when no suitable
 * window exists. The search starts with the program's own forms and then climbs the RUN parents,
 * taking the newest tabbed form of each program. A window found this way is reused unless it is
 * the menu window. The form is then added as a tab and the window is shown and activated.
 */
#include "screen/placement/hostingroute.h"

#include "core/log/diagnosticlog.h"
#include "forms/fglform.h"
#include "screen/placement/runlinking.h"
#include "screen/registry/programregistry.h"
#include "screen/screenhandler.h"
#include "windows/hosting/hostingwindow.h"
#include "windows/placement/windowactivation.h"

#include <QList>
#include <QSet>

namespace NYX::HostingRoute {

namespace {

constexpr int kKeepsParentUsable = 2;

QString hex(const void *pointer)
{
    return QString::number(reinterpret_cast<quintptr>(pointer), 16);
}

} // namespace

HostingWindow *newestHostingWindow(ScreenHandler *handler, FglForm *exclude)
{
    if (!handler)
        return nullptr;
    const QList<FglForm *> forms = handler->forms();
    // Reverse order, since the list runs from the oldest to the newest form; forms that are not
    // tabs are passed over.
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        FglForm *form = *it;
        if (form == exclude || form->isPlaceholder)
            continue;
        if (HostingWindow *host = HostingWindow::hostOf(form))
            return host;
    }
    return nullptr;
}

void routeToHostingWindow(FglForm *form, ScreenHandler *handler)
{
    if (!form || !handler)
        return;
    // A form that is already a tab keeps its place: its window is shown if hidden, but it is
    // neither routed again nor activated.
    if (auto *existing = qobject_cast<HostingWindow *>(form->window())) {
        if (existing->isHidden())
            existing->show();
        return;
    }

    const bool menu = ProgramRegistry::isMasterMenuHandler(handler);
    HostingWindow *host = nullptr;
    ScreenHandler *hostOwner = nullptr;
    if (!menu) {
        host = newestHostingWindow(handler, form);
        if (host)
            hostOwner = handler;
    }
    if (!menu && !host) {
        // The program itself counts as visited, so links that lead from A to B and back to A end
        // the climb on the return to A.
        QSet<ScreenHandler *> visited{handler};
        for (ScreenHandler *ancestor = RunLinking::placementParentOf(handler); ancestor && !host;
             ancestor = RunLinking::placementParentOf(ancestor)) {
            if (visited.contains(ancestor))
                break;
            visited.insert(ancestor);
            host = newestHostingWindow(ancestor, form);
            if (host)
                hostOwner = ancestor;
        }
    }
    // A host is searched only for programs that are not the master menu, so a menu window found
    // here belongs to an ancestor. Its child then gets an ordinary window, because menu is false.
    const bool menuLaunch = host && host->isMenuWindow();
    QString suffix;
    if (menuLaunch)
        suffix = QStringLiteral(" menuLaunch -> new window");
    else if (menu)
        suffix = QStringLiteral(" menu -> menu window");
    else if (!host)
        suffix = QStringLiteral(" -> new window");
    // Written before a new window is made: for a launch from the menu the line names the menu's
    // window, and without any host it shows 0.
    writeMdiLog(QStringLiteral("TAB route window=%1 childPid=%2 ancestorPid=%3 fallback=%4 host=%5%6")
                    .arg(form->windowName)
                    .arg(handler->pid())
                    .arg(hostOwner ? hostOwner->pid() : 0)
                    .arg(handler->runParentFromActiveOrigin ? 1 : 0)
                    .arg(hex(host))
                    .arg(suffix));
    if (menuLaunch || !host)
        host = new HostingWindow(menu);

    // The last argument is false only for mode 2, in which the parent stays usable; every other
    // mode, 0 included, passes true.
    host->addForm(form, RunLinking::placementParentOf(handler),
                  handler->m_runParentMode != kKeepsParentUsable);
    showAndActivate(host, false);
}

} // namespace NYX::HostingRoute
