#include "screen/dialogs/statusmessages.h"

#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"
#include "screen/screenhandler.h"
#include "widgets/dialog/messagetext.h"

#include <QApplication>

namespace {

// The form window the user works in: the active window itself when it is a form, else the form of the
// active window that holds the focus or, without one, the first form shown in it (a hosting window shows
// its forms as tabs, a module container as sub-windows).
FglForm *activeFormWindow()
{
    QWidget *active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    if (auto *form = qobject_cast<FglForm *>(active))
        return form;
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        auto *form = qobject_cast<FglForm *>(widget);
        if (form && form->window() == active && !form->isPlaceholder)
            return form;
    }
    const QList<FglForm *> forms = active->findChildren<FglForm *>();
    for (FglForm *form : forms) {
        if (form->isVisible() && !form->isPlaceholder)
            return form;
    }
    return nullptr;
}

} // namespace

void StatusMessages::displayError(FglForm *currentForm, const QString &text)
{
    if (text.isEmpty() || !currentForm)
        return;
    if (currentForm->isVisible()) {
        if (StatusBar *bar = currentForm->formStatusBar())
            bar->displayError(text);
        return;
    }
    ScreenHandler::postToast(messageTextToHtml(text), errorToastType, errorToastMs);
}

void StatusMessages::displayMessage(FglForm *currentForm, const QString &text)
{
    if (text.isEmpty() || !currentForm)
        return;
    FglForm *target = currentForm;
    if (currentForm->isPlaceholder)
        target = activeFormWindow();
    if (!target)
        return;
    if (StatusBar *bar = target->formStatusBar())
        bar->displayMessage(text);
}
