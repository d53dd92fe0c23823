#pragma once

#include <QMutex>
#include <QString>

#include <atomic>

namespace NYX {

// The TCP connection under an SSH session that another thread can break off. The connect itself waits
// in short slices that look at the cancel flag; once the session runs on the socket, interrupt() shuts
// the socket down, so that whatever blocking call of the session waits on it returns at once with an
// error. The socket belongs to this object (the SSH library does not close a descriptor it was given).
class InterruptibleSocket
{
public:
    // Longest wait of one slice of the connect for the cancel flag.
    static constexpr int pollSliceMs = 100;

    InterruptibleSocket() = default;
    ~InterruptibleSocket();
    InterruptibleSocket(const InterruptibleSocket &) = delete;
    InterruptibleSocket &operator=(const InterruptibleSocket &) = delete;

    // Connects to host:port within timeoutMs (each address the host name resolves to in turn). False on
    // failure, on time-out and when cancelled meanwhile; errorText() then says why.
    bool connectTo(const QString &host, int port, int timeoutMs, const std::atomic<bool> &cancelled);
    // The connected descriptor, -1 before connectTo succeeded and after close().
    int descriptor() const;
    QString errorText() const { return m_errorText; }

    // Any thread: shuts the connected socket down (reads and writes on it end at once).
    void interrupt();
    // Closes the socket; interrupt() no longer reaches it.
    void close();

private:
    int connectOne(const void *address, unsigned addressLength, int family, int timeoutMs,
                   const std::atomic<bool> &cancelled);

    mutable QMutex m_mutex;
    int m_fd = -1;
    bool m_interrupted = false;
    QString m_errorText;
};

} // namespace NYX
