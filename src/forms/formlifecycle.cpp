/*
 * Passes form events and close questions on to the one installed registry, kept as a plain pointer
 * that is null at first and not owned here; without it, notifications are dropped and no form is
 * held open.
 */
#include "forms/formlifecycle.h"

namespace {

FormLifecycle *&installed()
{
    static FormLifecycle *lifecycle = nullptr;
    return lifecycle;
}

} // namespace

FormLifecycle *FormLifecycle::instance()
{
    return installed();
}

void FormLifecycle::install(FormLifecycle *lifecycle)
{
    installed() = lifecycle;
}

void FormLifecycle::notifyShown(FglForm *form)
{
    if (FormLifecycle *lifecycle = installed())
        lifecycle->formShown(form);
}

void FormLifecycle::notifyDestroyed(FglForm *form)
{
    if (FormLifecycle *lifecycle = installed())
        lifecycle->formDestroyed(form);
}

bool FormLifecycle::requestClose(FglForm *form, CloseRequest request, const char *origin)
{
    if (FormLifecycle *lifecycle = installed())
        return lifecycle->closeRequested(form, request, origin);
    // With no registry a real form may close, while a null one gets false.
    return form != nullptr;
}

bool FormLifecycle::keepsOpen(FglForm *form)
{
    FormLifecycle *lifecycle = installed();
    return lifecycle && lifecycle->holdsOpenModules(form);
}
