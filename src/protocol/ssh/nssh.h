#pragma once

#include "protocol/ssh/sshsessionmutex.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <libssh/libssh.h>

#include <atomic>

class HilfeChatForward;
class SSHTunnel;

// One SSH login from start to end, on a thread of its own: options, connection and host-key check,
// authentication, a reverse port forward on a port the server chooses, the update-manifest fetch, the
// launch gate, and the remote shell that starts the application with AFGLPORT set to the forwarded port.
// Each 4GL program of the login connects back through the forward and is served by an SSHTunnel; one
// tunnel always waits for the next program. The object lives on the GUI thread; the login panel deletes
// it once the thread has finished.
class NSSH : public QThread
{
    Q_OBJECT
public:
    // Port of a login without a stored port, and the only port whose logins fetch the update manifest.
    static constexpr int defaultPort = 22;
    // Longest shell input: the export line, the command and its line end.
    static constexpr int maxShellInputBytes = 999;

    NSSH(const QString &host, const QString &user, const QString &password, const QString &command,
         QObject *parent = nullptr);
    ~NSSH() override;

    // The launch gate (GUI thread): let the session start the application, or tear it down.
    void allowLaunch();
    void cancelLaunch();

    // The answer to hostKeyUnknown (GUI thread): true records the key and goes on, false ends the login.
    void answerHostKey(bool trusted);

    // "sftp:<file>:<host>" after the update manifest was fetched over this session, else empty. Set before
    // readyToLaunch is emitted.
    QString manifestSource() const;

    int port() const { return m_port; }
    // The port the server forwards to this client (0 until the forward stands).
    int forwardedPort() const { return m_forwardedPort; }

public Q_SLOTS:
    // Creates and starts the next tunnel (the first on the session thread, every further one on the GUI
    // thread when the newest tunnel has accepted a program).
    void requestNewThread();
    // A tunnel has ended: when no screen controller is left, the shell loop ends and the session logs out.
    void deleteThread();

Q_SIGNALS:
    void connection_established();
    void authsuccess();
    void connectionfailed(int code, const QString &host);
    void authfailed(int code, const QString &text);
    void error(const QString &text);
    void readyToLaunch(const QString &command);
    void enviorment_set();
    void command_executed(const QString &command);
    void commandnotfound(int code, const QString &command);
    // The server's host key is not yet recorded; answer with answerHostKey. The session waits meanwhile.
    void hostKeyUnknown(const QString &host, const QString &keyType, const QString &fingerprint);

protected:
    void run() override;

private:
    enum class HostKeyAnswer { Pending, Trusted, Rejected };

    void applyOptions();
    int connectSession();
    int verifyHostKey();
    bool askHostKeyConfirmation(const QString &keyType, const QString &fingerprint);
    int authenticate();
    int answerKeyboardInteractive();
    void fetchUpdateDescriptor();
    bool waitAtLaunchGate();
    int execute(int forwardedPort);
    void stopTunnels();
    void teardown();
    void detachWorkers();
    QString sessionError() const;
    void debugError(int number) const;

    QString m_host;
    QString m_user;
    QString m_password;
    QString m_command;

    ssh_session m_session = nullptr;
    SshSessionMutex m_sessionMutex;
    int m_port = defaultPort;
    int m_forwardedPort = 0;
    bool m_passwordLoginDone = false;

    QMutex m_gateMutex;
    QWaitCondition m_gateCondition;
    bool m_allow = false;
    bool m_cancel = false;
    HostKeyAnswer m_hostKeyAnswer = HostKeyAnswer::Pending;
    bool m_aborting = false; // the object is being destroyed: every wait of the session thread ends

    std::atomic<int> m_stop{0};
    QList<QPointer<SSHTunnel>> m_tunnels;
    int m_tunnelCounter = 0;
    HilfeChatForward *m_forwarder = nullptr;

    mutable QMutex m_manifestMutex;
    QString m_manifestSource;
};
