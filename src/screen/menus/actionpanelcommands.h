#pragma once

#include <QString>

class CommandTables;
class FglForm;

// The action panel of a form and the key labels the program sets (SETKEYLABEL), and the form actions the
// program's command-icon table offers for a command. The panel itself is an ActionMenu in the form's
// command column.
class ActionPanelCommands
{
public:
    // Size of the pixmap an SVG command icon is drawn into.
    static constexpr int commandIconSize = 40;

    // A new, empty action panel on the form, shown in place of the ring menu.
    static void createActionPanel(FglForm *form);

    // A new action for the key name desc (named by its key code, with text as its text), added to the form
    // only when the command-icon table knows desc; otherwise the form stays as it was.
    static void createActionMenuButton(FglForm *form, const CommandTables &tables, const QString &text,
                                       const QString &desc);

    // Labels, relabels or removes the key's action and its panel button; an empty text hides the action
    // and removes the button. A form without a panel gets one first.
    static void setKeyLabel(FglForm *form, const CommandTables &tables, const QString &label,
                            const QString &text);

    // The form action the command-icon table records for the command (name: the command in lower case),
    // with its icon and shortcuts; nothing without an entry.
    static void setIconForCommand(FglForm *form, const CommandTables &tables, const QString &command);

    // An icon name as the action's image: "<name>.svg" when that SVG resource exists, else as recorded.
    static QString imageForIcon(const QString &icon);
};
