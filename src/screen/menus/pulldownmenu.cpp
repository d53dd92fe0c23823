/*
 * Builds the popup of a pulldown MENU, hands it to the form and adds its options. An option
 * reaches the form in two ways: through the trigger of its action, and through an event that is
 * listed for the pulldown and registered with the form.
 */
#include "screen/menus/pulldownmenu.h"

#include "forms/fglform.h"
#include "screen/menus/dialogmenu.h"
#include "screen/screenhandler.h"
#include "widgets/actions/action.h"
#include "widgets/menu/ringmenupulldown.h"

RingMenuPulldown *PulldownMenu::create(FglForm *form, const QString &title, const QString &comment,
                                       const QString &style, const QString &image, ScreenHandler *controller)
{
    auto *pulldown = new RingMenuPulldown(title, comment, style, image, form);
    pulldown->setStyleSheet(form->styleSheet());
    form->setPulldown(pulldown);
    QObject::connect(pulldown, &QObject::destroyed, controller, &ScreenHandler::activeFocus);
    return pulldown;
}

void PulldownMenu::addButton(FglForm *form, int buttonId, const QString &text, const QString &description)
{
    RingMenuPulldown *pulldown = form->pulldown();
    if (!pulldown)
        return;
    pulldown->createButton(buttonId, text, description);
    // The action is looked up by the lower-case text ("Print" is found as "print"), so the button
    // has to be created first.
    QObject::connect(pulldown->getAction(text.toLower()), &QAction::triggered, form,
                     &FglForm::actionTriggered);
    const Fgl::Event event = DialogMenu::menuActionEvent(buttonId, text);
    form->pulldownEvents.append(event);
    form->addFormEvent(event);
}
