#pragma once

#include <QObject>

#include "widgets/validators/fieldcheckhost.h"

class FglForm;
class LineEdit;

// What a form offers the value check of its line-edit fields: its dialog state, its status bar, the
// toasts of the main window, the way back to a field and its ACCEPT gate. The form makes one per check.
class FormFieldCheck : public FieldCheckHost
{
public:
    explicit FormFieldCheck(FglForm *form);

    // Checks and normalises the field's text when its editing ended.
    static void check(FglForm *form, LineEdit *field);

    int dialogState() const override;
    void displayError(const QString &text) override;
    void showToast(const QString &text, int type, int durationMs) override;
    void jumpToField(QWidget *field) override;
    AcceptGate *acceptGate() override;

private:
    FglForm *m_form;
};
