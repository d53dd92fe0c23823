#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

class QNetworkReply;

namespace NYX {

// Posts one incident body to the intake addresses in turn until one accepts it, then deletes itself; it
// also deletes itself when every address has failed. Lives on the GUI thread.
class IncidentPoster : public QObject
{
    Q_OBJECT

public:
    // Each base address gets "incident.php" appended.
    IncidentPoster(const QByteArray &body, const QByteArray &token, const QStringList &baseUrls,
                   QObject *parent = nullptr);
    ~IncidentPoster() override;

    // Tries the current address; moves on to the next one on failure.
    void post();

    // The limit of one attempt, 15 s unless shortened (see below).
    static int attemptTimeoutMs();
    // Test hook: a positive value replaces the limit, 0 restores it. The environment variable
    // NYX_INCIDENT_TIMEOUT_MS does the same for a whole process (end-to-end tests).
    static void setAttemptTimeoutMsForTesting(int ms);

private:
    void attemptFinished(QNetworkReply *reply, const QString &url);

    QByteArray m_body;
    QByteArray m_token;
    int m_index = 0;
    QStringList m_baseUrls;
};

inline constexpr int incidentPostTimeoutMs = 15000;

} // namespace NYX
