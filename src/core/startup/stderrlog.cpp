/*
 * Sends the process's stderr to a private log file and limits that file's size at start and during
 * the run. At start the old log is trimmed, stderr is reopened on it and the banner is written;
 * later, rotation moves a large log aside and begins a new one. Both ways go through reopenStderr,
 * which sets permissions and buffering anew each time. redirectStderr also records the path, so
 * that other code can tell whether a log is the live one.
 */
#include "core/startup/stderrlog.h"

#include "core/build/buildversion.h"
#include "core/log/diagnosticlog.h"
#include "core/platform/appdatapaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NYX {

namespace {

constexpr size_t kStderrBufferSize = 65536;
constexpr char kNullDevice[] = "/dev/null";
constexpr char kBannerRule[] = "========================================";
constexpr char kRotatedSuffix[] = ".1";

// Static because stdio keeps using the buffer until the stream is closed, which may be as late as
// process exit.
char stderrBuffer[kStderrBufferSize];

// The log tells what the user did and typed: only its owner reads it.
constexpr mode_t kPrivateFileMode = S_IRUSR | S_IWUSR;
constexpr mode_t kPrivateFolderMode = S_IRWXU;

// Creates the file with mode 0600 when it is missing and tightens an existing one. False when it
// cannot be opened for appending.
bool preparePrivateFile(const QByteArray &path)
{
    // The mode argument counts only when the file is created, so fchmod sets it on an existing one
    // as well. The descriptor merely proves that the file opens; freopen opens it again by path.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0)
        return false;
    ::fchmod(fd, kPrivateFileMode);
    ::close(fd);
    return true;
}

// An existing rotated part keeps only its owner's permissions.
void tightenRotatedPart(const QByteArray &path)
{
    const QByteArray previous = path + kRotatedSuffix;
    // lstat looks at a symbolic link itself, so a link under this name is left alone; chmod would
    // change the file it points to.
    struct stat info = {};
    if (::lstat(previous.constData(), &info) == 0 && S_ISREG(info.st_mode))
        ::chmod(previous.constData(), kPrivateFileMode);
}

QByteArray &redirectTarget()
{
    static QByteArray target;
    return target;
}

bool lineBufferedTraceOn()
{
    // One variable is enough, and any value that is not empty counts, "0" included.
    for (const char *name : {"NYX_PROTOTRACE", "NYX_KEYTRACE", "NYX_CURSORTRACE"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

// Points stderr at the file again after freopen and gives it its buffer.
void setStderrBuffering()
{
    // setvbuf has to come after the open and before the first output. With full buffering, lines
    // stay in memory until the buffer fills or someone flushes, which is why the writers here
    // flush themselves.
    std::setvbuf(stderr, stderrBuffer, lineBufferedTraceOn() ? _IOLBF : _IOFBF, kStderrBufferSize);
}

bool reopenStderr(const QByteArray &path)
{
    // Runs first so that freopen finds the file with private permissions instead of creating it
    // with the default ones.
    if (!preparePrivateFile(path))
        return false;
    if (!std::freopen(path.constData(), "a", stderr))
        return false;
    setStderrBuffering();
    return true;
}

} // namespace

QByteArray stderrLogPath()
{
    static const QByteArray path = [] {
        const QString folder = Platform::localAppDataDir() + QStringLiteral("/NYX5/logs");
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), kPrivateFolderMode);
        return QFile::encodeName(folder + QStringLiteral("/nyx5.log"));
    }();
    return path;
}

bool redirectStderr(const QByteArray &path)
{
    // Check first that the file opens, so that a failure leaves stderr where it was.
    if (!preparePrivateFile(path))
        return false;
    std::fflush(stderr);
    if (!reopenStderr(path))
        return false;
    // Recorded only after success: scanPreviousSession compares its stderr log with this path to
    // decide between emptying and moving it.
    redirectTarget() = path;
    return true;
}

QByteArray stderrRedirectTarget()
{
    return redirectTarget();
}

void trimStderrLog(const QString &path)
{
    QFile log(path);
    if (!log.exists() || log.size() <= stderrLogTrimThreshold)
        return;
    if (!log.open(QIODevice::ReadOnly))
        return;
    // A log of 2097152 bytes is read from offset 1572864. The threshold is larger than the kept
    // size, so the offset cannot be negative.
    log.seek(log.size() - trimmedStderrLogSize);
    QByteArray tail = log.readAll();
    log.close();
    // The cut usually falls inside a line, so everything up to the first line feed goes. A tail
    // without a line feed is one partial line, and the log ends up empty.
    const qsizetype lineFeed = tail.indexOf('\n');
    tail = lineFeed >= 0 ? tail.mid(lineFeed + 1) : QByteArray();
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    log.write(tail);
    log.close();
}

void writeStartBanner()
{
    char when[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    // The leading line feed sets the banner apart from an unfinished last line of the previous
    // session.
    std::fprintf(stderr, "\n%s\n", kBannerRule);
    std::fprintf(stderr, "NYX5 %s started at %s\n", clientVersion, when);
    std::fprintf(stderr, "%s\n", kBannerRule);
    std::fflush(stderr);
}

void openStderrLog()
{
    openStderrLogAt(stderrLogPath());
}

void openStderrLogAt(const QByteArray &path)
{
    if (path.isEmpty())
        return;
    trimStderrLog(QFile::decodeName(path));
    tightenRotatedPart(path);
    if (!redirectStderr(path))
        return;
    writeStartBanner();
}

void rotateStderrLog()
{
    rotateStderrLogAt(stderrLogPath());
}

void rotateStderrLogAt(const QByteArray &path)
{
    // Brings buffered text into the file, so that the size checked below includes it.
    std::fflush(stderr);
    const QString logPath = QFile::decodeName(path);
    const QFileInfo info(logPath);
    if (!info.exists() || info.size() <= logRotateThreshold)
        return;

    const QString previous = logPath + QLatin1String(kRotatedSuffix);
    // QFile::rename does not overwrite, so the older part has to go first; one rotated part is
    // kept at a time.
    QFile::remove(previous);
    // Parks stderr on the null device while the file is renamed. An open descriptor would follow
    // the file to its new name; output written in between is discarded.
    std::freopen(kNullDevice, "a", stderr);
    if (!QFile::rename(logPath, previous)) {
        // The log still has its old name, so appending carries on at its end.
        reopenStderr(path);
        return;
    }
    if (reopenStderr(path)) {
        std::fprintf(stderr, "=== nyx5.log rotated (previous part: %s) ===\n",
                     QFile::encodeName(QFileInfo(previous).fileName()).constData());
        std::fflush(stderr);
        return;
    }
    QFile::rename(previous, logPath);
    // Another attempt, since stderr would otherwise not be writing to the log any more.
    reopenStderr(path);
}

} // namespace NYX
