#pragma once

#include <QString>
#include <QThread>
#include <QtGlobal>

#include "core/update/interruptiblesocket.h"

#include <libssh/libssh.h>

#include <atomic>

namespace NYX {

// Downloads one file from the program folder of the application server into the data folder over SFTP,
// with up to 16 reads in flight. As a thread, `run` opens its own SSH session, checks the host key against
// the user's known hosts (only known keys are accepted), logs in with the password and downloads; the
// login session instead calls `download` on the session it already has, holding its session lock.
//
// A remote name beginning with "nyx5update" is stored as "nyx.xml"; every other file keeps its name.
// After a failure the partial local file is deleted (except when only the final close on the server
// failed). Fields are written by the transferring thread and read by the creator after it has finished.
class ScpConnector : public QThread
{
    Q_OBJECT
public:
    static constexpr int maxRequestsInFlight = 16;
    static constexpr qint64 chunkSize = 261120;
    static constexpr qint64 minChunkSize = 32768;

    // Server folder and port come from the deployment settings, the local folder is the data folder.
    ScpConnector(const QString &user, const QString &password, const QString &host, const QString &file);
    ~ScpConnector() override;

    void setPort(int port) { m_port = port; }
    void setRemoteDir(const QString &dir) { m_remoteDir = dir; }
    void setLocalDir(const QString &dir) { m_localDir = dir; }

    int port() const { return m_port; }
    QString remoteDir() const { return m_remoteDir; }
    QString localDir() const { return m_localDir; }
    QString fileName() const { return m_fileName; }
    QString openedName() const { return m_openedName; }
    QString localPath() const;
    // Safe to read from any thread while the transfer runs (a progress listener does).
    qint64 bytesDone() const { return m_bytesDone.load(std::memory_order_relaxed); }
    qint64 bytesTotal() const { return m_bytesTotal.load(std::memory_order_relaxed); }
    int exitCode() const { return m_exitCode; }
    QString errorText() const { return m_errorText; }

    // Asks a running transfer to stop (any thread): a connect in progress gives up within
    // InterruptibleSocket::pollSliceMs, and a session waiting on the server (banner, login, a stalled
    // read) has its socket shut down, so its call returns at once; a transfer ends as a read error
    // "cancelled", deleting the partial file. The caller then waits for the thread.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // The name under which a remote file is stored locally.
    static QString localNameFor(const QString &remoteName);

    // Session options, connection and host-key check; false on any failure (an unknown, changed or
    // unreadable host key counts as one). The session runs on a socket this object owns and closes when
    // it is destroyed (or at the end of run); the caller frees the session first.
    bool connectHost(ssh_session session);
    // Password login; false when the server does not offer passwords or refuses this one.
    bool authenticate(ssh_session session);
    // The transfer on a connected, authenticated session. With an alternative name, that file is
    // fetched when the primary one cannot be opened.
    bool download(ssh_session session, const QString &alternativeName = QString());

Q_SIGNALS:
    // After every block written to the local file; read bytesDone() and bytesTotal().
    void bytesChanged();

protected:
    void run() override;

private:
    struct Transfer;
    bool readError(Transfer &transfer, const QString &reason);

    std::atomic<qint64> m_bytesDone{0};
    std::atomic<qint64> m_bytesTotal{0};
    std::atomic<bool> m_cancelled{false};
    QString m_user;
    QString m_password;
    QString m_host;
    QString m_localDir;
    QString m_fileName;
    QString m_openedName;
    QString m_remoteDir;
    int m_port = 22;
    int m_exitCode = 0;
    QString m_errorText;
    QString m_connectError; // why connectHost refused a connected server
    InterruptibleSocket m_socket;
};

} // namespace NYX
