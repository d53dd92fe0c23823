#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The VPN agent's command line for the tests: a "netbird" program in a folder of its own (outside the
// client's HOME, LOCALAPPDATA and TMPDIR) that records its arguments and answers "status" with the text
// the test sets (tests/servers/netbird_standin.py). It is made the deployment's agent program while
// the object lives.
class NetBirdStandIn
{
public:
    NetBirdStandIn();
    ~NetBirdStandIn();
    NetBirdStandIn(const NetBirdStandIn &) = delete;
    NetBirdStandIn &operator=(const NetBirdStandIn &) = delete;

    QString program() const { return m_folder + QStringLiteral("/netbird"); }
    QString folder() const { return m_folder; }

    void setStatus(const QString &text);
    void setExitCode(const QString &command, int code);
    // After "up": the status the agent answers from then on.
    void setStatusAfterUp(const QString &text);
    // After "up": the direct-connection server (port 3490) on host, recording to out.
    void serveAfterUp(const QString &host, const QString &out);

    // The arguments of every call so far, in order.
    QList<QStringList> calls() const;
    // Of every call so far: its command line as the process table showed it, and the NB_SETUP_KEY of
    // its environment (a null text when unset).
    QList<QStringList> commandLines() const;
    QStringList setupKeys() const;

    // Writes one deployment setting (the native store's "Deployment" group); empty removes it.
    static void setDeployment(const QString &key, const QString &value);

private:
    void write(const QString &name, const QByteArray &content);

    QString m_folder;
};

// True when a file under the client's HOME, LOCALAPPDATA or TMPDIR holds the text.
bool clientFilesHold(const QByteArray &text);
