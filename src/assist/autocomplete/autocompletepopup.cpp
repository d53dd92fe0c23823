#include "assist/autocomplete/autocompletepopup.h"

#include <QApplication>

AutocompletePopup::AutocompletePopup(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

AutocompletePopup *AutocompletePopup::visiblePopup()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *popup = qobject_cast<AutocompletePopup *>(window); popup && popup->isVisible())
            return popup;
    }
    return nullptr;
}

bool AutocompletePopup::choosesInList(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Escape;
}
