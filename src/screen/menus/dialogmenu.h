#pragma once

#include "widgets/events/fglevent.h"

#include <QString>

class Dialog;
class FglForm;
class ScreenHandler;

// A MENU of the style "dialog": a Dialog on the form whose buttons are the menu's options. Each option
// carries an action that the form routes (FglForm::actionTriggered) and a registered menu-action event.
class DialogMenu
{
public:
    // The dialog of the form: a child widget sized into the form when embedded (the form sits in a
    // module container), else a window of its own that stays on top. Its destruction calls the
    // controller's activeFocus.
    static Dialog *create(FglForm *form, const QString &title, const QString &comment, const QString &style,
                          const QString &image, bool embedded, ScreenHandler *controller);
    // A visible option button, respectively a hidden one that only carries the accelerator.
    static void addButton(FglForm *form, int buttonId, const QString &text, const QString &description);
    static void addAction(FglForm *form, int buttonId, const QString &text);

    // The menu-action event of an option: its id is the button id, its attribute the lower-case text.
    static Fgl::Event menuActionEvent(int buttonId, const QString &text);

private:
    static void registerOption(FglForm *form, int buttonId, const QString &text);
};
