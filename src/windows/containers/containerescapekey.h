#pragma once

class ModuleContainer;
class QKeyEvent;
class QObject;

// Escape inside a module container, seen by the container's application-wide event filter. The shortcut
// override and the press belong to the container: no shortcut fires and the form gets no key event, so
// neither its own Escape handling nor its "cancel" action runs. The release asks the close protocol of the
// active form once, and only when the key went down while a form was current. Each key event passes the
// application's filters twice, addressed to the container's native window first and then to the focus
// widget; the first of the two decides. GUI thread.
class ContainerEscapeKey
{
public:
    explicit ContainerEscapeKey(ModuleContainer *container);

    // A shortcut override, press or release of Escape, addressed to the receiver; true when consumed.
    bool filter(QObject *receiver, QKeyEvent *event);

private:
    bool addressedToContainer(QObject *receiver) const;
    bool editorTakesKey(const QKeyEvent *event) const;
    bool release(const QKeyEvent *event);

    ModuleContainer *m_container;
    bool m_armed = true;
};
