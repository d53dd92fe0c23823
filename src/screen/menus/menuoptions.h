#pragma once

#include <QString>

class FglForm;

// HIDE OPTION and SHOW OPTION: they address the form's dialog-style menu, else its pulldown, else its
// current ring menu; nothing without any of them.
class MenuOptions
{
public:
    static void setHidden(FglForm *form, const QString &name, bool hidden);
    // NEXT OPTION: remembers the option on the current ring menu (selected again when the menu is
    // enabled again) and selects it now; dropped without a ring menu.
    static void selectNext(FglForm *form, const QString &name);
};
