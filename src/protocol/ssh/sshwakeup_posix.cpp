/*
 * Lets a worker sleep in poll() on two sources at once: its session socket and a private pipe.
 * wake() writes one byte to the pipe, so a wake sent before the wait starts is still there when
 * poll() looks.
 */
#include "protocol/ssh/sshwakeup.h"

#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Without O_NONBLOCK the draining read in wait() would block on the emptied pipe, and a write to a
// full one would block wake().
void setNonBlockingCloseOnExec(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

} // namespace

SshWakeup::SshWakeup()
{
    int fds[2];
    if (::pipe(fds) == 0) {
        m_readFd = fds[0];
        m_writeFd = fds[1];
        setNonBlockingCloseOnExec(m_readFd);
        setNonBlockingCloseOnExec(m_writeFd);
    }
}

SshWakeup::~SshWakeup()
{
    if (m_readFd >= 0)
        ::close(m_readFd);
    if (m_writeFd >= 0)
        ::close(m_writeFd);
}

void SshWakeup::wake()
{
    if (m_writeFd < 0)
        return;
    const char token = 1;
    // A full pipe already holds a pending wake; nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(m_writeFd, &token, 1);
}

void SshWakeup::wait(int socketFd, int timeoutMs)
{
    // With no pipe, wake() does nothing and the wait lasts its full time.
    if (m_readFd < 0) {
        QThread::msleep(timeoutMs);
        return;
    }
    pollfd fds[2];
    nfds_t count = 0;
    fds[count++] = {m_readFd, POLLIN, 0};
    if (socketFd >= 0)
        fds[count++] = {socketFd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(fds, count, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    char drain[64];
    while (::read(m_readFd, drain, sizeof drain) > 0) {
    }
}
