/*
 * A single-shot timer and a flag make the pause: startWait raises the flag and restarts the
 * countdown, and the timeout slot clears it.
 */
#include "shell/support/makermessagegate.h"

#include <QTimer>

MakerMessageGate::MakerMessageGate(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(waitMs);
    connect(m_timer, &QTimer::timeout, this, &MakerMessageGate::removeMessageWaitTimer);
}

void MakerMessageGate::startWait()
{
    m_waiting = true;
    m_timer->start();
}

void MakerMessageGate::removeMessageWaitTimer()
{
    m_waiting = false;
}
