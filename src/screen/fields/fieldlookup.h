#pragma once

#include <QList>
#include <QString>

class FglForm;
class QWidget;

// Finds the widgets of a form's fields by the names the server uses: a column name, "record.column" or a
// whole screen record "record.*", any of them with an optional row subscript "[n]".
namespace FieldLookup {

// The 0-based row of a subscript "[n]" (n - 1), 0 without one.
int subscriptRow(const QString &name);

// The live widget of the first field whose name, column name or "table.column" matches; null for none.
QWidget *findField(const FglForm *form, const QString &name);
// The live widgets of the screen record named before ".*": the fields its record links name, in link
// order, or without links the fields of that table name, in the form's field order.
QList<QWidget *> findRecordFields(const FglForm *form, const QString &name);

} // namespace FieldLookup
