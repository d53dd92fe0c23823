#pragma once

#include "screen/fields/nextfieldloopbreaker.h"

#include <QString>

class FglForm;
class ScreenHandler;

// NEXT FIELD on the program's current window: the cursor moves to the named field, what the window
// queued goes. A program that keeps sending the cursor back into one field (NextFieldLoopBreaker) is
// stopped there: the loop is filed as an incident and the user gets the keyboard back. GUI thread; one
// per screen controller.
class NextFieldCommand
{
public:
    explicit NextFieldCommand(ScreenHandler &handler);

    void moveTo(const QString &fieldName);

private:
    void breakLoop(FglForm *form, const QString &name, qint64 now);

    ScreenHandler &m_handler;
    NextFieldLoopBreaker m_loop;
};
