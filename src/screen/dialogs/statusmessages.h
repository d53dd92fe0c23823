#pragma once

#include <QString>

class FglForm;

// Where the program's ERROR and MESSAGE lines go: the status bar of a form window, or a toast when the
// program's window is not on screen. The status bar and the toast show the text literally (escaped).
class StatusMessages
{
public:
    static constexpr int errorToastType = 2; // warning
    static constexpr int errorToastMs = 5000;

    // ERROR: the status bar of the visible form, else a warning toast; nothing for an empty text or
    // without a form.
    static void displayError(FglForm *currentForm, const QString &text);
    // MESSAGE: the status bar of the form; for the placeholder form that of the form window the user
    // works in (also a tab or sub-window of the active window), nothing when there is none.
    static void displayMessage(FglForm *currentForm, const QString &text);
};
