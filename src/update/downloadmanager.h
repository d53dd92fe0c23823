#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace NYX {

class UpdateBoxes;

// One update check of the client: the manifest (the copy the SSH login already fetched, else over SFTP
// from the application server, else from the maker's download folder), the comparison with the installed
// "versions.xml" and, for a newer build, the hand-over to the updater "update" in the installation folder.
// The "[UPDATE]" lines go to standard error and to "update.log" in the data folder. checkFinished is
// emitted exactly once: true only after the updater was started, just before the client ends.
class DownloadManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int httpTimeoutMs = 120000;

    struct Credentials
    {
        QString user;
        QString password;
        QString server;
    };

    explicit DownloadManager(bool interactive, QObject *parent = nullptr);
    ~DownloadManager() override;

    // Where the login already stored "nyx.xml" ("sftp:<host>:<file>"), or empty.
    QString loginManifestSource;

    // The login panel's fields; without them the check ends at once.
    void setCredentials(const Credentials &credentials);
    // Ends the client after a successful hand-over (stops the programs, flushes, removes the marker).
    void setClientEnd(std::function<void()> end) { m_endClient = std::move(end); }
    // Shows progress texts on the splash window while one is shown.
    void setSplash(std::function<void(const QString &)> splash) { m_splash = std::move(splash); }
    // Shows the boxes and asks the question; without them nothing is shown and the question counts as
    // declined.
    void setBoxes(std::shared_ptr<UpdateBoxes> boxes) { m_boxes = std::move(boxes); }
    // The folder of the updater (the installation folder by default).
    void setApplicationDir(const QString &dir) { m_appDir = dir; }

    bool interactive() const { return m_interactive; }
    bool autoInstall() const { return m_autoInstall; }
    QString updateSource() const { return m_updateSource; }

    void searchForUpdate();
    bool checkClientVersion();

    static QString updaterFileName();

public Q_SLOTS:
    void readVersionXml(QNetworkReply *reply = nullptr);
    void openPatcher();

Q_SIGNALS:
    void checkFinished(bool updateAvailable);

private:
    void writeUpdateLog(const QString &text);
    void splash(const QString &text);
    void logTiming(const QString &label);
    void emitCheckFinished(bool updateAvailable);
    bool runScp(const QString &file, const QString &timingName);
    void startHttpFallback();
    void askUser();
    void userAccepted();
    void userDeclined();
    void showBox(const QString &text, const QString &iconName);
    void recordSkipMarker();
    void handOverFailed(const QString &reason, const QString &patcher, const QString &diagnostics);
    QString dataPath(const QString &name) const;

    bool m_autoInstall = true;
    bool m_interactive = false;
    bool m_updateRequired = false;
    QFile m_updateLog;
    QString m_updateLogPath;
    QString m_updateSource;
    QString m_offeredVersion;
    QString m_startedIncidentText;
    QElapsedTimer m_checkTimer;
    qint64 m_lastTimingMs = 0;
    bool m_finishEmitted = false;
    bool m_credentialsSet = false;
    Credentials m_credentials;
    QString m_appDir;
    std::function<void()> m_endClient;
    std::function<void(const QString &)> m_splash;
    std::shared_ptr<UpdateBoxes> m_boxes;
    bool m_answered = false;
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace NYX
