/*
 * Keeps the set of fields that hold back ACCEPT and passes a request on when that set is empty; a
 * request made while a field blocks is dropped, not queued for later.
 */
#include "widgets/validators/acceptgate.h"

AcceptGate::AcceptGate(QObject *parent)
    : QObject(parent)
{
}

void AcceptGate::block(const QObject *field)
{
    if (!field || m_blockingFields.contains(field))
        return;
    m_blockingFields.insert(field);
    // A field that goes away cannot be corrected any more.
    connect(field, &QObject::destroyed, this, [this, field] { m_blockingFields.remove(field); });
}

void AcceptGate::release(const QObject *field)
{
    m_blockingFields.remove(field);
}

void AcceptGate::reset()
{
    m_blockingFields.clear();
}

void AcceptGate::requestAccept()
{
    if (!isBlocked())
        Q_EMIT acceptPassed();
}
