/*
 * Switches the form's status progress on and off from repeated check() calls. It uses the
 * watchdog's focus and RUN tests but times the wait itself in m_pendingSince, where 0 means no
 * wait.
 */
#include "screen/typeahead/loadingbar.h"

#include "core/log/traceswitches.h"
#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"
#include "screen/screenhandler.h"
#include "screen/typeahead/inputwatchdog.h"

#include <QDateTime>

#include <cstdio>

LoadingBar::LoadingBar(ScreenHandler *handler)
    : m_handler(handler)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

void LoadingBar::check()
{
    FglForm *form = m_handler->currentForm();
    QWidget *editor = m_handler->textEditor();
    const bool waiting = form && !form->b_getch_swin &&
                         (!m_handler->typeAhead().buffer().isEmpty() || form->menuCommandSent) &&
                         !(editor && editor->isVisible());
    if (waiting && !InputWatchdog::focusInOtherForm(form) && !InputWatchdog::runChildAlive(m_handler)) {
        const qint64 now = m_clock();
        if (m_pendingSince == 0) {
            m_pendingSince = now;
            return;
        }
        // With a tick every 150 ms, the ticks at 150 and 300 ms return here and the one at 450 ms
        // shows the progress.
        if (m_shown || now - m_pendingSince < showAfterMs)
            return;
        // Progress that is already visible was not started here; m_shown stays false, so it is not
        // hidden here either.
        if (StatusBar *bar = form->formStatusBar(); bar && bar->isProgressVisible())
            return;
        m_form = form;
        if (NYX::protoTraceEnabled()) {
            std::fprintf(stderr, ">>> ScreenHandler::showStatusProgress p_fglform: %p\n",
                         static_cast<void *>(form));
            std::fflush(stderr);
        }
        form->showStatusProgress(QString());
        m_shown = true;
        return;
    }
    if (m_shown) {
        // The QPointer is null if the form was destroyed meanwhile.
        if (m_form)
            m_form->hideStatusProgress();
        m_shown = false;
        m_form.clear();
    }
    m_pendingSince = 0;
}
