/*
 * Matches a tool-bar item to ring-menu buttons by caption and returns their button-group ids.
 */
#include "forms/actions/toolbartrigger.h"

#include <QAction>
#include <QButtonGroup>
#include <QPushButton>

QStringList ringMenuOptionIdsForToolBarItem(const QList<QPushButton *> &optionButtons, const QAction *item)
{
    QStringList ids;
    if (!item)
        return ids;
    for (QPushButton *button : optionButtons) {
        if (!button || !button->group())
            continue;
        QString caption = button->text();
        // Only a leading mark goes: "&Print" matches "Print", but "P&rint" keeps its mark and does
        // not.
        if (caption.startsWith(QLatin1Char('&')))
            caption.remove(0, 1);
        if (caption == item->text() || caption == item->objectName())
            ids.append(QString::number(button->group()->id(button)));
    }
    return ids;
}
