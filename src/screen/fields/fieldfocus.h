#pragma once

#include <QString>
#include <QStringList>

class Context;
class FglForm;
class QWidget;

// Moves the 4GL cursor of a form for NEXT FIELD / SETFOCUS, opens fields for INPUT and CONSTRUCT and
// sets the Tab order of the text fields.
namespace FieldFocus {

// NEXT FIELD through the form's own navigation: "NEXT", "PREVIOUS" and "CURRENT" in any letter case,
// else a field name (in INPUT and CONSTRUCT the field of that object name, else the dialog's field or
// screen-array column of that name, with its events).
void moveTo(FglForm *form, const QString &fieldName);
// The named field is hidden, or it is a screen-array column whose table column is hidden.
bool isHiddenField(const FglForm *form, const QString &fieldName);
// Jumps to the first field of the context that is not hidden; nothing when all are.
void focusFirstVisible(FglForm *form, const Context *context);
// Adds the named field, screen-array column or screen record to the context when enable is set;
// returns the names that matched no field.
QStringList enable(FglForm *form, Context *context, const QString &fieldName, bool enable, int attr);
// Links the Tab order of the line and text edits in the order of the names.
void setOrder(FglForm *form, const QStringList &fieldNames);

} // namespace FieldFocus
