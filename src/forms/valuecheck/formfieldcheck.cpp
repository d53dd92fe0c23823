/*
 * Connects a form with checkFieldValue(): check() makes a host for one call, and the overrides
 * pass what the check asks for to the form, or to FormApplication for toasts.
 */
#include "forms/valuecheck/formfieldcheck.h"

#include "forms/fglform.h"
#include "forms/formapplication.h"
#include "widgets/fields/lineedit.h"
#include "widgets/validators/fieldvaluecheck.h"

FormFieldCheck::FormFieldCheck(FglForm *form)
    : m_form(form)
{
}

void FormFieldCheck::check(FglForm *form, LineEdit *field)
{
    if (!form || !field)
        return;
    // Lives on the stack, so its pointer must not be kept beyond the call below.
    FormFieldCheck host(form);
    checkFieldValue(field, &host);
}

int FormFieldCheck::dialogState() const
{
    return m_form->currentMode();
}

void FormFieldCheck::displayError(const QString &text)
{
    m_form->error(text);
}

void FormFieldCheck::showToast(const QString &text, int type, int durationMs)
{
    NYX::FormApplication::postToast(text, type, durationMs);
}

void FormFieldCheck::jumpToField(QWidget *field)
{
    m_form->jumpToField(field, false);
    // The user goes on typing there.
    m_form->setFocusOnWidget(field);
}

AcceptGate *FormFieldCheck::acceptGate()
{
    return m_form->acceptGate();
}
