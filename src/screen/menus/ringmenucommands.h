#pragma once

#include <QString>
#include <QStringList>

class FglForm;
class RingMenu;

// A MENU of the ring-menu style: a RingMenu in the form's command column whose options carry actions that
// the form routes (FglForm::actionTriggered) and registered menu-action events.
class RingMenuCommands
{
public:
    // A new ring menu with the title and menu style, pushed on the form's ring-menu stack.
    static RingMenu *create(FglForm *form, const QString &title, const QString &style);
    // A visible option on the current ring menu; the first function key among the keys becomes the
    // option's third accelerator. Nothing without a current ring menu.
    static void addButton(FglForm *form, int buttonId, const QString &text, const QString &description,
                          const QStringList &keys);
    // A hidden option (shown by SHOW OPTION) on the current ring menu.
    static void addAction(FglForm *form, int buttonId, const QString &text);

    // The accelerator a MENU COMMAND's KEYS give its option: the first key code that names a function key,
    // as "F<n>" ("3005" gives "F6"); empty when none does.
    static QString functionKeyAccelerator(const QStringList &keys);
};
