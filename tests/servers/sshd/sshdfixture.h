#pragma once

// A private OpenSSH server for the SSH tests and the tunnel benchmark (header only, so that both can use
// it): runs sshd_fixture.py, which prepares the folder, the test account and the configuration and then
// becomes sshd on a free loopback port. Stopped by the process id.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QThread>

class SshdFixture
{
public:
    struct Options
    {
        QStringList auth{QStringLiteral("password"), QStringLiteral("publickey")};
        bool forwarding = true;
        QString authorizedKey; // a public key file the test user may log in with
        bool serverFolders = false; // lay out srvProgramDir() and srvLogDir()
    };

    static constexpr int startTimeoutMs = 15000;

    ~SshdFixture() { stop(); }

    static QString user() { return QStringLiteral("nyxtest"); }
    static QString password() { return QStringLiteral("nyx-Test-4gl"); }
    // The folder of the fixture's scripts.
    static QString scriptDir() { return QStringLiteral(NYX_TEST_SERVERS_DIR "/sshd"); }
    // The interpreter of the remote programs: the system's, which the test account can run.
    static QString remotePython() { return QStringLiteral("/usr/bin/python3"); }
    // The interpreter that runs the fixture script here.
    static QString localPython()
    {
#ifdef NYX_PYTHON
        return QStringLiteral(NYX_PYTHON);
#else
        return QStandardPaths::findExecutable(QStringLiteral("python3"));
#endif
    }

    // Starts sshd with its files in dir (created when missing). False with a reason on failure.
    bool start(const QString &dir, const Options &options, QString *error)
    {
        stop();
        m_dir = QDir(dir).absolutePath();
        QStringList arguments{scriptDir() + QStringLiteral("/sshd_fixture.py"), QStringLiteral("--dir"),
                              m_dir, QStringLiteral("--auth"), options.auth.join(QLatin1Char(','))};
        if (!options.forwarding)
            arguments << QStringLiteral("--no-forwarding");
        if (!options.authorizedKey.isEmpty())
            arguments << QStringLiteral("--authorized-key") << options.authorizedKey;
        if (options.serverFolders)
            arguments << QStringLiteral("--srv");
        m_process.setProgram(localPython());
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(startTimeoutMs)) {
            *error = QStringLiteral("fixture did not start: ") + m_process.errorString();
            return false;
        }
        QDeadlineTimer deadline(startTimeoutMs);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired()) {
            if (!m_process.waitForReadyRead(int(deadline.remainingTime()))) {
                if (m_process.state() != QProcess::Running)
                    break;
            }
            out += m_process.readAllStandardOutput();
        }
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        if (!line.startsWith("PORT ")) {
            *error = QStringLiteral("no port from the fixture: ") + QString::fromUtf8(out) +
                     QString::fromUtf8(m_process.readAllStandardError());
            stop();
            return false;
        }
        m_port = line.mid(5).toInt();
        // sshd listens once it has read its configuration and keys.
        QString probeError;
        while (!deadline.hasExpired()) {
            QTcpSocket probe;
            probe.setProxy(QNetworkProxy::NoProxy);
            probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_port));
            if (probe.waitForConnected(500)) {
                probe.abort();
                return true;
            }
            probeError = probe.errorString();
            if (m_process.state() != QProcess::Running)
                break;
            QThread::msleep(50);
        }
        *error = QStringLiteral("sshd does not listen on port %1 (state %2, exit %3): ")
                     .arg(m_port)
                     .arg(int(m_process.state()))
                     .arg(m_process.exitCode()) +
                 probeError + QStringLiteral("; ") + QString::fromUtf8(m_process.readAllStandardError()) +
                 QString::fromUtf8(serverLog());
        stop();
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int port() const
    {
        return m_port;
    }
    QString dir() const
    {
        return m_dir;
    }
    // Written by the test account, read by the test.
    QString remoteDir() const
    {
        return m_dir + QStringLiteral("/remote");
    }
    // The remote program, copied where the test account can read it.
    QString remoteProgram() const
    {
        return m_dir + QStringLiteral("/remote_fgl_program.py");
    }
    // The server's program folder (manifests, installer) and its writable log folder, with "/" at the end.
    QString srvProgramDir() const
    {
        return m_dir + QStringLiteral("/srv/nyx/");
    }
    QString srvLogDir() const
    {
        return m_dir + QStringLiteral("/srv/log/");
    }
    // "[127.0.0.1]:<port> <type> <key>" for the user's known_hosts.
    QByteArray knownHostLine() const
    {
        QFile key(hostKeyPublic());
        if (!key.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> parts = key.readAll().trimmed().split(' ');
        if (parts.size() < 2)
            return {};
        return "[127.0.0.1]:" + QByteArray::number(m_port) + ' ' + parts[0] + ' ' + parts[1] + '\n';
    }
    QString hostKeyPublic() const
    {
        return m_dir + QStringLiteral("/host_ed25519.pub");
    }
    // What sshd has logged so far.
    QByteArray serverLog() const
    {
        QFile log(m_dir + QStringLiteral("/sshd.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

private:
    QProcess m_process;
    QString m_dir;
    int m_port = 0;
};
