#pragma once

#include "widgets/events/fglevent.h"

class QObject;
class QWidget;

// What a Dialog asks of the 4GL form window it belongs to. FglForm implements it; a Dialog whose parent
// does not is a plain message box. GUI thread only.
class DialogFormHost
{
public:
    virtual ~DialogFormHost() = default;

    // The top of the form's interaction-state stack: 0 none, 1 MENU, 2 INPUT, 3 CONSTRUCT,
    // 4 DISPLAY ARRAY, 5 INPUT ARRAY.
    virtual int interactionState() const = 0;
    // A Dialog is registered with the form (FglForm::setDialog).
    virtual bool hasRegisteredDialog() const = 0;
    // FglForm::fieldEvent: resolves a raised event against the registered ones and queues the match.
    virtual void raiseFieldEvent(const Fgl::Event &event, QWidget *sender) = 0;
    // FglForm::addToQueue for one event.
    virtual bool queueFieldEvent(const Fgl::Event &event) = 0;
};

// The form behind an object, or null when the object is no form.
inline DialogFormHost *dialogFormHost(QObject *object)
{
    return dynamic_cast<DialogFormHost *>(object);
}
