#pragma once

#include <QString>

class QObject;
class QWidget;

// What the editors ask of the screen controller of the program that opened them. ScreenHandler
// implements it. GUI thread.
class DocumentController
{
public:
    virtual ~DocumentController() = default;

    // The controller as an object: the receiver of connections and of calls by name.
    virtual QObject *controllerObject() = 0;
    // The program's current window, null when there is none.
    virtual QWidget *currForm() const = 0;
    // Sends a reply of a background request (a saved editor, a closed one) to the program.
    virtual void sendBackgroundRequest(const QString &text) = 0;
    // Drops the keys typed ahead for the program's next statement.
    virtual void clearTypeAhead() = 0;
};
