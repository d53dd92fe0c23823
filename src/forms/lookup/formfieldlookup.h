#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class FglForm;
class QObject;
class QWidget;

// How a form finds its fields from the references the server uses: a field id (the position in the
// form's field list), a column name, "record.column", a whole screen record "record.*", each with an
// optional row subscript ("arr[3].col" is "arr.col"). Screen-array columns are listed by their cell
// delegates, so the results are objects, not always widgets. GUI thread.
namespace FormFieldLookup {

// Every entry of the form's field list, null where the object no longer exists.
QList<QObject *> formFieldWidgets(const FglForm *form);
// The entry with that id; -1 gives null silently, any other id outside the list warns "Invalid FieldId".
// A form without field list uses its controller's current dialog context the same way.
QObject *findFieldById(const FglForm *form, int fieldId);
// The field a column name or "record.column" refers to; a plain field wins over a screen-array column of
// the same name. Null when none, or with the warning "Invalid fieldIdRef" for a broken record link.
QObject *findFieldByName(const FglForm *form, const QString &fieldName);
// The id of the first link matching the name, -1 when none.
int findFieldIdByName(const FglForm *form, const QString &fieldName);
// The fields of the record named before ".*" (or by the whole name), in link order; null for a
// destroyed field, nothing for a link outside the field list or a record that does not exist.
QList<QObject *> findFieldsByName(const FglForm *form, const QString &fieldName);

// The listed fields that take input now, in order: shown, enabled, visible (a field on a folder page
// that is not up counts as visible), and an entry field (Edit, DateEdit, ButtonEdit, TextEdit) without
// noEntry, or a combo box or check box of the current dialog whose "noEntry" property is 0.
QList<QWidget *> constrainList(const FglForm *form);
// In DISPLAY ARRAY or INPUT ARRAY on a table: its name, the 1-based source row and the column name of
// its current cell; otherwise "", "0", "".
QStringList currentCellReference(const FglForm *form);

} // namespace FormFieldLookup
