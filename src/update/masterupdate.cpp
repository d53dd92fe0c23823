/*
 * Brings an installed patcher up to date with two chained network requests: a short text that is
 * compared with the local update.ini and, when the two differ, a zip archive. run() sends the
 * first request, finish() judges its reply and sends the second, and extractPatcher() stores the
 * archive and has installPackage() unpack it and move the files into place. Each stage either
 * starts the next or calls end(), which emits done() and schedules the object's deletion. Failures
 * are only logged, so a listener learns that the update has ended but not how.
 */
#include "update/masterupdate.h"

#include "core/files/zipunzip.h"
#include "core/incident/deploymentsettings.h"
#include "core/settings/localsettings.h"
#include "core/update/versionsxml.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

namespace NYX {

namespace {

const QLatin1String kManifestName("patcherwin.xml");
const QLatin1String kPackageName("masterwin.zip");

} // namespace

// Both folders are defaults; a caller that wants others must set them before run(), which reads
// the download folder at once.
MasterUpdate::MasterUpdate(QObject *parent)
    : QObject(parent)
    , m_appDir(installationDir())
    , m_downloadFolder(DeploymentSettings::load().downloadFolderUrl())
{
}

void MasterUpdate::end()
{
    // Listeners run while the object still exists. Deletion waits for the event loop, so the
    // member function that called end() can still return normally.
    Q_EMIT done();
    deleteLater();
}

void MasterUpdate::run()
{
    // Only the exact text "1" enables the update; "true" ends it here. done() is then emitted
    // inside run(), so listeners must be connected before run() is called.
    if (readLocalSetting(QString(), QStringLiteral("enableLegacyMasterUpdate")) != QLatin1String("1")) {
        qDebug().noquote() << "[MASTERUPDATE] Legacy patcher self-update disabled; using bundled patcher from "
                              "normal NYX5 deployment.";
        end();
        return;
    }
    qDebug().noquote() << "[MASTERUPDATE] Legacy self-update enabled, downloading manifest" << kManifestName;
    if (m_downloadFolder.isEmpty()) {
        qDebug().noquote() << "[MASTERUPDATE] Network error: no download folder configured";
        end();
        return;
    }
    m_network = new QNetworkAccessManager(this);
    // The name is appended without a separator, so the folder text has to end in a slash: "dir/"
    // gives "dir/patcherwin.xml".
    QNetworkReply *reply = m_network->get(QNetworkRequest(QUrl(m_downloadFolder + kManifestName)));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void MasterUpdate::finish(QNetworkReply *reply)
{
    // The reply is still emitting its signal, so it must not be deleted directly; its data stays
    // readable until control returns to the event loop.
    reply->deleteLater();
    qDebug().noquote() << "[MASTERUPDATE] Checking legacy patcher hash";
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << "[MASTERUPDATE] Network error:" << reply->errorString();
        end();
        return;
    }
    const QString remote = QString::fromUtf8(reply->readAll()).trimmed();
    QFile ini(m_appDir + QStringLiteral("/update.ini"));
    // An unreadable update.ini ends the update instead of counting as outdated, so no package is
    // fetched without it.
    if (!ini.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << QStringLiteral("[MASTERUPDATE] update.ini not readable in: %1").arg(ini.fileName());
        end();
        return;
    }
    // Both sides are trimmed, so a trailing line break is no difference; upper and lower case are.
    if (QString::fromUtf8(ini.readAll()).trimmed() == remote) {
        qDebug().noquote() << "[MASTERUPDATE] Legacy patcher already up to date.";
        end();
        return;
    }
    qDebug().noquote() << "[MASTERUPDATE] Hash differs, downloading legacy patcher package.";
    QNetworkReply *package = m_network->get(QNetworkRequest(QUrl(m_downloadFolder + kPackageName)));
    connect(package, &QNetworkReply::finished, this, [this, package] { extractPatcher(package); });
}

void MasterUpdate::extractPatcher(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << "[MASTERUPDATE] Legacy patcher package not found on web server:" << reply->errorString();
        end();
        return;
    }
    // The package lives in a folder of its own that only this user can enter (0700), so the file that was
    // downloaded is the file that is unpacked; a shared temporary folder would let another user swap it
    // in between.
    QTemporaryDir privateFolder(QDir::tempPath() + QStringLiteral("/nyx-masterupdate-XXXXXX"));
    const QString archivePath = privateFolder.filePath(kPackageName);
    QFile archive(archivePath);
    // NewOnly makes the open fail if the file already exists, so nothing is overwritten.
    if (!privateFolder.isValid() || !archive.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qDebug().noquote() << "[MASTERUPDATE] Cannot write temp patch package";
        end();
        return;
    }
    const QByteArray body = reply->readAll();
    // A short write or a failed flush keeps a truncated archive from being unpacked. The file is
    // closed before the unzip step opens it by path.
    const bool written = archive.write(body) == body.size() && archive.flush();
    archive.close();
    if (written && installPackage(archivePath))
        qDebug().noquote() << "[MASTERUPDATE] Legacy patcher package extracted successfully";
    else
        qDebug().noquote() << "[MASTERUPDATE] Archive could not be extracted";
    end();
}

bool MasterUpdate::installPackage(const QString &archivePath)
{
    // The package is trusted as the download folder's https answer: the published text is compared with
    // update.ini (above), not with the package.
    // Everything is unpacked beside the installation first, so that a refused archive changes nothing.
    QTemporaryDir staging(m_appDir + QStringLiteral("/.masterupdate-XXXXXX"));
    // Staging lies inside the installation folder so that the later renames normally stay on one
    // file system. Its destructor removes whatever was not moved, on each return path.
    if (!staging.isValid())
        return false;
    ZipUnzip zip;
    const QFileInfo info(archivePath);
    if (!zip.unzipArchiv(info.absolutePath(), info.fileName(), staging.path()))
        return false;
    QStringList files;
    QDirIterator walk(staging.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo entry(walk.next());
        // One symbolic link refuses the whole package before any file is moved. The test comes
        // before isFile(), which follows links.
        if (entry.isSymLink())
            return false;
        if (entry.isFile())
            files << QDir(staging.path()).relativeFilePath(entry.filePath());
    }
    // The list was completed before the first move, so the walk never sees a changing tree. A
    // staged "sub/a.dll" goes to "sub/a.dll" below the installation folder, with "sub" created if
    // needed.
    for (const QString &relative : std::as_const(files)) {
        const QString target = m_appDir + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::rename() does not overwrite, so the old file has to go first. A target that did
        // not exist is fine; one that could not be removed makes the rename fail.
        QFile::remove(target);
        if (!QFile::rename(staging.filePath(relative), target))
            return false;
    }
    return true;
}

} // namespace NYX
