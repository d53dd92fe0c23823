#pragma once

#include "widgets/dialog/dialogformhost.h"
#include "widgets/events/fglevent.h"
#include "widgets/menu/menuformhost.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QWidget>

class Action;
class Dialog;
class RingMenu;

// A program window as the menus see it: the program's icon and shortcut tables, its interaction state,
// and the events a dialog raises or queues on it.
class FakeMenuForm : public QWidget, public MenuFormHost, public DialogFormHost
{
public:
    QHash<QString, QString> icons;     // menu text -> icon file
    QHash<QString, QString> shortcuts; // command -> key text
    int state = 0;
    bool dialogRegistered = false;
    QList<Fgl::Event> raised;
    QList<Fgl::Event> queued;

    QString menuIconForText(const QString &text) const override { return icons.value(text); }
    QString menuShortcutForCommand(const QString &command) const override { return shortcuts.value(command); }
    int interactionState() const override { return state; }
    bool hasRegisteredDialog() const override { return dialogRegistered; }
    void raiseFieldEvent(const Fgl::Event &event, QWidget *) override { raised.append(event); }
    bool queueFieldEvent(const Fgl::Event &event) override
    {
        queued.append(event);
        return true;
    }
};

// What the screen controller and the form do around a menu option: register its menu event (kind 4, the
// option id, the lower-cased text) and turn its triggered action into the id of the registered event.
class MenuEventLog : public QObject
{
public:
    QList<Fgl::Event> registered;
    QStringList chosenIds;

    void bind(Action *action, int id, const QString &text);

    // MENU COMMAND with description and keys on a ring menu: the option, its event, and the first key
    // "f<n>" (n > 0) as the action's third accelerator.
    void addRingMenuOption(RingMenu *menu, int id, const QString &text, const QString &description,
                           const QStringList &keys);
    // The same on a dialog-style menu.
    void addDialogOption(Dialog *dialog, int id, const QString &text, const QString &description);
};
