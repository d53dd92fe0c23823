#pragma once

#include "widgets/events/fglevent.h"

#include <QList>
#include <QString>

class Context;
class QObject;
class QWidget;

// What the dialog contexts and the reply builder read and change of a 4GL form window. FglForm
// implements it; everything runs on the GUI thread.
class DialogForm
{
public:
    virtual ~DialogForm() = default;

    // The form's 4GL window name, for log lines.
    virtual QString formName() const = 0;

    // The top of the interaction-state stack (Context::ContextType codes, 0 without a statement) and the
    // events registered for it.
    virtual int currentMode() const = 0;
    virtual QList<Fgl::Event> currentContextEvents() const = 0;

    // The dialog context the form works in; null when none.
    virtual Context *dialogContext() const = 0;
    virtual void setDialogContext(Context *context) = 0;

    // The current field widget; setCurrentFocus also records it in the current context.
    virtual QWidget *currentFieldWidget() const = 0;
    virtual void setCurrentFocus(QWidget *widget) = 0;
    virtual void clearFieldFocus() = 0;

    // The event queue: everything queued is taken out, or a list is appended without filtering (the form
    // wakes its controller when the queue held nothing before and it waits for input).
    virtual QList<Fgl::Event> takeQueuedEvents() = 0;
    virtual void queueEvents(const QList<Fgl::Event> &events) = 0;

    virtual bool bufferTouched() const = 0;
    virtual void setBufferNotTouched() = 0;
    virtual int lastCursor() const = 0;

    // A 4GL dialog is attached; the ring menu on top of the menu stack is enabled.
    virtual bool hasDialog() const = 0;
    virtual bool hasEnabledRingMenu() const = 0;
    // Client-side sorting is allowed (the array line is then the row of the table model).
    virtual bool isSortAllowed() const = 0;
};
