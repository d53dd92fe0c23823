#pragma once

#include <QString>

// What the dialog widgets read of a program's screen controller. ScreenHandler implements it; the
// column settings take the visibility group of a form from it.
class ScreenControllerInfo
{
public:
    virtual ~ScreenControllerInfo() = default;

    // The company and the database the program set together with its company command.
    virtual QString company() const = 0;
    virtual QString database() const = 0;
    // The module context of the program's window-context command (words separated by blanks).
    virtual QString moduleContext() const = 0;
};
