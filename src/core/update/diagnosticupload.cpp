/*
 * Gathers the client's waiting log files and sends them to the server over SFTP in the background.
 * The calling thread picks the files and names their targets, then hands copies of the list and
 * the login data to a worker thread. The worker uploads one item after another, and a failed item
 * does not stop the next. A local file is removed only after its whole content was written and the
 * remote file closed without error, so an incident or crash report that failed to upload stays for
 * a later collection.
 */
#include "core/update/diagnosticupload.h"

#include "core/incident/deploymentsettings.h"
#include "core/incident/incidentreporter.h"
#include "core/platform/appdatapaths.h"
#include "core/platform/crashhandler.h"
#include "core/startup/pendingcrashreport.h"
#include "core/update/scpconnector.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <libssh/sftp.h>

#include <cstdio>

#include <fcntl.h>

namespace NYX {

namespace {

constexpr int remoteFileMode = 0600;

void writeStderr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString currentStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

// A missing path is no file either, so it gives the same answer as an empty file.
bool nonEmptyFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

class DiagnosticUploadWorker : public QThread
{
public:
    DiagnosticUploadWorker(const UploadCredentials &credentials, const QList<DiagnosticUploadItem> &items)
        : m_credentials(credentials)
        , m_items(items)
    {
    }

protected:
    void run() override
    {
        // Called here rather than in the constructor, which runs on the creating thread.
        NYX::Platform::installThreadSignalStack();
        for (const DiagnosticUploadItem &item : std::as_const(m_items))
            uploadDiagnosticFile(m_credentials, item);
    }

private:
    // The worker holds its own copies, because queueDiagnosticUploads returns while the thread
    // still runs.
    const UploadCredentials m_credentials;
    const QList<DiagnosticUploadItem> m_items;
};

} // namespace

QString remoteLogPath(const QString &kind, const QString &user, const QString &stamp, const QString &logFolder)
{
    const QString folder = logFolder.isEmpty() ? DeploymentSettings::load().sftpLogFolder() : logFolder;
    // The folder is joined without a separator, so it has to end in a slash: "logs/", "crash",
    // "u1" and "7" give "logs/nyx5_crash_u1_7.log". The single arg call fills all three places in
    // one pass, so a "%3" inside the user name stays as it is.
    return folder + QStringLiteral("nyx5_%1_%2_%3.log").arg(kind, user, stamp.isEmpty() ? currentStamp() : stamp);
}

QList<DiagnosticUploadItem> collectDiagnosticUploads(const QString &user, const QString &updateLogPath,
                                                     const QString &logFolder)
{
    // Settled once and passed on, so that with a non-empty folder remoteLogPath need not load the
    // settings again for each item.
    const QString folder = logFolder.isEmpty() ? DeploymentSettings::load().sftpLogFolder() : logFolder;
    QList<DiagnosticUploadItem> items;
    if (!updateLogPath.isEmpty() && nonEmptyFile(updateLogPath))
        items.append({updateLogPath, remoteLogPath(QStringLiteral("update"), user, QString(), folder), false});

    const QDir pending(pendingIncidentDir());
    const QFileInfoList incidents =
        pending.entryInfoList({QStringLiteral("*.log")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &file : incidents) {
        const QString base = file.completeBaseName();
        // The first underscore parts kind from stamp: "hang_12_34.log" gives "hang" and "12_34". A
        // name without an underscore, or starting with one, goes up as "incident" with the current
        // time.
        const qsizetype underscore = base.indexOf(QLatin1Char('_'));
        const QString kind = underscore >= 1 ? base.left(underscore) : QStringLiteral("incident");
        const QString stamp = underscore >= 1 ? base.mid(underscore + 1) : currentStamp();
        items.append({file.absoluteFilePath(), remoteLogPath(kind, user, stamp, folder), true});
    }

    const QString crash = Platform::localAppDataDir() + QStringLiteral("/NYX5/logs/") +
                          QString::fromLatin1(pendingCrashReportName);
    if (nonEmptyFile(crash))
        items.append({crash, remoteLogPath(QStringLiteral("crash"), user, QString(), folder), true});
    return items;
}

bool uploadDiagnosticFile(const UploadCredentials &credentials, const DiagnosticUploadItem &item, int port)
{
    QFile local(item.localPath);
    if (!local.open(QIODevice::ReadOnly)) {
        writeStderr(QStringLiteral("[UPDATE][ASYNC] Cannot open local file: %1\n").arg(item.localPath));
        return false;
    }
    // The file is held in memory as a whole and closed before the network work starts; the byte
    // count at the end is checked against this content.
    const QByteArray content = local.readAll();
    local.close();
    if (content.isEmpty()) {
        writeStderr(QStringLiteral("[UPDATE][ASYNC] Local file empty, skipping: %1\n").arg(item.localPath));
        return false;
    }
    ssh_session session = ssh_new();
    if (!session) {
        writeStderr(QStringLiteral("[UPDATE][ASYNC] ssh_new() failed for %1\n").arg(item.localPath));
        return false;
    }
    // The connection and the password login are those of the download.
    ScpConnector login(credentials.user, credentials.password, credentials.server, QString());
    if (port > 0)
        login.setPort(port);
    // This reads the session's last error, so it has to run before ssh_free. The exits below
    // therefore log first and then release in reverse order: the SFTP session, the connection, the
    // SSH session.
    const auto sessionError = [session] { return QString::fromLocal8Bit(ssh_get_error(session)); };
    if (!login.connectHost(session)) {
        writeStderr(QStringLiteral("[UPDATE][ASYNC] ssh_connect failed: %1\n").arg(sessionError()));
        ssh_free(session);
        return false;
    }
    if (!login.authenticate(session)) {
        writeStderr(QStringLiteral("[UPDATE][ASYNC] password auth failed: %1\n").arg(sessionError()));
        ssh_disconnect(session);
        ssh_free(session);
        return false;
    }
    sftp_session sftp = sftp_new(session);
    // sftp_init does the protocol handshake, which must succeed before a remote file can be
    // opened.
    if (!sftp || sftp_init(sftp) != SSH_OK) {
        writeStderr(QStringLiteral("[UPDATE][ASYNC] sftp init failed: %1\n").arg(sessionError()));
        if (sftp)
            sftp_free(sftp);
        ssh_disconnect(session);
        ssh_free(session);
        return false;
    }
    sftp_file remote = sftp_open(sftp, item.remotePath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                 remoteFileMode);
    if (!remote) {
        writeStderr(QStringLiteral("[UPDATE][ASYNC] sftp_open failed: %1\n").arg(item.remotePath));
        sftp_free(sftp);
        ssh_disconnect(session);
        ssh_free(session);
        return false;
    }
    qint64 written = 0;
    while (written < content.size()) {
        // For 150000 bytes the blocks are 65536, 65536 and 18928. A write may take less than it
        // was offered, so the position moves by the bytes sent.
        const qint64 block = std::min<qint64>(sftpWriteLimit, content.size() - written);
        const ssize_t sent = sftp_write(remote, content.constData() + written, size_t(block));
        if (sent <= 0)
            break;
        written += sent;
    }
    // The close counts towards the result, because the server can still report an error at that
    // point. It also runs after a broken-off loop, to release the handle.
    const bool closed = sftp_close(remote) == SSH_NO_ERROR;
    sftp_free(sftp);
    ssh_disconnect(session);
    ssh_free(session);
    if (written != content.size() || !closed) {
        writeStderr(QStringLiteral("[UPDATE][ASYNC] sftp_write incomplete for %1 (%2/%3)\n")
                        .arg(item.localPath)
                        .arg(written)
                        .arg(content.size()));
        return false;
    }
    if (item.deleteAfterUpload)
        QFile::remove(item.localPath);
    writeStderr(QStringLiteral("[UPDATE][ASYNC] Uploaded %1 -> %2\n").arg(item.localPath, item.remotePath));
    return true;
}

void queueDiagnosticUploads(const UploadCredentials &credentials, const QString &updateLogPath,
                            const std::function<void(const QString &)> &log)
{
    const QList<DiagnosticUploadItem> items = collectDiagnosticUploads(credentials.user, updateLogPath);
    if (items.isEmpty()) {
        log(QStringLiteral("[UPDATE] No diagnostic files queued for async upload\n"));
        return;
    }
    // The log callback is used on the calling thread only, before the worker starts; the worker
    // itself writes to standard error.
    log(QStringLiteral("[UPDATE] Starting async diagnostic upload for %1 file(s)\n").arg(items.size()));
    auto *worker = new DiagnosticUploadWorker(credentials, items);
    // Connected before start, so that even a very short run cannot finish unnoticed. deleteLater
    // leaves the deletion to the event loop of the thread that created the worker.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace NYX
