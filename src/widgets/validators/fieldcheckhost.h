#pragma once

#include <QObject>
#include <QString>

class AcceptGate;
class QWidget;

// What the value check of a line-edit field (checkFieldValue) needs of its form. The form window
// implements it; its slot for the fields' editingFinished() hands the sending field and itself to
// checkFieldValue.
class FieldCheckHost
{
public:
    virtual ~FieldCheckHost() = default;

    // The running dialog kind: the top of the form's interaction-state stack (0 none, 1 MENU, 2 INPUT,
    // 3 CONSTRUCT, 4 DISPLAY ARRAY, 5 INPUT ARRAY).
    virtual int dialogState() const = 0;
    // Shows the text as an error in the form's status bar.
    virtual void displayError(const QString &text) = 0;
    // Shows a toast: type 0 success, 1 error, 2 warning, 3 info; duration in milliseconds.
    virtual void showToast(const QString &text, int type, int durationMs) = 0;
    // Puts the 4GL cursor back on the field without raising field events.
    virtual void jumpToField(QWidget *field) = 0;
    // The form's ACCEPT gate; it must live as long as the form.
    virtual AcceptGate *acceptGate() = 0;
};

// The check host behind an object, or null when the object is none.
inline FieldCheckHost *fieldCheckHost(QObject *object)
{
    return dynamic_cast<FieldCheckHost *>(object);
}
