#include "forms/chrome/forminputswitch.h"

#include "forms/fglform.h"
#include "widgets/context/context.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/ringmenu.h"

#include <QSet>
#include <QWidget>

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
    for (const SavedPolicy &saved : std::as_const(m_disabled)) {
        if (saved.widget)
            saved.widget->setFocusPolicy(saved.policy);
    }
    m_disabled.clear();
}

void FormInputSwitch::takeAway()
{
    Context *context = m_form->context();
    if (!context)
        return;
    // Input going off twice keeps the policies saved the first time: a widget listed already is skipped.
    QSet<const QWidget *> listed;
    for (const SavedPolicy &saved : std::as_const(m_disabled))
        listed.insert(saved.widget.data());
    for (QObject *field : context->fieldList()) {
        auto *widget = qobject_cast<QWidget *>(field);
        if (!widget || listed.contains(widget))
            continue;
        m_disabled.append({widget, widget->focusPolicy()});
        widget->setFocusPolicy(Qt::NoFocus);
    }
}
