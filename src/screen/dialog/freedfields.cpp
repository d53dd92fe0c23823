/*
 * Disables the enabled widgets of a form's constrain list that a freed statement worked on, chosen
 * by the kind of statement.
 */
#include "screen/dialog/freedfields.h"

#include "forms/fglform.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "widgets/table/tableview.h"

void disableFreedFields(FglForm *form, StatementKind kind)
{
    if (!form)
        return;
    for (QWidget *widget : form->getConstrainList()) {
        if (!widget || !widget->isEnabled())
            continue;
        auto *table = qobject_cast<TableView *>(widget);
        switch (kind) {
        case StatementKind::Input:
            // For INPUT only tables are touched, and only while the form is in INPUT ARRAY, so a
            // caller retires that state after this call.
            if (table && form->isInInputArray()) {
                table->closePersistentEditor(table->currentIndex());
                table->setInputEnabled(false);
                table->setEnabled(false);
            }
            break;
        case StatementKind::Construct:
            // Only line and text edits are disabled for a CONSTRUCT; other widgets in the list
            // stay enabled.
            if (qobject_cast<LineEdit *>(widget) || qobject_cast<TextEdit *>(widget))
                widget->setEnabled(false);
            break;
        case StatementKind::DisplayArray:
            if (table)
                table->setEnabled(false);
            break;
        default:
            break;
        }
    }
}
