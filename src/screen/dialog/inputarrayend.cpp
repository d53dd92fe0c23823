/*
 * Takes a form out of INPUT ARRAY in two steps: first the tables in the context's field list and
 * the form's state, then the buttons in the action panel. A form without a panel is finished after
 * the first step.
 */
#include "screen/dialog/inputarrayend.h"

#include "forms/fglform.h"
#include "widgets/actions/action.h"
#include "widgets/context/context.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/table/tableview.h"

void endInputArray(FglForm *form)
{
    if (!form || !form->isInInputArray())
        return;
    if (Context *context = form->context()) {
        for (QObject *field : context->fieldList()) {
            if (auto *table = qobject_cast<TableView *>(field)) {
                table->setInputEnabled(false);
                table->setCurrentField(0, 0, false);
            }
        }
    }
    form->retireState(FglForm::InputArrayState);

    ActionMenu *panel = form->actionPanel();
    if (!panel)
        return;
    for (Action *action : form->formActions().actions()) {
        const QString name = action->objectName();
        // The exemption goes by object name, while the panel knows its buttons by the action's
        // name().
        if (name == QLatin1String("accept") || name == QLatin1String("cancel"))
            continue;
        if (panel->buttonForAction(action->name())) {
            panel->removeButtonForAction(action->name());
            action->setDefaultView(QStringLiteral("no"));
        }
    }
}
