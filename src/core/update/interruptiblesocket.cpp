/*
 * Opens a TCP connection that another thread can break off. connectTo tries the resolved addresses
 * in turn until one accepts, and stores the descriptor only once it is connected. During the
 * attempt the cancelled flag ends the waiting, because interrupt has no descriptor to act on yet;
 * afterwards interrupt shuts the socket down. The mutex guards the descriptor and the interrupted
 * mark, but not the error text.
 */
#include "core/update/interruptiblesocket.h"

#include <QDeadlineTimer>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace NYX {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

InterruptibleSocket::~InterruptibleSocket()
{
    close();
}

int InterruptibleSocket::descriptor() const
{
    QMutexLocker lock(&m_mutex);
    return m_fd;
}

bool InterruptibleSocket::connectTo(const QString &host, int port, int timeoutMs,
                                    const std::atomic<bool> &cancelled)
{
    // close takes the mutex itself, so it has to run before the lock below is held.
    close();
    {
        QMutexLocker lock(&m_mutex);
        m_interrupted = false;
    }
    m_errorText.clear();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *addresses = nullptr;
    const QByteArray service = QByteArray::number(port);
    const int resolved =
        ::getaddrinfo(host.toLocal8Bit().constData(), service.constData(), &hints, &addresses);
    if (resolved != 0) {
        m_errorText =
            QStringLiteral("cannot resolve %1: %2").arg(host, QString::fromLocal8Bit(gai_strerror(resolved)));
        return false;
    }
    // The time limit starts after the name lookup and is shared by all addresses: if the first
    // uses 4000 of 10000 ms, the next has 6000 left.
    const QDeadlineTimer deadline(timeoutMs);
    int fd = -1;
    for (addrinfo *entry = addresses; entry && fd < 0; entry = entry->ai_next) {
        if (cancelled.load(std::memory_order_relaxed) || deadline.hasExpired())
            break;
        fd = connectOne(entry->ai_addr, unsigned(entry->ai_addrlen), entry->ai_family,
                        int(deadline.remainingTime()), cancelled);
    }
    ::freeaddrinfo(addresses);
    if (fd < 0) {
        // connectOne sets no text on a timeout or a cancel, so an empty text means that time ran
        // out; the error of an earlier address is kept.
        if (cancelled.load(std::memory_order_relaxed))
            m_errorText = QStringLiteral("cancelled");
        else if (m_errorText.isEmpty())
            m_errorText = QStringLiteral("timeout connecting to %1:%2").arg(host).arg(port);
        return false;
    }
    // From here on interrupt can see the descriptor. The flag is read again under the same lock,
    // so a caller that sets it before calling interrupt is noticed by one of the two.
    QMutexLocker lock(&m_mutex);
    m_fd = fd;
    // A cancel that came while the last slice ran still breaks the session off.
    if (cancelled.load(std::memory_order_relaxed)) {
        ::shutdown(m_fd, SHUT_RDWR);
        m_interrupted = true;
    }
    return true;
}

int InterruptibleSocket::connectOne(const void *address, unsigned addressLength, int family, int timeoutMs,
                                    const std::atomic<bool> &cancelled)
{
    // Non-blocking, so that connect returns at once and the wait can be cut into slices.
    // Close-on-exec keeps the socket out of programs started meanwhile.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_errorText = systemError(errno);
        return -1;
    }
    // The code arrives as an argument, so errno is read before ::close can change it.
    const auto fail = [&](int code) {
        m_errorText = systemError(code);
        ::close(fd);
        return -1;
    };
    if (::connect(fd, static_cast<const sockaddr *>(address), socklen_t(addressLength)) != 0) {
        if (errno != EINPROGRESS)
            return fail(errno);
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            if (cancelled.load(std::memory_order_relaxed)) {
                ::close(fd);
                return -1;
            }
            if (deadline.hasExpired()) {
                ::close(fd);
                return -1;
            }
            pollfd wanted{fd, POLLOUT, 0};
            // A single wait lasts at most pollSliceMs, which limits how late a cancel is noticed;
            // the last slice shrinks to the time left.
            const int slice = int(std::min<qint64>(pollSliceMs, deadline.remainingTime()));
            const int ready = ::poll(&wanted, 1, slice);
            if (ready < 0 && errno != EINTR)
                return fail(errno);
            if (ready > 0)
                break;
        }
        // poll also reports a socket whose connection attempt failed; SO_ERROR tells the two
        // outcomes apart.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return fail(errno);
        if (error != 0)
            return fail(error);
    }
    // The SSH library waits on the socket itself; it is given a blocking one.
    const int flags = ::fcntl(fd, F_GETFL);
    // Only O_NONBLOCK is cleared and the other status flags stay.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(errno);
    return fd;
}

// A shutdown wakes a thread blocked on the socket but leaves the descriptor open, so its number
// cannot pass to another file while that thread still uses it. Freeing it is left to close.
void InterruptibleSocket::interrupt()
{
    QMutexLocker lock(&m_mutex);
    if (m_fd >= 0 && !m_interrupted) {
        ::shutdown(m_fd, SHUT_RDWR);
        m_interrupted = true;
    }
}

void InterruptibleSocket::close()
{
    QMutexLocker lock(&m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    // With -1 stored, a second close or a late interrupt does nothing.
    m_fd = -1;
}

} // namespace NYX
