#pragma once

class FglForm;
class QKeyEvent;
class QWidget;

// Types one key of typed text into a form's text field the way the form's key routing treats a key
// typed there directly: in the form's overwrite mode the key replaces the next character, and a key that
// fills an auto-next field makes the field move on. The type-ahead replay uses it for keys it hands to a
// field past the form's filter, so that a key typed ahead lands where it would have landed had the
// program been fast. GUI thread.
class FieldKeyTyping
{
public:
    // Whether the key is plain typed text (a printable character, no Control, Alt or Meta) for a
    // LineEdit or TextEdit target.
    static bool takes(const QWidget *target, const QKeyEvent &key);
    // Whether the form moves on to the next field after this key, judged before the key is typed, as
    // the form's routing does.
    static bool fillsAutoNextField(const FglForm *form, const QWidget *target, const QKeyEvent &key);
    // Types the key into the target (overwrite mode as the form's status bar says); true when the
    // field's auto-next is due after it.
    static bool type(const FglForm *form, QWidget *target, const QKeyEvent &key);
};
