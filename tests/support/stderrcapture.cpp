/*
 * Points descriptor 2 at a temporary file with dup2, which also catches output that bypasses the C
 * stdio buffer. The constructor keeps a duplicate of the old descriptor, and the destructor puts
 * it back; m_savedFd stays -1 when the setup fails.
 */
#include "stderrcapture.h"

#include <QFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

StderrCapture::StderrCapture()
{
    if (!m_file.open())
        return;
    // Text buffered before the capture belongs to the old target, not into the file.
    std::fflush(stderr);
    m_savedFd = ::dup(STDERR_FILENO);
    if (m_savedFd < 0)
        return;
    if (::dup2(m_file.handle(), STDERR_FILENO) < 0) {
        ::close(m_savedFd);
        m_savedFd = -1;
    }
}

StderrCapture::~StderrCapture()
{
    if (m_savedFd < 0)
        return;
    std::fflush(stderr);
    ::dup2(m_savedFd, STDERR_FILENO);
    ::close(m_savedFd);
}

QByteArray StderrCapture::text() const
{
    std::fflush(stderr);
    // A second handle has its own position, so reading does not move the offset at which stderr
    // writes.
    QFile file(m_file.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList StderrCapture::lines() const
{
    QStringList result = QString::fromUtf8(text()).split(QLatin1Char('\n'));
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

QList<QByteArray> StderrCapture::linesContaining(const QByteArray &fragment) const
{
    QList<QByteArray> result;
    const QList<QByteArray> lines = text().split('\n');
    for (const QByteArray &line : lines) {
        if (line.contains(fragment))
            result.append(line);
    }
    return result;
}

bool StderrCapture::waitForLines(const QByteArray &fragment, int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return linesContaining(fragment).size() >= count; }, timeoutMs);
}
