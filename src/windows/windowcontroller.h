#pragma once

#include "forms/formcontroller.h"

#include <QList>
#include <QObject>
#include <QString>

class FglForm;
class QWidget;

// What the containers, the hosting windows and the registry of live forms ask of a program's screen
// controller: who it is, its windows, and how it was started by RUN. ScreenHandler implements it. GUI
// thread.
class WindowController
{
public:
    virtual ~WindowController() = default;

    // The controller as an object: the receiver of connections and of calls by name.
    virtual QObject *controllerObject() = 0;
    // The program's connection id and process pid.
    virtual int id() const = 0;
    virtual int pid() const = 0;
    virtual QString programName() const = 0;
    // The company of the program's company command and the company of its window context.
    virtual QString firma() const = 0;
    virtual QString companyId() const = 0;
    // The program's current window (null when gone) and its windows, oldest first.
    virtual QWidget *currForm() const = 0;
    virtual QList<FglForm *> forms() const = 0;

    // The program that started this one with RUN, and the origin noted as a second link to it; null when
    // there is none.
    virtual WindowController *runParentController() const = 0;
    virtual WindowController *originParentController() const = 0;
    // The parent's run mode at linking, and whether the parent was guessed and is not confirmed yet.
    virtual int runParentRunMode() const = 0;
    virtual bool runParentGuessed() const = 0;
    // The process pid of this program's RUN child (0 when none), and whether a RUN of it is in progress.
    virtual int runChildPid() const = 0;
    virtual bool runInProgress() const = 0;
    // The controller of a master menu: its program name contains "master", or its current window's name
    // starts with "w_master" (both in any case).
    virtual bool isMasterMenu() const = 0;
};

// The controller behind an object (an entry of ScreenHandlerList, say), or null.
inline WindowController *windowController(QObject *object)
{
    return dynamic_cast<WindowController *>(object);
}

// The same controller as a form sees it, or null.
inline WindowController *windowController(FormController *controller)
{
    return dynamic_cast<WindowController *>(controller);
}
