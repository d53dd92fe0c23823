/*
 * Collects log lines in memory, one buffer per log, and writes them in batches from a background
 * thread. append() stamps and queues a line under m_queueMutex and wakes run(), which waits a
 * moment and calls writePending(). That swaps the buffers out under the same lock and does the
 * slow file work under m_writeMutex alone, so threads that log need not wait for the disk. Where
 * both mutexes are needed, m_writeMutex is taken first. Explicit flushes and the exit handler use
 * writePending() too, while the crash path writes the queued buffers directly.
 */
#include "core/log/diagnosticlogwriter.h"

#include "core/log/diagnosticlog.h"
#include "core/platform/crashhandler.h"
#include "core/text/utf8append.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NYX {

namespace {

// O_APPEND puts each write at the current end of the file, even if another process has added to
// it; O_CLOEXEC keeps the descriptor out of programs started later.
constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
constexpr mode_t kCreateMode = 0666;
constexpr char kThreadName[] = "nyx-logwriter";

// Stays null until the writer exists, so the exit, flush and crash functions can look for it
// without creating one.
std::atomic<DiagnosticLogWriter *> createdWriter{nullptr};

// "[yyyy-MM-ddTHH:mm:ss.zzz] " in local time. The calendar part is worked out once a second, the
// milliseconds once a millisecond; every other line copies the text as it stands.
class LineStamp
{
public:
    static constexpr qsizetype kLength = 26;

    // Returns a pointer to the internal buffer, which the next call may change, so the text has to
    // be copied first.
    const char *now()
    {
        timespec clock{};
        ::clock_gettime(CLOCK_REALTIME, &clock);
        const int millisecond = int(clock.tv_nsec / 1000000);
        if (clock.tv_sec != m_second) {
            std::tm local{};
            localtime_r(&clock.tv_sec, &local);
            char calendar[64];
            std::snprintf(calendar, sizeof calendar, "[%04d-%02d-%02dT%02d:%02d:%02d.000] ",
                          local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec);
            std::memcpy(m_text, calendar, kLength);
            m_second = clock.tv_sec;
            // The copied text ends in "000", so the digits must be written again. If the last line
            // came at millisecond 7 and this one is at 7 of a new second, keeping the old value
            // would leave "000" in place.
            m_millisecond = -1;
        }
        if (millisecond != m_millisecond) {
            m_text[kMillisAt] = char('0' + millisecond / 100);
            m_text[kMillisAt + 1] = char('0' + millisecond / 10 % 10);
            m_text[kMillisAt + 2] = char('0' + millisecond % 10);
            m_millisecond = millisecond;
        }
        return m_text;
    }

private:
    // Bracket 1, date 10, "T" 1, time 8 and point 1 make 21 characters before the milliseconds;
    // three digits, the bracket and the blank bring the length to 26.
    static constexpr int kMillisAt = 21;
    std::time_t m_second = -1;
    int m_millisecond = -1;
    char m_text[kLength + 1] = {};
};

// Has no lock of its own; append() uses it under m_queueMutex.
LineStamp lineStamp;

// write() may take part of the data: if 60 of 100 bytes go out, the loop continues with the other
// 40. An interrupted call is repeated, any other failure ends the loop.
bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

void rotate(const QString &path)
{
    const QString previous = path + QStringLiteral(".1");
    // QFile::rename() does not replace an existing file, so the older copy has to go first. One
    // earlier log is kept.
    QFile::remove(previous);
    // A failed rotation is not fatal: the lines are then appended to the large file.
    QFile::rename(path, previous);
}

void flushAtExit()
{
    if (DiagnosticLogWriter *writer = createdWriter.load())
        writer->flush();
}

} // namespace

DiagnosticLogWriter &DiagnosticLogWriter::instance()
{
    // Never destroyed: lines written by other objects' destructors at exit still find it.
    static DiagnosticLogWriter *writer = [] {
        auto *created = new DiagnosticLogWriter;
        createdWriter.store(created);
        std::atexit(flushAtExit);
        return created;
    }();
    return *writer;
}

// The thread may enter run() before this constructor has finished, so the members it uses must be
// initialised before m_thread.
DiagnosticLogWriter::DiagnosticLogWriter()
    : m_thread([this] { run(); })
{
    pthread_setname_np(m_thread.native_handle(), kThreadName);
}

// Call with m_queueMutex held, and use the reference before another log is added. writePending()
// pairs m_logs with m_batch by index, so entries must keep their places.
DiagnosticLogWriter::PendingLog &DiagnosticLogWriter::pendingLog(const QString &logName,
                                                                 const QString &folder)
{
    for (PendingLog &log : m_logs) {
        if (log.name == logName && log.folder == folder)
            return log;
    }
    m_logs.push_back({logName, folder, QFile::encodeName(folder + QLatin1Char('/') + logName), {}});
    return m_logs.back();
}

void DiagnosticLogWriter::append(const QString &logName, const QString &folder, QStringView text)
{
    // The stamp is taken inside the lock, so lines are queued in the order in which they were
    // stamped.
    std::lock_guard lock(m_queueMutex);
    QByteArray &bytes = pendingLog(logName, folder).bytes;
    bytes.append(lineStamp.now(), LineStamp::kLength);
    appendUtf8(bytes, text);
    bytes.append('\n');
    schedule();
}

void DiagnosticLogWriter::flushStderrSoon()
{
    // While a flush is already pending, further calls end here without touching the lock.
    if (m_stderrPending.exchange(true))
        return;
    std::lock_guard lock(m_queueMutex);
    schedule();
}

// Call with m_queueMutex held. The first line of a batch wakes the thread; later ones find the
// flag set.
void DiagnosticLogWriter::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    m_wake.notify_one();
}

// Writes on the caller's thread and first waits for a batch that is being written, so lines queued
// before the call have been handled on return.
void DiagnosticLogWriter::flush()
{
    writePending();
}

void DiagnosticLogWriter::run()
{
    NYX::Platform::installThreadSignalStack();
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_scheduled; });
        // Lines that follow within the moment go out with the first one.
        m_wake.wait_for(lock, std::chrono::milliseconds(kFlushDelayMs), [this] { return !m_scheduled; });
        if (!m_scheduled)
            continue; // an explicit flush took the batch
        // writePending() locks m_queueMutex itself and would deadlock if it were still held here.
        lock.unlock();
        writePending();
        lock.lock();
    }
}

void DiagnosticLogWriter::writePending()
{
    // Guards m_batch and keeps two batches from reaching a file out of order.
    std::lock_guard writing(m_writeMutex);
    struct Batch
    {
        QString folder;
        QByteArray path;
    };
    std::vector<Batch> targets;
    {
        std::lock_guard lock(m_queueMutex);
        const bool wasScheduled = m_scheduled;
        m_scheduled = false;
        // Ends the delay in run() when an explicit flush has taken the batch.
        if (wasScheduled)
            m_wake.notify_one();
        if (m_batch.size() < m_logs.size())
            m_batch.resize(m_logs.size());
        targets.reserve(m_logs.size());
        for (size_t i = 0; i < m_logs.size(); ++i) {
            // The full buffer comes out and the emptied one from the last round goes in, so both
            // keep their capacity. This relies on m_batch[i] being empty here.
            std::swap(m_batch[i], m_logs[i].bytes);
            // Copied because another thread may add to m_logs once the lock is released.
            targets.push_back({m_logs[i].folder, m_logs[i].path});
        }
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        if (m_batch[i].isEmpty())
            continue;
        writeBatch(targets[i].path, targets[i].folder, m_batch[i]);
        m_batch[i].resize(0); // keeps the capacity for the next batch
    }
    // The flag is cleared before the flush, so a request arriving meanwhile schedules another
    // round.
    if (m_stderrPending.exchange(false))
        std::fflush(stderr);
}

void DiagnosticLogWriter::writeBatch(const QByteArray &path, const QString &folder, const QByteArray &bytes)
{
    // The folder is made only when the log cannot be opened without it, and the size comes from the open
    // file; a log over the threshold is moved aside first.
    int fd = ::open(path.constData(), kOpenFlags, kCreateMode);
    if (fd < 0 && errno == ENOENT && QDir().mkpath(folder))
        fd = ::open(path.constData(), kOpenFlags, kCreateMode);
    struct stat info
    {
    };
    // The size is checked before writing, so a file of exactly 8388608 bytes still receives the
    // batch and is moved aside by the next one.
    if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size > logRotateThreshold) {
        ::close(fd);
        rotate(QFile::decodeName(path));
        // The old descriptor would follow the renamed file, so the path is opened again to start a
        // new one.
        fd = ::open(path.constData(), kOpenFlags, kCreateMode);
    }
    if (fd < 0) {
        qDebug() << "cannot open diagnostic log file:" << QFile::decodeName(path);
        return;
    }
    writeAll(fd, bytes.constData(), bytes.size());
    ::close(fd);
}

void DiagnosticLogWriter::writePendingAfterCrash() noexcept
{
    // Another thread may hold the lock at the moment of the crash, and waiting for it could hang
    // the process.
    if (!m_queueMutex.try_lock())
        return;
    for (const PendingLog &log : m_logs) {
        if (log.bytes.isEmpty())
            continue;
        // Uses the path encoded when the log was first queued, so no string has to be converted
        // here.
        const int fd = ::open(log.path.constData(), kOpenFlags, kCreateMode);
        if (fd < 0)
            continue;
        writeAll(fd, log.bytes.constData(), log.bytes.size());
        ::close(fd);
    }
    // Left locked: nothing may queue behind the crash.
}

void flushStderrSoon()
{
    DiagnosticLogWriter::instance().flushStderrSoon();
}

void flushDiagnosticLogs()
{
    // Does not create a writer when nothing has been logged; stderr is flushed in either case.
    if (DiagnosticLogWriter *writer = createdWriter.load())
        writer->flush();
    std::fflush(stderr);
}

void writePendingDiagnosticLogsAfterCrash() noexcept
{
    if (DiagnosticLogWriter *writer = createdWriter.load())
        writer->writePendingAfterCrash();
}

} // namespace NYX
