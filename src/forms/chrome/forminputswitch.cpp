#include "forms/chrome/forminputswitch.h"

#include "forms/fglform.h"
#include "widgets/context/context.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/ringmenu.h"

#include <QWidget>

namespace {

const char kSavedFocusPolicy[] = "nyxSavedFocusPolicy";

} // namespace

FormInputSwitch::FormInputSwitch(FglForm *form)
    : m_form(form)
{
}

void FormInputSwitch::setInputEnabled(bool enabled)
{
    // The controller switches input on at every wait, after the statement gave its field the focus.
    if (enabled && !m_off)
        return;
    m_off = !enabled;
    if (enabled)
        restore();
    else
        takeAway();

    if (ActionMenu *panel = m_form->actionPanel())
        panel->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    if (RingMenu *menu = m_form->currentRingMenu()) {
        menu->setEnabled(enabled);
        if (enabled && m_form->currentMode() == FglForm::MenuState)
            menu->setFocus(Qt::OtherFocusReason);
    }
}

void FormInputSwitch::restore()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_disabled)) {
        if (!widget)
            continue;
        const QVariant saved = widget->property(kSavedFocusPolicy);
        if (!saved.isValid())
            continue;
        widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(saved.toInt()));
        widget->setProperty(kSavedFocusPolicy, QVariant());
    }
    m_disabled.clear();
}

void FormInputSwitch::takeAway()
{
    Context *context = m_form->context();
    if (!context)
        return;
    for (QObject *field : context->fieldList()) {
        auto *widget = qobject_cast<QWidget *>(field);
        if (!widget)
            continue;
        if (!widget->property(kSavedFocusPolicy).isValid())
            widget->setProperty(kSavedFocusPolicy, static_cast<int>(widget->focusPolicy()));
        widget->setFocusPolicy(Qt::NoFocus);
        if (!m_disabled.contains(widget))
            m_disabled.append(widget);
    }
}
