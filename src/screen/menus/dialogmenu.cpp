/*
 * Builds the dialog for a menu and ties each option to the form. create must run first, since it
 * stores the dialog on the form and options are ignored without one. Each option is made on the
 * dialog, then registered, so that its action reaches the form and its event is known there.
 */
#include "screen/menus/dialogmenu.h"

#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/actions/action.h"
#include "widgets/dialog/dialog.h"

Dialog *DialogMenu::create(FglForm *form, const QString &title, const QString &comment, const QString &style,
                           const QString &image, bool embedded, ScreenHandler *controller)
{
    const Qt::WindowFlags flags = embedded ? Qt::FramelessWindowHint : Qt::WindowStaysOnTopHint;
    auto *dialog = new Dialog(title, comment, style, image, form, flags, true);
    if (embedded) {
        dialog->setParent(form, Qt::Widget | Qt::FramelessWindowHint);
        dialog->fitToParent();
    }
    // The controller is the connection's context object, so the connection ends if the controller
    // is destroyed before the dialog.
    QObject::connect(dialog, &QObject::destroyed, controller, &ScreenHandler::activeFocus);
    form->setDialog(dialog);
    return dialog;
}

void DialogMenu::addButton(FglForm *form, int buttonId, const QString &text, const QString &description)
{
    Dialog *dialog = form->dialog();
    if (!dialog)
        return;
    dialog->createButton(buttonId, text, description, QString());
    registerOption(form, buttonId, text);
}

void DialogMenu::addAction(FglForm *form, int buttonId, const QString &text)
{
    Dialog *dialog = form->dialog();
    if (!dialog)
        return;
    dialog->createAction(buttonId, text);
    registerOption(form, buttonId, text);
}

Fgl::Event DialogMenu::menuActionEvent(int buttonId, const QString &text)
{
    Fgl::Event event;
    event.type = Fgl::MenuAction;
    event.id = QString::number(buttonId);
    event.attribute = text.toLower();
    return event;
}

// Needs the option to exist on the dialog already, because its action is looked up by the
// lower-case text. The event uses the same form: id 3 with "Save" gives id "3" and attribute
// "save".
void DialogMenu::registerOption(FglForm *form, int buttonId, const QString &text)
{
    Action *action = form->dialog()->getAction(text.toLower());
    QObject::connect(action, &QAction::triggered, form, &FglForm::actionTriggered);
    const Fgl::Event event = menuActionEvent(buttonId, text);
    form->dialogEvents.append(event);
    form->addFormEvent(event);
}
