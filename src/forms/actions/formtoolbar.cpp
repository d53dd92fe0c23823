/*
 * Builds a form's tool bar from its document and docks it in the main window. createFormToolBar
 * parses first, because the items to connect exist only after that; placeFormToolBar can then be
 * called again whenever the position changes.
 */
#include "forms/actions/formtoolbar.h"

#include "widgets/actions/action.h"
#include "widgets/actions/toolbar.h"

#include <QDomDocument>
#include <QMainWindow>

std::optional<Qt::ToolBarArea> toolBarAreaFor(const QString &toolBarPosition)
{
    if (toolBarPosition == QLatin1String("left"))
        return Qt::LeftToolBarArea;
    if (toolBarPosition == QLatin1String("right"))
        return Qt::RightToolBarArea;
    if (toolBarPosition == QLatin1String("bottom"))
        return Qt::BottomToolBarArea;
    if (toolBarPosition == QLatin1String("none"))
        return std::nullopt;
    return Qt::TopToolBarArea;
}

ToolBar *createFormToolBar(QMainWindow *form, const QDomDocument &xmlFile, QObject *receiver,
                           const char *triggeredSlot)
{
    auto *toolBar = new ToolBar(form);
    toolBar->parseFile(xmlFile);
    if (receiver && triggeredSlot) {
        for (Action *item : toolBar->items())
            QObject::connect(item, SIGNAL(triggered()), receiver, triggeredSlot);
    }
    return toolBar;
}

void placeFormToolBar(QMainWindow *form, ToolBar *toolBar, const QString &toolBarPosition)
{
    if (!form || !toolBar)
        return;
    const std::optional<Qt::ToolBarArea> area = toolBarAreaFor(toolBarPosition);
    if (!area) {
        // The bar is only hidden, not removed, so a later position can show it again.
        toolBar->hide();
        return;
    }
    form->addToolBar(*area, toolBar);
    // Docking alone does not undo an earlier hide for "none", so visibility is set explicitly.
    toolBar->setVisible(!toolBar->isHiddenByDocument());
}
