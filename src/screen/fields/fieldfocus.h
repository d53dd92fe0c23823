#pragma once

#include <QString>
#include <QStringList>

class Context;
class FglForm;
class QWidget;

// Moves the 4GL cursor of a form for NEXT FIELD / SETFOCUS, opens fields for INPUT and CONSTRUCT and
// sets the Tab order of the text fields.
namespace FieldFocus {

// Gives the field the form's 4GL focus and the keyboard focus.
void focusField(FglForm *form, QWidget *field);
// "NEXT", "PREVIOUS" and "CURRENT" in any letter case, else a field name.
void moveTo(FglForm *form, const QString &fieldName);
// The first field of the context that is not hidden; nothing when all are.
void focusFirstVisible(FglForm *form, const Context *context);
// Adds the named field (or screen record) to the context when enable is set; returns the names that
// matched no field.
QStringList enable(FglForm *form, Context *context, const QString &fieldName, bool enable, int attr);
// Links the Tab order of the line and text edits in the order of the names.
void setOrder(FglForm *form, const QStringList &fieldNames);

} // namespace FieldFocus
