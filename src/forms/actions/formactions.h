#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class Action;
class Actions;
class FormActionHost;
class QDomDocument;

// Interaction states of a form, as its top state reports them.
namespace FormState {
inline constexpr int None = 0;
inline constexpr int Menu = 1;
inline constexpr int Input = 2;
inline constexpr int Construct = 3;
inline constexpr int DisplayArray = 4;
inline constexpr int InputArray = 5;
} // namespace FormState

// The named commands of one form window: the client's GUI actions and those of the program's action
// document. They are the form widget's own actions, in the order they were added; a new one starts
// disabled and triggers the form's handler slot. checkActions enables them for the dialog state in
// force, with the buttons of ring menu, dialog and pulldown, the action panel and the tool bar, and
// settles accelerators that two enabled commands share. GUI thread only.
class FormActions
{
public:
    // The form, and the slot (given with SLOT()) that every command's triggered() reaches.
    FormActions(QWidget *form, QObject *receiver, const char *triggeredSlot);

    // The form's commands that are Actions, in the order they were added.
    QList<Action *> actions() const;
    // The first command of that name (exact), or null.
    Action *findAction(const QString &name) const;

    // The action definitions of the form, created on first use and owned by the form.
    Actions *definitions();
    // Replaces the definitions object (an icon document starts a new one).
    void setDefinitions(Actions *definitions);

    // Adds the action disabled and connects it, or, when the form already has a command of that name,
    // copies every non-empty text, tool tip, image, accelerator and default view into that one. Returns
    // the command on the form.
    Action *addFormAction(Action *action);

    // Adds or refreshes the eight default commands (accept, cancel, row and field moves, insert,
    // delete), asking the host's icon lookup for accept, cancel, insert and delete.
    void initActions(FormActionHost &host);

    // Reads the program's action document into the definitions and adds each ActionDefault command.
    void setActions(const QDomDocument &xmlFile);

    // Recomputes from scratch which commands, buttons and tool-bar items are enabled.
    void checkActions(FormActionHost &host);
    void checkGuiActions(int state, bool hasDialog);
    void checkShortcuts();
    void checkToolBar(FormActionHost &host);

private:
    void checkRingMenu(FormActionHost &host);
    void checkDialog(FormActionHost &host);
    void checkPulldown(FormActionHost &host);
    void checkRegisteredCommands(FormActionHost &host);
    void enableForOption(QAction *option, bool iconOnButton, bool svgAwareButton);

    QPointer<QWidget> m_form;
    QPointer<QObject> m_receiver;
    const char *m_triggeredSlot = nullptr;
    QPointer<Actions> m_definitions;
};
