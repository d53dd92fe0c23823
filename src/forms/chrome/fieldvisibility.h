#pragma once

#include <QList>
#include <QPair>
#include <QString>

class FglForm;

// Relabels, hides and shows the fields and screen-array columns of a program window by name (the
// frontcalls "ui.table.setcolumnlabel", "ui.form.setfieldhidden" and "ui.form.setelementhidden").
// Diagnostics go to standard error. GUI thread.
namespace NYX::FieldVisibility {

// Every matching table column gets the label as its header text.
void setColumnLabel(FglForm *form, const QString &fieldName, const QString &label);
// Each request (name, hidden) hides or shows every widget and table column that answers to the name.
void setFieldsHidden(FglForm *form, const QList<QPair<QString, bool>> &requests);
// One field found by name, else one table column.
void setElementHidden(FglForm *form, const QString &fieldName, bool hidden);

} // namespace NYX::FieldVisibility
