/*
 * Starts a program through two forks and hands it a secret through a pipe on its standard input.
 * The first child opens a new session, forks again and exits; the grandchild becomes the program.
 * A second pipe carries the verdict on the exec: end of file means success, a report of two ints
 * means failure. The secret is written only after that verdict, so a failed exec never gets it.
 */
#include "core/platform/detachedlaunch.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace NYX::Platform {

namespace {

void closeBoth(int fds[2])
{
    if (fds[0] >= 0)
        ::close(fds[0]);
    if (fds[1] >= 0)
        ::close(fds[1]);
    // -1 marks a descriptor as closed, so a repeated call does nothing.
    fds[0] = fds[1] = -1;
}

bool writeAll(int fd, const char *data, size_t size)
{
    // A pipe may take fewer bytes than offered: if 4 of 10 are written, the next round starts 4
    // bytes further on with 6 left. A write interrupted by a signal is repeated.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

DetachedLaunch failure(const char *step, int error)
{
    DetachedLaunch result;
    result.errorCode = error;
    result.errorText = QString::fromLatin1(step) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return result;
}

} // namespace

DetachedLaunch launchDetachedWithSecret(const QString &program, const QStringList &arguments,
                                        const QByteArray &secret)
{
    const QByteArray path = QFile::encodeName(program);
    // Everything execv needs is built before the fork, because allocating memory in the child is
    // not async-signal-safe. argv only points into these arrays, so they must stay unchanged until
    // the exec.
    std::vector<QByteArray> encoded;
    encoded.push_back(path);
    for (const QString &argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    int secretPipe[2] = {-1, -1};
    int statusPipe[2] = {-1, -1}; // the grandchild's pid, or errno of a failed exec
    // Close-on-exec also closes the program's inherited copy of the write end. If that stayed
    // open, the program would never see the end of its input.
    if (::pipe2(secretPipe, O_CLOEXEC) != 0)
        return failure("pipe", errno);
    if (::pipe2(statusPipe, O_CLOEXEC) != 0) {
        // Saved before the descriptors are closed, which can change errno.
        const int error = errno;
        closeBoth(secretPipe);
        return failure("pipe", error);
    }

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        closeBoth(secretPipe);
        closeBoth(statusPipe);
        return failure("fork", error);
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::setsid();
        // After the second fork the program is not a session leader, so it cannot pick up a
        // controlling terminal by opening one. With its parent gone it is adopted by the system,
        // and this process has no zombie to collect.
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            const int report[2] = {grandchild < 0 ? -1 : int(grandchild), grandchild < 0 ? errno : 0};
            if (grandchild < 0)
                (void)!::write(statusPipe[1], report, sizeof report);
            ::_exit(grandchild < 0 ? 1 : 0);
        }
        ::signal(SIGPIPE, SIG_DFL);
        // The copy on standard input does not carry the close-on-exec flag, so it stays open in
        // the program.
        if (::dup2(secretPipe[0], STDIN_FILENO) < 0) {
            const int report[2] = {-1, errno};
            (void)!::write(statusPipe[1], report, sizeof report);
            ::_exit(127);
        }
        ::execv(path.constData(), argv.data());
        // Reached only when execv failed, as a successful one does not return.
        const int report[2] = {-1, errno};
        (void)!::write(statusPipe[1], report, sizeof report);
        ::_exit(127);
    }

    ::close(secretPipe[0]);
    ::close(statusPipe[1]);
    int status = 0;
    // Collects the first child, which exits right after its fork, so this does not wait for the
    // program itself.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The status pipe closes at a successful exec (close-on-exec) or carries the failure.
    int report[2] = {0, 0};
    // The read can reach end of file only because this process has closed its own write end above.
    ssize_t got;
    do {
        got = ::read(statusPipe[0], report, sizeof report);
    } while (got < 0 && errno == EINTR);
    ::close(statusPipe[0]);
    // The report is far below the size up to which pipe writes are atomic, so it arrives whole or
    // not at all. Its second int is the errno.
    if (got == ssize_t(sizeof report)) {
        ::close(secretPipe[1]);
        return failure("exec", report[1]);
    }
    // The program reads its secret once; a closed pipe ends it.
    // A program that ends before reading must not take this process down with SIGPIPE.
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    // With SIGPIPE ignored, a program that has already closed its input shows up here as a failed
    // write with EPIPE.
    const bool written = writeAll(secretPipe[1], secret.constData(), size_t(secret.size()));
    // Taken before close and sigaction can change errno; it has a meaning only when the write
    // failed.
    const int writeError = errno;
    ::close(secretPipe[1]);
    ::sigaction(SIGPIPE, &previous, nullptr);
    DetachedLaunch result;
    // The exec has succeeded by now, so a failed write fills in the error fields but leaves
    // started true.
    result.started = true;
    if (!written) {
        result.errorCode = writeError;
        result.errorText =
            QStringLiteral("secret not delivered: ") + QString::fromLocal8Bit(std::strerror(writeError));
    }
    return result;
}

} // namespace NYX::Platform
