#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace NYX {

// Refreshes the older patcher from the maker's download folder when "enableLegacyMasterUpdate" (settings-
// local, General) is "1": compares the hash text "patcherwin.xml" with the installation's "update.ini"
// and, when they differ, downloads "masterwin.zip". The package is unpacked only when its SHA-256 equals
// the published hash, first into a staging folder (names that leave it are refused), then moved into the
// installation folder. GUI thread; the object deletes itself when it is done.
class MasterUpdate : public QObject
{
    Q_OBJECT
public:
    explicit MasterUpdate(QObject *parent = nullptr);

    void setApplicationDir(const QString &dir) { m_appDir = dir; }
    void setDownloadFolder(const QString &url) { m_downloadFolder = url; }

    // The enable test and the first request.
    void run();

Q_SIGNALS:
    // The legacy update has ended (also when it was disabled).
    void done();

private:
    void finish(QNetworkReply *reply);
    void extractPatcher(QNetworkReply *reply);
    bool installPackage(const QString &archivePath);
    void end();

    QString m_appDir;
    QString m_downloadFolder;
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace NYX
