#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace NYX {

// Writes the lines of the diagnostic logs behind the caller's back. A line costs its caller a time stamp
// and a copy into the log's buffer; a writer thread appends what gathered to the files a moment later
// (kFlushDelayMs), opening each file once per batch, so that a log moved aside or a data folder removed
// while the client runs is handled as before. The same thread flushes the stderr log when asked to.
// Pending lines are written at a normal exit (atexit, and flush() before the client's _exit) and, as far
// as the crashed process still allows, by the crash handler.
class DiagnosticLogWriter
{
public:
    // Time from the first pending line until its batch is written.
    static constexpr int kFlushDelayMs = 2;

    static DiagnosticLogWriter &instance();

    // Queues "[yyyy-MM-ddTHH:mm:ss.zzz] text\n" (local time, text UTF-8) for the log at path.
    void append(const QString &logName, const QString &folder, QStringView text);
    // Has the writer thread flush stderr within kFlushDelayMs.
    void flushStderrSoon();
    // Writes every pending line (and a requested stderr flush) now, on the calling thread.
    void flush();
    // Crash handler: writes the pending lines with plain system calls, unless another thread holds the
    // queue (a crash inside the writer itself loses them).
    void writePendingAfterCrash() noexcept;

private:
    struct PendingLog
    {
        QString name;
        QString folder;
        QByteArray path;
        QByteArray bytes;
    };

    DiagnosticLogWriter();
    PendingLog &pendingLog(const QString &logName, const QString &folder);
    void schedule();
    void run();
    void writePending();
    static void writeBatch(const QByteArray &path, const QString &folder, const QByteArray &bytes);

    std::mutex m_queueMutex;
    // Held while a batch is written, so that an explicit flush returns only once every earlier line is in
    // its file, and batches of one log never overtake each other.
    std::mutex m_writeMutex;
    std::condition_variable m_wake;
    std::vector<PendingLog> m_logs;
    std::vector<QByteArray> m_batch;
    bool m_scheduled = false;
    bool m_flushNow = false;
    std::atomic<bool> m_stderrPending{false};
    std::thread m_thread;
};

// Has the log writer flush stderr within DiagnosticLogWriter::kFlushDelayMs: lines that others read while
// the client runs reach the file soon, without a write per line.
void flushStderrSoon();

// Pending lines of every diagnostic log, and stderr's buffer, written now.
void flushDiagnosticLogs();

// The crash handler's call (see DiagnosticLogWriter::writePendingAfterCrash); nothing before the first line.
void writePendingDiagnosticLogsAfterCrash() noexcept;

} // namespace NYX
