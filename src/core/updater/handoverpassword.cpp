/*
 * Takes a short secret from a pipe within one overall time limit, alternating poll and read until
 * the writer closes, the time runs out or the input grows too long.
 */
#include "core/updater/handoverpassword.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NYX {

namespace {

constexpr qsizetype kMaxPasswordBytes = 4096;

} // namespace

QString readHandoverPassword(int fd, int timeoutMs)
{
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode))
        return {};

    QByteArray bytes;
    const QDeadlineTimer deadline(timeoutMs);
    // The loop runs past the limit on purpose, so that too long an input can be told from one that
    // just fits: 4096 bytes pass, 4097 are refused whole rather than cut. A trailing line feed
    // counts towards them.
    while (bytes.size() <= kMaxPasswordBytes) {
        // Recomputed in each round, so neither interrupted calls nor input arriving in small
        // pieces extend the total wait.
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero means the time ran out. A closed pipe makes poll return a positive count even
        // without data, and the read below then gives 0.
        if (ready <= 0)
            break;
        char buffer[512];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // end of input: the client closed its end
        bytes.append(buffer, got);
    }
    if (bytes.size() > kMaxPasswordBytes)
        return {};
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

} // namespace NYX
