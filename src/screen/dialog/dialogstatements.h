#pragma once

#include "widgets/context/eventregistrar.h"

#include <QString>

class FglForm;
class ScreenHandler;

// The program's dialog statements (MENU, INPUT, CONSTRUCT, DISPLAY ARRAY, INPUT ARRAY, PROMPT) on its
// current window.
//
// A statement's start pushes its interaction state with the default accept and cancel events (and the row
// actions of an INPUT ARRAY); its end, or a FREE, retires the state, closes what it opened and drops what
// it queued and registered; the events the program registers for it (SETEVENT) become the window's events,
// and a key or action event a command of the window. GUI thread; one per screen controller.
class DialogStatements
{
public:
    explicit DialogStatements(ScreenHandler &handler);

    // SETEVENT.
    void registerEvent(const QString &event, const QString &attribute, const QString &id);
    // A statement of that type starts (value true) or ends on the current window, in the dialog context
    // of that index.
    void setStatement(const QString &type, bool value, int context);
    // A numeric option of the current dialog context; nothing for a negative value.
    void setContextOption(const QString &attribute, int value);
    // FREE: the statement's state goes without the end's context handling.
    void free(const QString &type);
    void start(FglForm *form, const QString &type);
    void end(FglForm *form, const QString &type, int context);
    // Ends an open PROMPT of the program (its end or FREE).
    void closePrompt();

private:
    ScreenHandler &m_handler;
    EventRegistrar m_eventRegistrar;
};
