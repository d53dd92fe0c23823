/*
 * Drives one HTTP transfer into a file as a chain of attempts, moved on by the reply's signals.
 * startAttempt opens the file and sends the request; onReadyRead and onFinished both pass the
 * received bytes through writeAvailable; onFinished then completes the pass or hands it to
 * retryOrFail. m_bytesOnDisk links the attempts: it counts what has been written and is the offset
 * the next request starts from. The slots do nothing while m_reply is null.
 */
#include "core/updater/webpackagedownload.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace NYX {

namespace {

constexpr int kHttpOk = 200;
constexpr int kHttpPartial = 206;
// Bytes the reply may hold before they are written out; keeps memory flat for large setups.
constexpr qint64 kReadBufferBytes = 16 << 20;

int statusOf(QNetworkReply *reply)
{
    // A reply that got no HTTP status, for example after a failed connection, has no such
    // attribute; toInt then gives 0, which isHandled refuses.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isHandled(int status)
{
    // Bodies of other statuses, such as the page sent with a 404, must not get into the file.
    return status == kHttpOk || status == kHttpPartial;
}

} // namespace

WebPackageDownload::WebPackageDownload(QObject *parent)
    : QObject(parent)
{
}

WebPackageDownload::~WebPackageDownload()
{
    // The manager is a child and is deleted in ~QObject, after the members are gone, so the reply
    // is detached while they still exist.
    releaseReply();
}

void WebPackageDownload::start(const QUrl &url, const QString &filePath)
{
    releaseReply();
    m_url = url;
    m_file = std::make_unique<QFile>(filePath);
    m_attempts = 0;
    startAttempt(0);
}

void WebPackageDownload::abort()
{
    releaseReply();
    if (m_file && m_file->isOpen())
        m_file->close();
}

void WebPackageDownload::releaseReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // abort() emits finished, so the connections are cut first; otherwise onFinished would be
    // entered from here.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void WebPackageDownload::startAttempt(qint64 offset)
{
    ++m_attempts;
    emit attemptStarted(m_attempts, offset);
    emit logLine(QStringLiteral("[DEBUG] Beginne download des Paketes %1 vom Web Server (Versuch %2/%3, ab Byte %4)")
                     .arg(QFileInfo(m_file->fileName()).fileName())
                     .arg(m_attempts)
                     .arg(maxAttempts)
                     .arg(offset));
    if (m_file->isOpen())
        m_file->close();
    // Offset 0 empties the file; a larger offset appends, so the bytes of earlier attempts stay in
    // front.
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (offset < 1 ? QIODevice::Truncate : QIODevice::Append);
    if (!m_file->open(mode)) {
        fail(QStringLiteral("cannot write to %1").arg(QFileInfo(m_file->fileName()).fileName()));
        return;
    }
    m_bytesOnDisk = offset;
    m_expectedSize = -1;
    m_sizeHeaderSeen = false;
    m_writeFailed = false;

    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // With 500 bytes on disk this asks for "bytes=500-", everything from the 501st byte on.
    if (offset > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
    m_reply = m_manager->get(request);
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &WebPackageDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &WebPackageDownload::onFinished);
}

bool WebPackageDownload::writeAvailable(QNetworkReply *reply)
{
    const int status = statusOf(reply);
    // True here means "no write error"; onFinished judges the reply itself by its error().
    if (!isHandled(status))
        return true;
    if (!m_sizeHeaderSeen) {
        m_sizeHeaderSeen = true;
        // A 200 to a range request carries the whole file from byte 0, and appending it would
        // store the beginning twice.
        if (m_bytesOnDisk > 0 && status != kHttpPartial) {
            emit logLine(QStringLiteral("[WARN] Resume nicht unterstuetzt (HTTP %1) - Download beginnt neu bei 0").arg(status));
            m_file->close();
            if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                fail(QStringLiteral("cannot rewrite %1").arg(QFileInfo(m_file->fileName()).fileName()));
                return false;
            }
            m_bytesOnDisk = 0;
        }
        // "bytes 500-999/1000" gives a total of 1000; a "*" after the slash leaves the total
        // unknown at -1.
        const QString range = QString::fromLatin1(reply->rawHeader("Content-Range"));
        const qsizetype slash = range.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0) {
            const QString total = range.mid(slash + 1).trimmed();
            if (total != QLatin1String("*")) {
                bool ok = false;
                const qint64 value = total.toLongLong(&ok);
                if (ok)
                    m_expectedSize = value;
            }
        } else {
            // Content-Length covers this body alone, so the bytes already on disk are added: 500 +
            // 500 = 1000.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                m_expectedSize = m_bytesOnDisk + length.toLongLong();
        }
        emit logLine(QStringLiteral("[DEBUG] HTTP %1, Groesse gesamt: %2, bereits auf Platte: %3")
                         .arg(status)
                         .arg(m_expectedSize)
                         .arg(m_bytesOnDisk));
    }
    const QByteArray bytes = reply->readAll();
    if (!bytes.isEmpty()) {
        if (m_file->write(bytes) != bytes.size()) {
            m_writeFailed = true;
            return false;
        }
        m_bytesOnDisk += bytes.size();
    }
    if (m_expectedSize > 0)
        emit progressChanged(int(double(m_bytesOnDisk) * 100.0 / double(m_expectedSize)));
    return true;
}

void WebPackageDownload::onReadyRead()
{
    if (!m_reply || !m_file || !m_file->isOpen() || m_writeFailed)
        return;
    // writeAvailable also returns false when the file could not be reopened, but it has called
    // fail itself by then; m_writeFailed tells the two cases apart.
    if (!writeAvailable(m_reply) && m_writeFailed)
        fail(QStringLiteral("write error after %1 bytes (disk full?)").arg(m_bytesOnDisk));
}

void WebPackageDownload::onFinished()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();

    if (m_file->isOpen()) {
        // Bytes may still wait in the reply after the last readyRead, so they are fetched before
        // the size is judged.
        bool written = !m_writeFailed && writeAvailable(reply);
        if (!m_file)
            return;
        if (!m_writeFailed && !written)
            return; // failed already (cannot rewrite)
        // QFile buffers its writes, so a full disk may show only at the flush.
        written = written && m_file->flush();
        m_file->close();
        if (!written || m_file->error() != QFileDevice::NoError) {
            fail(QStringLiteral("write error after %1 bytes (disk full?)").arg(m_bytesOnDisk));
            return;
        }
    }

    // Checked after the remaining bytes are written, so that the next attempt resumes behind them.
    if (reply->error() != QNetworkReply::NoError) {
        retryOrFail(QStringLiteral("network error %1 (%2) after %3 bytes")
                        .arg(int(reply->error()))
                        .arg(reply->errorString())
                        .arg(m_bytesOnDisk));
        return;
    }
    if (m_expectedSize > 0 && m_expectedSize == m_bytesOnDisk) {
        emit logLine(QStringLiteral("[DEBUG] Download vollstaendig: %1 Bytes").arg(m_bytesOnDisk));
        emit completed();
        return;
    }
    if (m_expectedSize > 0) {
        retryOrFail(QStringLiteral("incomplete: %1 of %2 bytes").arg(m_bytesOnDisk).arg(m_expectedSize));
        return;
    }
    emit logLine(QStringLiteral("[WARN] Server nennt keine Groesse - akzeptiere %1 Bytes ungeprueft").arg(m_bytesOnDisk));
    emit completed();
}

void WebPackageDownload::retryOrFail(const QString &reason)
{
    emit logLine(QStringLiteral("[WARN] Download abgebrochen - %1").arg(reason));
    // m_attempts counts attempts already begun: with maxAttempts 4, the fourth failure is final.
    if (m_attempts >= maxAttempts) {
        fail(reason);
        return;
    }
    emit retryScheduled(m_attempts + 1);
    // The offset is read when the timer fires; with this as context, the call is dropped if the
    // object is destroyed first.
    QTimer::singleShot(m_retryDelayMs, this, [this] { startAttempt(m_bytesOnDisk); });
}

void WebPackageDownload::fail(const QString &detail)
{
    releaseReply();
    if (m_file) {
        if (m_file->isOpen())
            m_file->close();
        m_file->remove();
    }
    emit failed(detail);
}

} // namespace NYX
