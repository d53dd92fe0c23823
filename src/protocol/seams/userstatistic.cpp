/*
 * Hands a record to one process-wide sender and then schedules the record's deletion, so it must
 * be created with new and left alone after send().
 */
#include "protocol/seams/userstatistic.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &senderMutex()
{
    static QMutex mutex;
    return mutex;
}

UserStatistic::Sender &installedSender()
{
    static UserStatistic::Sender sender;
    return sender;
}

} // namespace

UserStatistic::UserStatistic(QObject *parent)
    : QObject(parent)
{
}

void UserStatistic::send()
{
    Sender sender;
    {
        // Copied out so the sender runs without the mutex and may itself call setSender().
        QMutexLocker locker(&senderMutex());
        sender = installedSender();
    }
    if (sender) {
        sender(*this);
    }
    deleteLater();
}

void UserStatistic::setSender(Sender sender)
{
    QMutexLocker locker(&senderMutex());
    installedSender() = std::move(sender);
}
