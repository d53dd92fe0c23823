#include "core/updater/mirrortransfer.h"

#include "core/update/scpconnector.h"

#include <QCoreApplication>
#include <QDebug>

namespace NYX {

namespace {

constexpr int kNotAvailable = -1;

constexpr unsigned long kWaitSliceMs = 50;

// The session's SFTP transfer from the server's program folder, run on its own thread while the caller's
// events keep running.
class SftpMirrorTransfer final : public MirrorTransfer
{
public:
    SftpMirrorTransfer(const QString &user, const QString &password, const QString &server)
        : m_user(user)
        , m_password(password)
        , m_server(server)
    {
    }

    int fetch(const QString &fileName, QString *error) override
    {
        if (m_server.isEmpty()) {
            if (error)
                *error = QStringLiteral("no server");
            return kNotAvailable;
        }
        ScpConnector transfer(m_user, m_password, m_server, fileName);
        transfer.start();
        while (!transfer.wait(kWaitSliceMs))
            QCoreApplication::processEvents();
        if (error)
            *error = transfer.errorText();
        return transfer.exitCode();
    }

private:
    QString m_user;
    QString m_password;
    QString m_server;
};

} // namespace

std::unique_ptr<MirrorTransfer> MirrorTransfer::create(const QString &user, const QString &password,
                                                       const QString &server)
{
    return std::make_unique<SftpMirrorTransfer>(user, password, server);
}

} // namespace NYX
