#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryFile>

// Sends this process's standard error (file descriptor 2) into a file while the object lives, so a test
// can read what the code under test wrote there. Restores the old stream in its destructor.
class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    bool isActive() const { return m_savedFd >= 0; }
    // Everything written to stderr since the capture began.
    QByteArray text() const;
    // Every line written so far, without the line ends.
    QStringList lines() const;
    // The lines that contain fragment.
    QList<QByteArray> linesContaining(const QByteArray &fragment) const;
    // Spins the event loop until at least count lines contain fragment; false after timeoutMs.
    bool waitForLines(const QByteArray &fragment, int count = 1, int timeoutMs = 10000) const;

private:
    QTemporaryFile m_file;
    int m_savedFd = -1;
};
