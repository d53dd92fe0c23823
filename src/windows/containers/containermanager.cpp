/*
 * Decides which container a new form goes into and brings that container to the front.
 * routeFormToModule() looks for the parent of the form's handler, takes over the parent's
 * container or gets one from getOrCreateModule(), and records the choice by handler and pid so
 * that later children find it. A container leaves these lookup tables when it announces its
 * closing, and the main list when it is destroyed. Focus is requested at once and again after
 * several delays, and a route number makes the attempts of an older route lapse.
 */
#include "windows/containers/containermanager.h"

#include "core/log/diagnosticlog.h"
#include "core/log/functiontrace.h"
#include "core/platform/foregroundwindow.h"
#include "forms/fglform.h"
#include "forms/geometry/containerlist.h"
#include "protocol/seams/desktopservices.h"
#include "protocol/seams/screenhandlerlist.h"
#include "widgets/mdimodequery.h"
#include "windows/containers/container.h"
#include "windows/containers/modulecontainer.h"
#include "windows/placement/windowactivation.h"
#include "windows/windowcontroller.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <iterator>

namespace {

const char traceClass[] = "ContainerManager";
const char mdiKey[] = "ui/mdiEnabled";
const char routeImmediate[] = "route-immediate";

QString hex(const void *pointer)
{
    return QString::number(reinterpret_cast<quintptr>(pointer), 16);
}

void trace(const QString &method, const QString &arguments)
{
    NYX::traceFunction(QString::fromLatin1(traceClass), method, arguments);
}

bool startsWithTrainingMark(const QString &companyId)
{
    return companyId.startsWith(QLatin1Char('T')) || companyId.startsWith(QLatin1Char('t'));
}

} // namespace

// QSettings without arguments uses the organisation and application names of QCoreApplication, so
// these have to be set before the first instance() call. Without a stored value the mode is off.
ContainerManager::ContainerManager()
{
    trace(QStringLiteral("ContainerManager"), QStringLiteral("singleton created"));
    m_mdiEnabled = QSettings().value(QLatin1String(mdiKey), false).toBool();
}

// The first call builds the manager and installs three callbacks that capture its pointer. Nothing
// here deletes the manager, so the callbacks do not outlive it.
ContainerManager *ContainerManager::instance()
{
    static ContainerManager *manager = [] {
        auto *created = new ContainerManager;
        setMdiModeQuery([created] { return created->isMdiEnabled(); });
        setContainerListQuery([created] {
            const QList<Container *> containers = created->containers();
            return QList<FormContainer *>(containers.cbegin(), containers.cend());
        });
        // The frontcalls ask from the protocol worker: the flag is atomic.
        DesktopServices::setMdiEnabled([created] { return created->isMdiEnabled(); });
        return created;
    }();
    return manager;
}

// An unchanged value writes nothing and sends no signal. Member and settings are both updated
// before the signal goes out, so a receiver finds the new value in either.
void ContainerManager::setMdiEnabled(bool enabled)
{
    if (enabled == m_mdiEnabled)
        return;
    trace(QStringLiteral("setMdiEnabled"), QString::number(enabled ? 1 : 0));
    m_mdiEnabled = enabled;
    QSettings settings;
    settings.setValue(QLatin1String(mdiKey), enabled);
    settings.sync();
    Q_EMIT mdiEnabledChanged(enabled);
}

QList<Container *> ContainerManager::containers() const
{
    return m_containers;
}

QList<ModuleContainer *> ContainerManager::moduleContainers() const
{
    QList<ModuleContainer *> modules;
    for (Container *container : m_containers) {
        if (container->type() == Container::Module)
            if (auto *module = qobject_cast<ModuleContainer *>(container))
                modules.append(module);
    }
    return modules;
}

// The process id separates two runs of the same program: context order and company T01 give
// order#4711@T01 for process 4711. Without a process id the key is order@T01, and callers with
// that context and company share one container.
QString ContainerManager::moduleKey(const QString &moduleContext, const QString &companyId, int processId)
{
    if (processId > 0)
        return QStringLiteral("%1#%2@%3").arg(moduleContext).arg(processId).arg(companyId);
    return QStringLiteral("%1@%2").arg(moduleContext, companyId);
}

ModuleContainer *ContainerManager::getOrCreateModule(const QString &moduleContext, const QString &companyId,
                                                     int processId)
{
    trace(QStringLiteral("getOrCreateModule"), QStringLiteral("moduleContext=%1, companyId=%2, processId=%3")
                                                   .arg(moduleContext, companyId)
                                                   .arg(processId));
    const QString key = moduleKey(moduleContext, companyId, processId);
    if (Container *existing = m_modulesByKey.value(key)) {
        if (auto *module = qobject_cast<ModuleContainer *>(existing)) {
            trace(QStringLiteral("getOrCreateModule"), QStringLiteral("Module exists, returning existing"));
            return module;
        }
    }
    auto *module = new ModuleContainer(moduleContext, companyId);
    module->setTitle(moduleContext);
    if (!companyId.isEmpty() && startsWithTrainingMark(companyId))
        module->setTrainingMode(true);
    // The container is entered and connected before containerCreated goes out, so a receiver that
    // asks the manager already finds it.
    m_containers.append(module);
    m_modulesByKey.insert(key, module);
    connect(module, &QObject::destroyed, this, &ContainerManager::onContainerDestroyed);
    // A closing container leaves the lookup tables before it is destroyed, so a form arriving in
    // between is not routed into it. It stays in m_containers until its destruction.
    connect(module, &Container::aboutToClose, this, [this, module] { forgetContainer(module); });
    Q_EMIT containerCreated(module);
    trace(QStringLiteral("getOrCreateModule"),
          QStringLiteral("Created module %1 for %2, total containers: %3")
              .arg(moduleContext, companyId)
              .arg(m_containers.size()));
    return module;
}

// Compares addresses only, so it also works for an object in the middle of its destruction. It
// runs at closing and again at destruction; the second run removes what a route may have entered
// in between.
void ContainerManager::forgetContainer(QObject *container)
{
    // A container is entered under one key, so the search stops at the first hit, before the
    // erased iterator is used again. Several pids and handlers can lead to the same container, so
    // the other two tables are searched in full.
    for (auto it = m_modulesByKey.begin(); it != m_modulesByKey.end(); ++it) {
        if (it.value() == container) {
            m_modulesByKey.erase(it);
            break;
        }
    }
    m_containersByPid.removeIf([container](const auto &entry) { return entry.value() == container; });
    m_containersByHandler.removeIf([container](const auto &entry) { return entry.value() == container; });
}

void ContainerManager::onContainerDestroyed(QObject *container)
{
    trace(QStringLiteral("onContainerDestroyed"), QString());
    // destroyed comes from the QObject destructor, when the Container part is already gone and
    // qobject_cast would give null. The cast only supplies an address to compare; receivers of
    // containerDestroyed must not use the pointer for more either.
    m_containers.removeAll(static_cast<Container *>(container));
    forgetContainer(container);
    Q_EMIT containerDestroyed(container);
    trace(QStringLiteral("onContainerDestroyed"),
          QStringLiteral("Remaining containers: %1").arg(m_containers.size()));
}

void ContainerManager::onGroupDestroyed(QObject *group)
{
    m_groups.removeAll(group);
    trace(QStringLiteral("onGroupDestroyed"), QStringLiteral("Remaining groups: %1").arg(m_groups.size()));
    Q_EMIT groupDestroyed(group);
}

Container *ContainerManager::containerOfHandler(const WindowController *handler) const
{
    return m_containersByHandler.value(handler);
}

Container *ContainerManager::containerOfPid(int pid) const
{
    return m_containersByPid.value(pid);
}

// Finds the parent from the other side: the first listed handler whose run of childPid is still in
// progress. A finished run does not count, since the system may give its pid to another process.
WindowController *ContainerManager::reverseParentLookup(int childPid)
{
    if (childPid <= 0)
        return nullptr;
    const QList<ScreenHandlerList::Entry> entries = ScreenHandlerList::entries();
    for (const ScreenHandlerList::Entry &entry : entries) {
        auto *handler = windowController(entry.controller.data());
        if (handler && handler->runChildPid() == childPid && handler->runInProgress()) {
            NYX::writeMdiLog(
                QStringLiteral("ROUTE reverse parent lookup childPid=%1 -> parentProcessPid=%2 handler=%3")
                    .arg(childPid)
                    .arg(handler->pid())
                    .arg(hex(handler->controllerObject())));
            return handler;
        }
    }
    NYX::writeMdiLog(QStringLiteral("ROUTE reverse parent lookup childPid=%1 -> none").arg(childPid));
    return nullptr;
}

// The links held by the handler itself come before the search by pid. routeFormToModule() repeats
// this order to log the way taken, so a change has to be made in both places.
WindowController *ContainerManager::routeParentOf(const WindowController *handler)
{
    if (!handler)
        return nullptr;
    if (handler->runParentController())
        return handler->runParentController();
    if (handler->originParentController())
        return handler->originParentController();
    return reverseParentLookup(handler->pid());
}

// Finds or creates the container, records it, then adds the form and asks for focus. If process
// 100 has container A, its child 200 goes into A and is recorded there, so a child 300 of process
// 200 lands in A as well. A null handler is allowed: it gives pid 0 and so the container shared by
// context and company.
void ContainerManager::routeFormToModule(FglForm *form, const QString &moduleContext,
                                         const QString &companyId, WindowController *handler)
{
    if (!form) {
        std::fprintf(stderr, "ROUTE: ERROR form is null\n");
        NYX::writeMdiLog(QStringLiteral("ROUTE error form=null"));
        return;
    }
    const int childPid = handler ? handler->pid() : 0;
    int parentPid = 0;
    Container *container = nullptr;

    if (handler) {
        if (WindowController *parent = routeParentOf(handler)) {
            parentPid = parent->pid();
            const QString via = handler->runParentController() ? QStringLiteral("runParentHandler")
                                : handler->originParentController()
                                    ? QStringLiteral("containerParentFallback")
                                    : QStringLiteral("reverseLink");
            NYX::writeMdiLog(QStringLiteral("ROUTE child via %1 childPid=%2 parentPid=%3 mode=%4 fallback=%5 "
                                            "module=%6 company=%7")
                                 .arg(via)
                                 .arg(childPid)
                                 .arg(parentPid)
                                 .arg(handler->runParentRunMode())
                                 .arg(handler->runParentGuessed() ? 1 : 0)
                                 .arg(moduleContext, companyId));
            container = m_containersByHandler.value(parent);
            if (container) {
                NYX::writeMdiLog(
                    QStringLiteral("ROUTE child lookup via handler childPid=%1 parentPid=%2 found=1")
                        .arg(childPid)
                        .arg(parentPid));
            } else if (parentPid >= 1) {
                container = m_containersByPid.value(parentPid);
                NYX::writeMdiLog(
                    QStringLiteral("ROUTE child lookup via pid childPid=%1 parentPid=%2 found=%3 "
                                   "(handler-keyed missed)")
                        .arg(childPid)
                        .arg(parentPid)
                        .arg(container ? 1 : 0));
            }
        }
    }

    if (!container) {
        std::fprintf(stderr, "ROUTE: getOrCreateModule processId=%d\n", childPid);
        // The key holds the child's pid, so a process whose parent has no container gets one of
        // its own, even if another process runs the same module.
        container = getOrCreateModule(moduleContext, companyId, childPid);
        NYX::writeMdiLog(
            QStringLiteral("ROUTE create/get module childPid=%1 parentPid=%2 context=%3 company=%4")
                .arg(childPid)
                .arg(parentPid)
                .arg(moduleContext, companyId));
    }
    if (childPid > 0 && container)
        m_containersByPid.insert(childPid, container);
    if (handler && container) {
        // Asking the table first avoids a further connection for every new form of a handler
        // already entered. The lambda uses the handler only as a key, because the object is being
        // destroyed by then.
        if (!m_containersByHandler.contains(handler)) {
            connect(handler->controllerObject(), &QObject::destroyed, this,
                    [this, handler] { m_containersByHandler.remove(handler); });
        }
        m_containersByHandler.insert(handler, container);
    }
    if (!container) {
        std::fprintf(stderr, "ROUTE: ERROR failed to get/create container\n");
        NYX::writeMdiLog(QStringLiteral("ROUTE error no container childPid=%1 context=%2 company=%3")
                             .arg(childPid)
                             .arg(moduleContext, companyId));
        NYX::showAndActivate(form, false);
        return;
    }
    auto *module = qobject_cast<ModuleContainer *>(container);
    if (!module) {
        std::fprintf(stderr, "ROUTE: ERROR container is not ModuleContainer\n");
        NYX::writeMdiLog(QStringLiteral("ROUTE error container not module childPid=%1 context=%2 company=%3")
                             .arg(childPid)
                             .arg(moduleContext, companyId));
        NYX::showAndActivate(form, false);
        return;
    }
    NYX::writeMdiLog(
        QStringLiteral("ROUTE final childPid=%1 parentPid=%2 context=%3 company=%4 containerContext=%5 "
                       "containerPtr=%6")
            .arg(childPid)
            .arg(parentPid)
            .arg(moduleContext, companyId, module->contextId(), hex(module)));
    const bool alreadyThere = module->containsWindowFor(form);
    std::fprintf(stderr, "ROUTE: adding '%s' to container, title='%s'\n",
                 form->objectName().toUtf8().constData(), form->windowTitle().toUtf8().constData());
    if (alreadyThere) {
        // Wrapping the form a second time would leave its first sub-window behind as an empty frame.
        if (!module->isVisible())
            module->show();
        return;
    }
    // The sub-window can be closed before the last delayed attempt. The QPointer is null then, and
    // focusContainer() brings only the container forward.
    const QPointer<QMdiSubWindow> subWindow = module->addWindow(form, form->windowTitle(), handler);
    if (!module->isVisible())
        module->show();

    // If route 8 starts while route 7 still has attempts waiting, those return at the comparison
    // and cannot pull the focus back. Only the last attempt of route 8 then ends the routing
    // phase.
    const quint64 sequence = ++m_routeSequence;
    m_routingActive = true;
    m_routedContainer = module;
    focusContainer(module, QString::fromLatin1(routeImmediate), subWindow);
    const QPointer<ModuleContainer> guard(module);
    for (const int delay : focusAttemptDelaysMs) {
        const QString reason = QStringLiteral("route-deferred-%1").arg(delay);
        // Compared by value, so the last delay must not occur earlier in the array, or the routing
        // phase would end too soon.
        const bool last = delay == focusAttemptDelaysMs[std::size(focusAttemptDelaysMs) - 1];
        QTimer::singleShot(delay, module, [this, guard, subWindow, reason, sequence, last] {
            if (m_routeSequence != sequence || !guard)
                return;
            focusContainer(guard, reason, subWindow);
            if (last)
                m_routingActive = false;
        });
    }
}

void ContainerManager::focusContainer(ModuleContainer *container, const QString &reason,
                                      QMdiSubWindow *subWindow)
{
    if (!container)
        return;
    const QList<QMdiSubWindow *> added = container->subWindows();
    // The sub-window is activated only while it is the last in the list and not hidden; otherwise
    // a delayed attempt for an older form would cover one added after it. The container comes
    // forward in either case.
    const bool counts = subWindow && !subWindow->isHidden() && !added.isEmpty() && added.last() == subWindow;
    NYX::writeMdiLog(QStringLiteral("FOCUS container context=%1 reason=%2 subWindow=%3")
                         .arg(container->contextId(), reason,
                              counts ? subWindow->windowTitle() : QStringLiteral("(skipped)")));
    container->show();
    if (container->isMinimized())
        container->showNormal();
    container->raise();
    container->activateWindow();
    if (QWindow *handle = container->windowHandle())
        handle->requestActivate();
    if (counts) {
        subWindow->show();
        subWindow->raise();
        if (QMdiArea *area = container->mdiArea())
            area->setActiveSubWindow(subWindow);
        if (QWidget *widget = subWindow->widget()) {
            widget->raise();
            widget->activateWindow();
        }
    }
    NYX::bringToForeground(container->windowHandle());
}

// Keeps a widget from taking the focus away from another window of the program. Allowed are a
// widget in the active window, a request while no window of the program is active, and the routed
// container while its focus attempts run.
bool ContainerManager::isActivationAllowed(const QWidget *widget) const
{
    if (!widget)
        return false;
    const QWidget *top = widget->window();
    if (!top)
        return false;
    const QWidget *active = QApplication::activeWindow();
    if (!active || active == top)
        return true;
    return m_routingActive && m_routedContainer && m_routedContainer->window() == top;
}

void ContainerManager::closeAllContainers()
{
    trace(QStringLiteral("closeAllContainers"), QStringLiteral("count=%1").arg(m_containers.size()));
    // A close can lead to onContainerDestroyed(), which removes the entry from m_containers; the
    // copy keeps the loop's iterators valid.
    const QList<Container *> copy = m_containers;
    for (Container *container : copy)
        container->close();
}
