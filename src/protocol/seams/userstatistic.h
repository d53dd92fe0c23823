#pragma once

#include <QObject>
#include <QString>

#include <functional>

// A usage-statistics record. The caller sets its connection type and user and calls send(), which hands
// the record to the installed sender and deletes the record afterwards. The update and diagnostics code
// installs the sender that posts records to the central statistics address; without one, send() only
// deletes the record.
class UserStatistic : public QObject
{
    Q_OBJECT

public:
    // Called on the thread that calls send(), with the record still alive; it copies what it needs.
    using Sender = std::function<void(const UserStatistic &record)>;

    explicit UserStatistic(QObject *parent = nullptr);

    void setConnectionType(const QString &connectionType) { m_connectionType = connectionType; }
    QString connectionType() const { return m_connectionType; }
    void setUser(const QString &user) { m_user = user; }
    QString user() const { return m_user; }
    // The server of the session; empty for connections of the local listener.
    void setHost(const QString &host) { m_host = host; }
    QString host() const { return m_host; }

    // Hands the record to the sender, then schedules its deletion (deleteLater).
    void send();

    // Installs the process-wide sender; an empty one removes it.
    static void setSender(Sender sender);

private:
    QString m_connectionType;
    QString m_user;
    QString m_host;
};
