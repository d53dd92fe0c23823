#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace NYX {

// Fetches one file at a time from the application server into the data folder (the local mirror). The
// updater reaches the server's update folder only through this interface. The transfer runs on a thread
// of its own beside the caller's event loop; its notifications arrive on the caller's thread.
class MirrorTransfer : public QObject
{
    Q_OBJECT

public:
    // The result when there is no server to ask, or the transfer was cancelled.
    static constexpr int notAvailable = -1;

    using QObject::QObject;
    ~MirrorTransfer() override = default;

    // Starts transferring fileName and returns at once; finished follows, unless cancelled first. A
    // transfer that is still running is cancelled before the new one starts.
    virtual void start(const QString &fileName) = 0;
    // Stops the running transfer and waits until its thread has ended; finished is not emitted for it.
    virtual void cancel() = 0;
    virtual bool isRunning() const = 0;
    // Progress of the current transfer: bytes in the local file and the size of the remote one (0 while
    // unknown).
    virtual qint64 bytesDone() const = 0;
    virtual qint64 bytesTotal() const = 0;

    // The transfer of this build for the session values.
    static std::unique_ptr<MirrorTransfer> create(const QString &user, const QString &password,
                                                  const QString &server);

Q_SIGNALS:
    // After each block written locally.
    void bytesChanged();
    // result 0 on success, else non-zero with error describing it.
    void finished(int result, const QString &error);
};

} // namespace NYX
