#pragma once

#include <QList>
#include <QObject>
#include <QString>

class Context;
class FglForm;
class LineEditDelegate;
class TableView;

// Finds the screen-array tables and their column delegates of a form by the names the server uses in
// its array commands: a whole screen record "record.*", a column "record.column" or a bare column name,
// any of them with a row subscript "[n]" that is ignored. The form's record links are used where the
// layout has them; otherwise a record is matched by its table's name.
namespace ArrayFieldLookup {

// The table a column delegate belongs to; null for anything that is not a delegate of a table.
TableView *tableOfDelegate(QObject *object);
// The cell delegates of a screen record (the text before ".*", or the whole name), in column order.
QList<LineEditDelegate *> recordDelegates(const FglForm *form, const QString &name);
// The first field of that name: a plain field wins over a table column of the same name. Null for none.
QObject *findField(const FglForm *form, const QString &name);
// The tables of a dialog context's field list, in order.
QList<TableView *> contextTables(const Context *context);
// The tables of a form's field list, each once, in field order.
QList<TableView *> formTables(const FglForm *form);
// The field list entry with that id (its position); null for -1, and with the warning "Invalid FieldId"
// for an id outside the list. A form without field list takes its controller's dialog context instead.
QObject *fieldById(const FglForm *form, int fieldId);

} // namespace ArrayFieldLookup
