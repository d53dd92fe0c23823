#pragma once

#include <QString>

class FglForm;
class RingMenuPulldown;
class ScreenHandler;

// A MENU of the style "pulldown": a popup of option buttons on the form. Each option carries an action
// that the form routes (FglForm::actionTriggered) and a registered menu-action event.
class PulldownMenu
{
public:
    // The pulldown of the form, with the form's style sheet; its destruction calls the controller's
    // activeFocus.
    static RingMenuPulldown *create(FglForm *form, const QString &title, const QString &comment,
                                    const QString &style, const QString &image, ScreenHandler *controller);
    static void addButton(FglForm *form, int buttonId, const QString &text, const QString &description);
};
