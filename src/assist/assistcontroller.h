#pragma once

#include "forms/formcontroller.h"

#include <QObject>
#include <QString>

// What the assistant, the autocomplete and the window navigator ask of a program's screen controller:
// what a form asks of it, and the program's name. ScreenHandler implements it. GUI thread.
class AssistController : public FormController
{
public:
    virtual QString programName() const = 0;
};

// The controller behind an object (an entry of ScreenHandlerList, say), or null.
inline AssistController *assistController(QObject *object)
{
    return dynamic_cast<AssistController *>(object);
}
