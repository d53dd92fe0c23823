#pragma once

class Action;
class FglForm;
class QObject;

// What a triggered action of a form does. A form action (command button, menu entry, shortcut) runs in
// the client when it is one of the client's GUI actions (accept, close, copy, a form command) and the
// program registered no handler of that name, else it becomes the program's event; a tool-bar item chooses
// the ring-menu options it stands for, or accepts or cancels. GUI thread; one per form.
class FormActionTriggers
{
public:
    explicit FormActionTriggers(FglForm &form);

    // A form action (the sender, an Action) was triggered.
    void actionTriggered(QObject *sender);
    // Runs the command in the client when it is one of its GUI actions (or a refused close) and the
    // program registered no handler of that name: true. False: the program is to receive it.
    bool handleGuiAction(Action *fAction);
    // A tool-bar item (the sender, a QAction) was triggered.
    void toolBarItemTriggered(QObject *sender);

private:
    FglForm &m_form;
};
