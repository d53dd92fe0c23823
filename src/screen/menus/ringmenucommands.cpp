/*
 * Creates ring menus on a form and fills the current one with options. A visible option gets a
 * button, a hidden one only an action; both end with a trigger connected to the form and an event
 * that is listed for the menu and registered with the form. Creation has to come first, since the
 * options go to the form's current ring menu and are dropped without one.
 */
#include "screen/menus/ringmenucommands.h"

#include "core/values/keycodes.h"
#include "forms/fglform.h"
#include "screen/menus/dialogmenu.h"
#include "widgets/actions/action.h"
#include "widgets/context/context.h"
#include "widgets/menu/ringmenu.h"

#include <QPushButton>

RingMenu *RingMenuCommands::create(FglForm *form, const QString &title, const QString &style)
{
    auto *menu = new RingMenu(title, form, style, nullptr);
    form->setMenu(menu);
    return menu;
}

QString RingMenuCommands::functionKeyAccelerator(const QStringList &keys)
{
    for (const QString &key : keys) {
        const QString name = NYX::keyCodeToName(key.trimmed());
        // The name has to be an "f" followed by a positive number: "f6" leaves "6" and gives "F6",
        // while "f" alone is too short and a name such as "find" fails the number conversion.
        if (name.size() < 2 || !name.startsWith(QLatin1Char('f')))
            continue;
        bool isNumber = false;
        const int number = name.mid(1).toInt(&isNumber);
        if (isNumber && number > 0)
            return name.toUpper();
    }
    return QString();
}

void RingMenuCommands::addButton(FglForm *form, int buttonId, const QString &text, const QString &description,
                                 const QStringList &keys)
{
    RingMenu *menu = form->currentRingMenu();
    if (!menu)
        return;
    QPushButton *button = menu->createButton(buttonId, text, description);
    // A button without actions gives null here instead of an index out of range; the cast further
    // down passes that null on, so such a button also gets no accelerator.
    QAction *first = button->actions().value(0);
    if (first)
        QObject::connect(first, &QAction::triggered, form, &FglForm::actionTriggered);
    if (Context *context = form->context())
        QObject::connect(button, &QPushButton::pressed, context, &Context::focusChanged);
    if (auto *action = qobject_cast<Action *>(first)) {
        // Without a function key among the keys the third accelerator is left untouched rather
        // than set to an empty text.
        const QString accelerator = functionKeyAccelerator(keys);
        if (!accelerator.isEmpty())
            action->setAcceleratorName3(accelerator);
    }
    const Fgl::Event event = DialogMenu::menuActionEvent(buttonId, text);
    form->menuEvents.append(event);
    form->addFormEvent(event);
}

void RingMenuCommands::addAction(FglForm *form, int buttonId, const QString &text)
{
    RingMenu *menu = form->currentRingMenu();
    if (!menu)
        return;
    menu->createAction(buttonId, text);
    QObject::connect(menu->getAction(text.toLower()), &QAction::triggered, form, &FglForm::actionTriggered);
    const Fgl::Event event = DialogMenu::menuActionEvent(buttonId, text);
    form->menuEvents.append(event);
    form->addFormEvent(event);
}
