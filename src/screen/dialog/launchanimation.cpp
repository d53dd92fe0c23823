/*
 * Shows a form's status progress and hides it again, timed by a single-shot limit timer and a
 * clock started with the display. The animations share one process-wide owner pointer: start
 * claims it, stop and the destructor give it up.
 */
#include "screen/dialog/launchanimation.h"

#include "forms/fglform.h"

namespace {

QPointer<QObject> &owner()
{
    // The guarded pointer turns null by itself when the controller is destroyed.
    static QPointer<QObject> current;
    return current;
}

} // namespace

LaunchAnimation::LaunchAnimation(QObject *owner)
    : QObject(owner)
    , m_owner(owner)
    , m_limit(new QTimer(this))
{
    m_limit->setSingleShot(true);
    m_limit->setInterval(limitMs);
    connect(m_limit, &QTimer::timeout, this, &LaunchAnimation::stop);
}

LaunchAnimation::~LaunchAnimation()
{
    // Another controller may have claimed the entry since, and its claim must survive.
    if (::owner() == m_owner)
        ::owner() = nullptr;
}

QObject *LaunchAnimation::processOwner()
{
    return ::owner().data();
}

void LaunchAnimation::start(FglForm *form)
{
    if (!form)
        return;
    if (!m_running) {
        m_running = true;
        ::owner() = m_owner;
        m_clock.start();
        m_form = form;
        form->showStatusProgress(QString());
    }
    // A repeated start reaches only this line: the limit begins anew, but clock and form stay.
    m_limit->start();
}

void LaunchAnimation::stop()
{
    m_limit->stop();
    if (::owner() == m_owner)
        ::owner() = nullptr;
    if (!m_running)
        return;
    m_running = false;
    const QPointer<FglForm> form = m_form;
    m_form = nullptr;
    if (!form)
        return;
    const qint64 shown = m_clock.elapsed();
    if (shown >= minimumVisibleMs) {
        form->hideStatusProgress();
        return;
    }
    const QPointer<LaunchAnimation> self(this);
    // Stopped after 200 ms, the progress hides 300 ms later. The form is the timer's context, so
    // the call lapses if the form is destroyed first.
    QTimer::singleShot(int(minimumVisibleMs - shown), form.data(), [form, self] {
        // A new animation started meanwhile keeps its progress.
        if (form && !(self && self->m_running))
            form->hideStatusProgress();
    });
}
