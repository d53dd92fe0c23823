#pragma once

// How an idle SSH worker waits: until the session's socket has bytes to read, until another thread has
// woken it (a reply to send, data that another thread already took off the socket for its channel, the
// end of the login), or until a bounded time has passed. It never spins.
class SshWakeup
{
public:
    SshWakeup();
    ~SshWakeup();
    SshWakeup(const SshWakeup &) = delete;
    SshWakeup &operator=(const SshWakeup &) = delete;

    // Any thread; wakes the next or current wait (a wake before the wait is kept).
    void wake();

    // Waits at most timeoutMs. socketFd below 0: waits for a wake or the time only. Clears pending wakes.
    void wait(int socketFd, int timeoutMs);

private:
    int m_readFd = -1;
    int m_writeFd = -1;
};
