#include "screen/lifecycle/programquit.h"

#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "windows/lifecycle/formlifecyclemanager.h"

#include <QPointer>

namespace NYX::ProgramQuit {

int stopAll(const QList<ScreenHandler *> &handlers)
{
    // Closing a window may run events (a hosting window drops its tab), which may delete controllers.
    QList<QPointer<ScreenHandler>> guarded;
    for (ScreenHandler *handler : handlers)
        guarded.append(handler);
    int told = 0;
    for (auto it = guarded.crbegin(); it != guarded.crend(); ++it) {
        const QPointer<ScreenHandler> &handler = *it;
        if (!handler)
            continue;
        // The reply first: it needs the current window, which the close may take away.
        handler->closeProgramm();
        ++told;
        if (!handler)
            continue;
        const QPointer<QWidget> window = handler->currForm();
        if (auto *form = qobject_cast<FglForm *>(window.data()))
            FormLifecycleManager::instance()->forceClose(form);
        else if (window)
            window->close();
    }
    return told;
}

} // namespace NYX::ProgramQuit
