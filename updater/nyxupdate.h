#pragma once

#include "core/updater/manifestvalues.h"
#include "core/updater/patchlog.h"
#include "core/updater/updatersettings.h"

#include <QWidget>

#include <memory>

class QLabel;
class QNetworkReply;
class QProgressBar;
class QPushButton;

namespace NYX {
class MirrorTransfer;
class WebPackageDownload;
} // namespace NYX

// The updater's window and the object that carries one update run: manifest, version decision, package
// download, checks and the hand-over to the installer. Every step runs on the GUI thread.
class NYXUpdate : public QWidget
{
    Q_OBJECT

public:
    NYXUpdate(const QString &user, const QString &password, const QString &server, QWidget *parent = nullptr);
    ~NYXUpdate() override;

    void writePatchLog(const QString &entry);
    static QString setupFileName();

    // First step of the run; manifestPath is the client's copy ("--manifest="), when given.
    void start(bool hasManifestOption, const QString &manifestPath);

public Q_SLOTS:
    void abort();
    void refreshQuitButton();
    void updateProgressValue();

private:
    void setStatus(const QString &text);
    void setErrorStatus(const QString &text);
    QString dataPath(const QString &name) const;

    // What the local mirror is fetching now.
    enum class MirrorStep { None, Manifest, FallbackManifest, Package };

    NYX::MirrorTransfer &mirror();
    void mirrorFinished(int result, const QString &error);
    void fetchManifestFromWeb();
    void loadServerXmlFinished(QNetworkReply *reply);
    NYX::ManifestValues readManifestValues(const QString &path);
    void checkVersion();
    void startPackageDownload();
    void downloadFromLocalMirror();
    void downloadFromWeb();
    void reportDownloadFailure(const QString &detail);
    void unzipPackage(int mirrorResult, const QString &mirrorError);
    void rejectInstaller(bool unreadable, const QString &reasonLine, const QString &codes);
    void install();
    void failUpdate(const QString &message);

    QString m_user;
    QString m_password;
    QString m_server;
    NYX::PatchLog m_patchLog;
    NYX::UpdaterSettings m_settings;
    bool m_darkMode = false;
    QLabel *m_statusLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_actionButton = nullptr;

    QString m_offeredVersion;
    QString m_firstOfferedVersion;
    QString m_offeredChecksum; // DMG_CHECKSUM of the manifest, when it names one
    bool m_webManifest = false;
    bool m_mirrorDownloadStarted = false;
    bool m_aborted = false;
    MirrorStep m_mirrorStep = MirrorStep::None;
    std::unique_ptr<NYX::MirrorTransfer> m_mirror;
    NYX::WebPackageDownload *m_webDownload = nullptr;
};
