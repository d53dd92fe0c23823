/*
 * Creates the prompt window, wires its answer to the controller and returns without waiting for
 * it.
 */
#include "screen/dialogs/promptlauncher.h"

#include "screen/dialogs/onelinereply.h"
#include "screen/screenhandler.h"
#include "screen/util/windowcentring.h"
#include "widgets/dialog/prompt.h"

Prompt *PromptLauncher::open(const QString &text, int charMode, int fieldAttribute, QWidget *familyWindow,
                             ScreenHandler *controller)
{
    auto *prompt = new Prompt(text, charMode, fieldAttribute);
    if (familyWindow) {
        // Centring needs the final size, which a window not yet shown does not have.
        prompt->adjustSize();
        NYX::centreOverParent(prompt, familyWindow);
    }
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    // With the controller as context, the connection ends with it, so the captured pointer is not
    // used afterwards.
    QObject::connect(prompt, &Prompt::sendDirect, controller,
                     [controller](const QString &reply) { controller->sendDirect(oneLineReply(reply)); });
    prompt->show();
    prompt->activateWindow();
    prompt->raise();
    // The pointer is valid only until the prompt closes.
    return prompt;
}
