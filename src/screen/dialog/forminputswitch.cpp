/*
 * Turns the keyboard input of a form's fields off and on by exchanging their focus policy for
 * NoFocus and back. setInputEnabled() finds or creates the switch object under the form.
 * takeAway() saves the policy on each field and lists the field, and restore() works from that
 * list, so it reaches the right fields even if the form's context has changed in between.
 */
#include "screen/dialog/forminputswitch.h"

#include "forms/fglform.h"
#include "widgets/context/context.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/ringmenu.h"

#include <QWidget>

namespace {

const char kSavedFocusPolicy[] = "nyxSavedFocusPolicy";

} // namespace

FormInputSwitch::FormInputSwitch(FglForm *form)
    : QObject(form)
{
}

void FormInputSwitch::setInputEnabled(FglForm *form, bool enabled)
{
    if (!form)
        return;
    auto *inputSwitch = form->findChild<FormInputSwitch *>(QString(), Qt::FindDirectChildrenOnly);
    // Input that was never switched off is left alone: the controller switches it on at every wait,
    // and the ring menu must not take the focus from the field the statement put it in.
    if (enabled && (!inputSwitch || !inputSwitch->m_off))
        return;
    // Only switching off gets here without an object, since switching on has returned above.
    if (!inputSwitch)
        inputSwitch = new FormInputSwitch(form);
    inputSwitch->m_off = !enabled;
    if (enabled)
        inputSwitch->restore();
    else
        inputSwitch->takeAway(form);

    if (ActionMenu *panel = form->actionPanel())
        panel->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    if (RingMenu *menu = form->currentRingMenu()) {
        menu->setEnabled(enabled);
        menu->setFocus(Qt::OtherFocusReason);
    }
}

void FormInputSwitch::restore()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_disabled)) {
        // A field deleted while input was off has become null in its QPointer.
        if (!widget)
            continue;
        const QVariant saved = widget->property(kSavedFocusPolicy);
        if (!saved.isValid())
            continue;
        widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(saved.toInt()));
        // An invalid QVariant removes the dynamic property, so the next switch-off saves the
        // policy afresh.
        widget->setProperty(kSavedFocusPolicy, QVariant());
    }
    m_disabled.clear();
}

void FormInputSwitch::takeAway(FglForm *form)
{
    Context *context = form->context();
    if (!context)
        return;
    for (QObject *field : context->fieldList()) {
        auto *widget = qobject_cast<QWidget *>(field);
        if (!widget)
            continue;
        // A second switch-off must not save the NoFocus set by the first: a StrongFocus field
        // keeps its saved 11 instead of getting 0.
        if (!widget->property(kSavedFocusPolicy).isValid())
            widget->setProperty(kSavedFocusPolicy, static_cast<int>(widget->focusPolicy()));
        widget->setFocusPolicy(Qt::NoFocus);
        if (!m_disabled.contains(widget))
            m_disabled.append(widget);
    }
}
