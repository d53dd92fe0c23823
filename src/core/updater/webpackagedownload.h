#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace NYX {

// Downloads one file over HTTP(S) into a local path. An interrupted transfer is resumed with an open
// byte range from what is on disk (a server that ignores the range makes it start again at 0); the size
// received is checked against the total the server announced; up to maxAttempts attempts are made,
// retryDelayMs apart. A final failure deletes the partial file.
class WebPackageDownload : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxAttempts = 4;
    static constexpr int defaultRetryDelayMs = 2000;

    explicit WebPackageDownload(QObject *parent = nullptr);
    ~WebPackageDownload() override;

    void setRetryDelay(int ms) { m_retryDelayMs = ms; }

    // Starts a new pass: attempt counter 0, the file truncated.
    void start(const QUrl &url, const QString &filePath);
    // Aborts the running reply; the partial file stays.
    void abort();

    int attempts() const { return m_attempts; }
    qint64 bytesOnDisk() const { return m_bytesOnDisk; }
    qint64 expectedSize() const { return m_expectedSize; }

Q_SIGNALS:
    // attempt 1..maxAttempts, start offset
    void attemptStarted(int attempt, qint64 offset);
    void retryScheduled(int nextAttempt);
    void progressChanged(int percent);
    void logLine(const QString &entry);
    void completed();
    void failed(const QString &detail);

private:
    void startAttempt(qint64 offset);
    void onReadyRead();
    void onFinished();
    bool writeAvailable(QNetworkReply *reply);
    void retryOrFail(const QString &reason);
    void fail(const QString &detail);
    void releaseReply();

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_file;
    QUrl m_url;
    qint64 m_bytesOnDisk = 0;
    qint64 m_expectedSize = -1;
    int m_attempts = 0;
    int m_retryDelayMs = defaultRetryDelayMs;
    bool m_sizeHeaderSeen = false;
    bool m_writeFailed = false;
};

} // namespace NYX
