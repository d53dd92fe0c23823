#pragma once

#include <atomic>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Container;
class ContainerGroup;
class FglForm;
class ModuleContainer;
class QMdiSubWindow;
class QWidget;
class WindowController;

// The window-grouping decisions of the client, one process-wide object (created on first use, never
// deleted):
// - the MDI mode ("ui/mdiEnabled" in the default settings store): on, program windows live as sub-windows
//   of module containers; off, hosting windows take them and only the mode is asked here;
// - every container in one list, and the module container of a module context, company and process;
// - routing a program window into its module container: a RUN child opens its windows in its parent's
//   container, every other program in the container of its own key;
// - bringing a container and a sub-window to the front, again and again during the first second after a
//   route, and whether a window may take the activation meanwhile.
// Every routing and focus decision is a line in "mdi.log". GUI thread only.
class ContainerManager : public QObject
{
    Q_OBJECT

public:
    // Times of the deferred focus attempts after a route, in ms.
    static constexpr int focusAttemptDelaysMs[] = {0, 120, 300, 600, 1000};

    static ContainerManager *instance();

    bool isMdiEnabled() const { return m_mdiEnabled.load(); }
    void setMdiEnabled(bool enabled);

    // Every container, in creation order.
    QList<Container *> containers() const;
    // The containers of type Module, in creation order.
    QList<ModuleContainer *> moduleContainers() const;

    // "<context>#<pid>@<company>" for a process id above 0, else "<context>@<company>".
    static QString moduleKey(const QString &moduleContext, const QString &companyId, int processId);

    // The module container of the key, created (not shown) when there is none; never null.
    ModuleContainer *getOrCreateModule(const QString &moduleContext, const QString &companyId, int processId);
    // Places a form into its module container (its RUN parent's, else its own key's); the container
    // found is shown and brought to the front with the new sub-window.
    void routeFormToModule(FglForm *form, const QString &moduleContext, const QString &companyId,
                           WindowController *handler);
    // Brings the container, and the sub-window when it is the container's newest, to the front.
    void focusContainer(ModuleContainer *container, const QString &reason, QMdiSubWindow *subWindow);
    // Whether the widget's window may take the activation now: nothing is active, it is the active
    // window, or it is the window a route is bringing to the front.
    bool isActivationAllowed(const QWidget *widget) const;

    // The container a handler's forms were routed into, else the one of its pid; null when none.
    Container *containerOfHandler(const WindowController *handler) const;
    Container *containerOfPid(int pid) const;

    // The routing state (for tests and the activation check).
    bool isRoutingActive() const { return m_routingActive; }
    quint64 routeSequence() const { return m_routeSequence; }

    // The run parent a handler's windows join: its run parent, else its container-parent fallback, else
    // the handler whose RUN child has its pid.
    static WindowController *routeParentOf(const WindowController *handler);
    static WindowController *reverseParentLookup(int childPid);

    // Closes every container (the quit path saves them first).
    void closeAllContainers();

Q_SIGNALS:
    void containerCreated(Container *container);
    void containerDestroyed(QObject *container);
    void groupCreated(ContainerGroup *group);
    void groupDestroyed(QObject *group);
    void mdiEnabledChanged(bool enabled);

public Q_SLOTS:
    void onContainerDestroyed(QObject *container);
    void onGroupDestroyed(QObject *group);

private:
    ContainerManager();
    void forgetContainer(QObject *container);

    QList<Container *> m_containers;
    QList<QObject *> m_groups;
    QHash<QString, Container *> m_modulesByKey;
    QHash<int, Container *> m_containersByPid;
    QHash<const WindowController *, Container *> m_containersByHandler;
    std::atomic<bool> m_mdiEnabled{false};
    quint64 m_routeSequence = 0;
    bool m_routingActive = false;
    QPointer<Container> m_routedContainer;
};
