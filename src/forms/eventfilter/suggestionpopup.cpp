/*
 * Looks through the top-level widgets for a visible one that also implements the interface;
 * SuggestionPopup is no QObject, so dynamic_cast does the cross-cast.
 */
#include "forms/eventfilter/suggestionpopup.h"

#include <QApplication>
#include <QWidget>

QWidget *SuggestionPopup::visiblePopup()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (dynamic_cast<SuggestionPopup *>(window) && window->isVisible())
            return window;
    }
    return nullptr;
}

bool SuggestionPopup::choosesInList(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Escape;
}
