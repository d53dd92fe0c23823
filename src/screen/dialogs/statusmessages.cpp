#include "screen/dialogs/statusmessages.h"

#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"
#include "screen/screenhandler.h"
#include "widgets/dialog/messagetext.h"

#include <QApplication>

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
        target = qobject_cast<FglForm *>(QApplication::activeWindow());
    if (!target)
        return;
    if (StatusBar *bar = target->formStatusBar())
        bar->displayMessage(text);
}
