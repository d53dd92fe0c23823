/*
 * Turns an incident into a file and a JSON post. reportIncident() masks the text, writes the file
 * and then calls postIncident(), which moves to the application object's thread, builds the record
 * and hands it to an IncidentPoster. postContactNotice() makes the same move but sends a single
 * form request to one address. The user and server names sit behind a mutex and the session start
 * is atomic, because incidents may be reported from other threads than the one that sets them.
 */
#include "core/incident/incidentreporter.h"

#include "core/build/buildversion.h"
#include "core/incident/deploymentsettings.h"
#include "core/incident/incidentposter.h"
#include "core/incident/intakenetworkmanager.h"
#include "core/log/diagnosticlog.h"
#include "core/log/secretmask.h"
#include "core/update/versionsxml.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cstdio>

namespace NYX {

namespace {

const QLatin1String kPendingFolder("pending-incident");
const QLatin1String kFallbackKind("incident");
const QLatin1String kFileStampFormat("yyyyMMdd_HHmmss");
const QLatin1String kRecordStampFormat("yyyy-MM-ddTHH:mm:ss");
// Enough for any burst of incidents within one second; beyond it the folder is not writable anyway.
constexpr int kMaxFileNameAttempts = 1000;

// The mutex guards both strings; hold it while reading or changing either of them.
struct IncidentIdentity
{
    QMutex mutex;
    QString user;
    QString server;
};

IncidentIdentity &identity()
{
    static IncidentIdentity instance;
    return instance;
}

// Milliseconds since the epoch of the session start; 0 while it has not been noted.
std::atomic<qint64> s_sessionStartMs{0};

// A token changed while the process runs takes effect after a restart, whereas the addresses are
// loaded again for each post.
const QByteArray &intakeToken()
{
    // Read once per process.
    static const QByteArray token = DeploymentSettings::load().incidentIntakeToken();
    return token;
}

// The format must hold exactly one %s, which receives the path in the file system's encoding.
void writeStderrLine(const char *format, const QString &path)
{
    std::fprintf(stderr, format, QFile::encodeName(path).constData());
    std::fflush(stderr);
}

// Runs the call on the application object's thread when there is one and the caller is elsewhere.
// Returns false when the caller should go on itself.
template<typename Call>
bool queuedToGuiThread(Call &&call)
{
    // False covers two cases, being on the right thread already and having no application object,
    // so callers test for the second one themselves. The queued call enters the same function
    // again and then passes this check.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return false;
    QMetaObject::invokeMethod(application, std::forward<Call>(call), Qt::QueuedConnection);
    return true;
}

QByteArray formEncoded(const QString &value)
{
    // As an HTML form sends it: UTF-8, letters, digits and "*-._" kept, blanks as "+", the rest as %XX.
    QByteArray encoded = QUrl::toPercentEncoding(value, QByteArrayLiteral("* "), QByteArrayLiteral("~"));
    // A real plus sign has already become %2B, so the blanks can be replaced without ambiguity: "a
    // b+c~" gives "a+b%2Bc%7E".
    encoded.replace(' ', '+');
    return encoded;
}

} // namespace

// The result becomes part of a file name, so path separators and dots must go: "disk/full 2" gives
// "diskfull2", and "../" gives "incident".
QString cleanIncidentKind(const QString &kind)
{
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^A-Za-z0-9]"));
    QString cleaned = kind;
    cleaned.remove(notAlphanumeric);
    return cleaned.isEmpty() ? QString(kFallbackKind) : cleaned;
}

QString pendingIncidentDir()
{
    const QString folder = writableTmpDir() + QLatin1Char('/') + kPendingFolder;
    QDir().mkpath(folder);
    return folder;
}

// This looks for a free name but does not reserve it; the caller has to open the file with
// NewOnly. When the names up to "_1000" are all taken, the last one is returned although it
// exists.
QString incidentFilePath(const QString &folder, const QString &cleanedKind, const QDateTime &when)
{
    const QString stem =
        folder + QLatin1Char('/') + cleanedKind + QLatin1Char('_') + when.toString(kFileStampFormat);
    QString path = stem + QStringLiteral(".log");
    for (int counter = 2; QFile::exists(path) && counter <= kMaxFileNameAttempts; ++counter)
        path = stem + QLatin1Char('_') + QString::number(counter) + QStringLiteral(".log");
    return path;
}

// The limit counts UTF-16 units and leaves out the mark: a text of 60001 units becomes its first
// 60000 plus the 15 of the mark.
QString truncateIncidentDetail(const QString &text)
{
    if (text.size() <= incidentDetailLimit)
        return text;
    return text.left(incidentDetailLimit) + QLatin1String(incidentTruncationMark);
}

void setIncidentUserAndServer(const QString &user, const QString &server)
{
    IncidentIdentity &current = identity();
    QMutexLocker locker(&current.mutex);
    // An empty argument leaves the earlier value in place, so a caller that knows just the user
    // does not wipe the server.
    if (!user.isEmpty())
        current.user = user;
    if (!server.isEmpty())
        current.server = server;
}

void noteSessionStart()
{
    s_sessionStartMs.store(QDateTime::currentMSecsSinceEpoch());
    readBuildId();
}

QJsonObject buildIncidentRecord(const QString &cleanedKind, const QString &text)
{
    QString user;
    QString server;
    {
        // The lock is held just long enough to copy the two names, not while the system queries
        // below run.
        IncidentIdentity &current = identity();
        QMutexLocker locker(&current.mutex);
        user = current.user;
        server = current.server;
    }
    const QDateTime now = QDateTime::currentDateTime();

    QJsonObject record;
    record.insert(QStringLiteral("kind"), cleanedKind);
    record.insert(QStringLiteral("pcName"), QSysInfo::machineHostName());
    record.insert(QStringLiteral("version"), QLatin1String(clientVersion));
    record.insert(QStringLiteral("ts"), now.toString(kRecordStampFormat));
    record.insert(QStringLiteral("user"), user);
    record.insert(QStringLiteral("server"), server);
    record.insert(QStringLiteral("qt_version"), QLatin1String(qVersion()));
    record.insert(QStringLiteral("qt_build"), QLatin1String(qtBuildVersion));
    record.insert(QStringLiteral("platform"), QSysInfo::prettyProductName());
    record.insert(QStringLiteral("arch"), QSysInfo::currentCpuArchitecture());
    record.insert(QStringLiteral("build_id"), readBuildId());
    record.insert(QStringLiteral("install_dir"), installationDir());
    // Whole seconds, rounded down: 12999 ms after the start gives 12. A start of 0 means it was
    // not noted, and the key is left out.
    const qint64 sessionStartMs = s_sessionStartMs.load();
    if (sessionStartMs > 0)
        record.insert(QStringLiteral("session_age_s"), (now.toMSecsSinceEpoch() - sessionStartMs) / 1000);
    record.insert(QStringLiteral("detail"), truncateIncidentDetail(text));
    return record;
}

void reportIncident(const QString &kind, const QString &text)
{
    const QString folder = pendingIncidentDir();
    const QString cleanedKind = cleanIncidentKind(kind);
    // Masked once here, before the text reaches either the file or the post.
    const QString masked = maskSecrets(text);

    // NewOnly: of two threads that picked the same free name, the second moves on to the next one.
    QString path;
    QFile file;
    bool opened = false;
    for (int attempt = 0; attempt < kMaxFileNameAttempts && !opened; ++attempt) {
        // The name is worked out again for each attempt, with the current time, so a lost race
        // leads to the next counter or a new second.
        path = incidentFilePath(folder, cleanedKind, QDateTime::currentDateTime());
        file.setFileName(path);
        opened = file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::NewOnly);
        // A failed open with no file at that path is not a name clash but a folder or permission
        // problem, which another name would not cure.
        if (!opened && !QFile::exists(path))
            break;
    }
    const QByteArray content = masked.toUtf8();
    // write() may do no more than fill the buffer; flush() brings out a full disk before success
    // is reported.
    if (!opened || file.write(content) != content.size() || !file.flush()) {
        file.close();
        writeStderrLine("[INCIDENT] cannot write %s\n", path);
        // An incident whose file could not be written is not posted either.
        return;
    }
    file.close();
    writeStderrLine("[INCIDENT] wrote %s\n", path);
    postIncident(cleanedKind, masked);
}

void postIncident(const QString &kind, const QString &text)
{
    // The strings are captured by value because the caller may have returned before the queued
    // call runs.
    if (queuedToGuiThread([kind, text] { postIncident(kind, text); }))
        return;
    if (!QCoreApplication::instance()) {
        // The network access manager must live on the GUI thread, which does not exist yet; the incident
        // file stays pending and goes up with the next diagnostic upload.
        std::fprintf(stderr, "[INCIDENT] central POST skipped (no application object yet)\n");
        std::fflush(stderr);
        return;
    }

    const QStringList baseUrls = DeploymentSettings::load().incidentIntakeBaseUrls();
    if (baseUrls.isEmpty())
        return;
    // Masked here as well, because postIncident() can be called directly with text that did not
    // pass through reportIncident().
    const QByteArray body =
        QJsonDocument(buildIncidentRecord(kind, maskSecrets(text))).toJson(QJsonDocument::Compact);
    // The poster has no parent and deletes itself when its run ends.
    auto *poster = new IncidentPoster(body, intakeToken(), baseUrls);
    poster->post();
}

void postContactNotice(const QString &subject, const QString &message)
{
    if (queuedToGuiThread([subject, message] { postContactNotice(subject, message); }))
        return;
    if (!QCoreApplication::instance())
        return;
    const QString address = DeploymentSettings::load().contactNoticeUrl();
    if (address.isEmpty())
        return;

    // The separators are added outside the encoding, so an "&" within a value becomes %26 and
    // cannot start a new field. Subject "Hi all" with an empty message gives
    // "&subject=Hi+all&message=".
    const QByteArray body = QByteArrayLiteral("&subject=") + formEncoded(subject) +
                            QByteArrayLiteral("&message=") + formEncoded(message);
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = intakeNetworkManager()->post(request, body);
    // The reply is its own receiver and goes away after success, failure or the abort below, since
    // each of them emits finished.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // Fire-and-forget, but a peer that never answers must not keep the reply for ever.
    QTimer::singleShot(IncidentPoster::attemptTimeoutMs(), reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
}

} // namespace NYX
