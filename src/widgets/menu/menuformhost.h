#pragma once

#include <QString>

class QObject;

// What the ring menu asks of the 4GL form window it belongs to: the program's icon and shortcut tables,
// which the form's screen controller keeps. FglForm implements it and answers empty texts once its
// controller is gone. GUI thread only.
class MenuFormHost
{
public:
    virtual ~MenuFormHost() = default;

    // ScreenHandler::iconForText: the icon file of a menu or command text ("drucken.svg"), or empty.
    virtual QString menuIconForText(const QString &text) const = 0;
    // ScreenHandler::shortcutForCommand: the key text of the shortcut table for a command, or empty.
    virtual QString menuShortcutForCommand(const QString &command) const = 0;
};

// The form behind an object, or null when the object is no form.
inline const MenuFormHost *menuFormHost(const QObject *object)
{
    return dynamic_cast<const MenuFormHost *>(object);
}
