#pragma once

#include <QObject>

class ModuleContainer;

// The application-wide event filter of a module container (installed on the application object while
// the container lives). Of every key only Ctrl+Tab (the next sub-window), Ctrl+Shift+Tab (the previous
// one) and Escape (ContainerEscapeKey) concern it; of the other events a sub-window's close (its geometry
// is saved), resize (the fit keeping) and move (a repaint), and the moves, resizes, state and parent
// changes of the container's window (the edge anchor). Everything else passes untouched. GUI thread.
class ContainerEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit ContainerEventFilter(ModuleContainer &container);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ModuleContainer &m_container;
};
