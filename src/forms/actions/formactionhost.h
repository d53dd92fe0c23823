#pragma once

#include "widgets/events/fglevent.h"

#include <QList>
#include <QString>

class Action;
class QAction;
class ToolBar;

// What the form's action logic reads and asks of its form window. FglForm implements it; every list
// that the form does not have (no ring menu, no dialog, no pulldown) is empty.
class FormActionHost
{
public:
    virtual ~FormActionHost() = default;

    // The top of the form's interaction states: 0 none, 1 MENU, 2 INPUT, 3 CONSTRUCT, 4 DISPLAY ARRAY,
    // 5 INPUT ARRAY.
    virtual int interactionState() const = 0;
    // The events registered for the current context (the last entry of the context events); null when
    // there is none.
    virtual const QList<Fgl::Event> *currentEvents() const = 0;

    // The option actions of the current ring menu.
    virtual QList<QAction *> ringMenuOptions() const = 0;
    // The form has a dialog; the actions of its enabled buttons.
    virtual bool hasDialog() const = 0;
    virtual QList<QAction *> dialogActions() const = 0;
    // The option actions of the form's pulldown, and a repaint of it after their icons changed.
    virtual QList<QAction *> pulldownActions() const = 0;
    virtual void repaintPulldown() = 0;

    // The action panel: whether there is one, the action it carries under a name, and a new button for
    // an action (the panel's createButton with the action's name, text and tool tip, at the end).
    virtual bool hasActionPanel() const = 0;
    virtual QAction *actionPanelAction(const QString &name) const = 0;
    virtual void addActionPanelButton(Action *action) = 0;

    // The form's tool bar, null when it has none.
    virtual ToolBar *formToolBar() const = 0;

    // Hands a default action's name to the screen controller's icon lookup (when it is still alive).
    virtual void setIconForCommand(const QString &command) = 0;
};
