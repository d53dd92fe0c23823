#include "core/updater/mirrortransfer.h"

#include "core/update/scpconnector.h"

#include <QTimer>

namespace NYX {

namespace {

// The session's SFTP transfer from the server's program folder (ScpConnector as a thread).
class SftpMirrorTransfer final : public MirrorTransfer
{
public:
    SftpMirrorTransfer(const QString &user, const QString &password, const QString &server)
        : m_user(user)
        , m_password(password)
        , m_server(server)
    {
    }

    ~SftpMirrorTransfer() override { cancel(); }

    void start(const QString &fileName) override
    {
        cancel();
        if (m_server.isEmpty()) {
            QTimer::singleShot(0, this,
                               [this] { Q_EMIT finished(notAvailable, QStringLiteral("no server")); });
            return;
        }
        m_transfer = std::make_unique<ScpConnector>(m_user, m_password, m_server, fileName);
        ScpConnector *transfer = m_transfer.get();
        const quint64 generation = ++m_generation;
        // Both come from the transfer's thread and are queued to this object's thread; a notification of
        // an earlier, cancelled transfer that is still queued finds another generation and is dropped.
        connect(transfer, &ScpConnector::bytesChanged, this, [this, generation] {
            if (generation == m_generation)
                Q_EMIT bytesChanged();
        });
        connect(transfer, &QThread::finished, this, [this, generation] {
            if (generation != m_generation || m_transfer->isCancelled())
                return;
            Q_EMIT finished(m_transfer->exitCode(), m_transfer->errorText());
        });
        transfer->start();
    }

    void cancel() override
    {
        if (!m_transfer)
            return;
        m_transfer->cancel();
        m_transfer->wait();
        m_transfer->disconnect(this);
        ++m_generation;
    }

    bool isRunning() const override { return m_transfer && m_transfer->isRunning(); }
    qint64 bytesDone() const override { return m_transfer ? m_transfer->bytesDone() : 0; }
    qint64 bytesTotal() const override { return m_transfer ? m_transfer->bytesTotal() : 0; }

private:
    QString m_user;
    QString m_password;
    QString m_server;
    std::unique_ptr<ScpConnector> m_transfer;
    quint64 m_generation = 0;
};

} // namespace

std::unique_ptr<MirrorTransfer> MirrorTransfer::create(const QString &user, const QString &password,
                                                       const QString &server)
{
    return std::make_unique<SftpMirrorTransfer>(user, password, server);
}

} // namespace NYX
