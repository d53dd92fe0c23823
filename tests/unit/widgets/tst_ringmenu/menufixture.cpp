/*
 * Creates menu options for the tests, records one menu event per option and translates a triggered
 * action back into the id of its event. Both add functions create the option first, since its
 * action can be looked up only afterwards, and then hand the action to bind().
 */
#include "menufixture.h"

#include "core/values/keycodes.h"
#include "widgets/actions/action.h"
#include "widgets/dialog/dialog.h"
#include "widgets/menu/ringmenu.h"

void MenuEventLog::bind(Action *action, int id, const QString &text)
{
    Fgl::Event event;
    event.type = Fgl::MenuAction;
    event.id = QString::number(id);
    event.attribute = text.toLower();
    registered.append(event);
    QObject::connect(action, &QAction::triggered, this, [this, action] {
        // The first event with the name wins, so two options of equal text both report the id of
        // the earlier one.
        for (const Fgl::Event &candidate : std::as_const(registered)) {
            if (candidate.attribute == action->name()) {
                chosenIds << candidate.id;
                return;
            }
        }
        chosenIds << QStringLiteral("unregistered:") + action->name();
    });
}

void MenuEventLog::addRingMenuOption(RingMenu *menu, int id, const QString &text, const QString &description,
                                     const QStringList &keys)
{
    menu->createButton(id, text, description);
    Action *action = menu->getAction(text.toLower());
    for (const QString &key : keys) {
        const QString name = NYX::keyCodeToName(key.trimmed());
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        // "f6" yields 6 and is taken; "f0" or a name without a number is skipped and the next key
        // tried.
        if (name.size() > 1 && name.startsWith(QLatin1Char('f')) && ok && n > 0) {
            action->setAcceleratorName3(name.toUpper());
            break;
        }
    }
    bind(action, id, text);
}

void MenuEventLog::addDialogOption(Dialog *dialog, int id, const QString &text, const QString &description)
{
    dialog->createButton(id, text, description, QString());
    bind(dialog->getAction(text.toLower()), id, text);
}
