#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace NYX {

// Copies the diagnostic files of the client to the server's log folder, where support reads them: the
// update log of the latest check, the waiting incident reports and a pending crash report. One SSH and
// SFTP session per file, on a worker thread; incident and crash files are deleted once they are on the
// server. Failures go to standard error only.

struct DiagnosticUploadItem
{
    QString localPath;
    QString remotePath;
    bool deleteAfterUpload = false;
};

struct UploadCredentials
{
    QString user;
    QString password;
    QString server;
};

// Largest single SFTP write; OpenSSH drops bigger messages.
inline constexpr qint64 sftpWriteLimit = 65536;

// "<log folder>nyx5_<kind>_<user>_<stamp>.log"; an empty stamp is the current local time "yyyyMMdd_HHmmss".
QString remoteLogPath(const QString &kind, const QString &user, const QString &stamp,
                      const QString &logFolder = QString());

// The files to upload: the update log when it is not empty, every "*.log" of the pending-incident folder
// (name order; "<kind>_<stamp>.log"), and the pending crash report when it is not empty.
QList<DiagnosticUploadItem> collectDiagnosticUploads(const QString &user, const QString &updateLogPath,
                                                     const QString &logFolder = QString());

// One complete upload (mode 0600, truncating) in checked writes; deletes the local file afterwards when
// asked. port 0: the deployment's SFTP port.
bool uploadDiagnosticFile(const UploadCredentials &credentials, const DiagnosticUploadItem &item, int port = 0);

// Collects the items and starts the worker; log receives the queueing lines.
void queueDiagnosticUploads(const UploadCredentials &credentials, const QString &updateLogPath,
                            const std::function<void(const QString &)> &log);

} // namespace NYX
