#include "core/startup/fatalerror.h"

#include "core/log/diagnosticlogwriter.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace NYX {

namespace {

std::atomic<int> fatalOnceFlag{0};
std::atomic<FatalDialogPresenter> dialogPresenter{nullptr};

} // namespace

bool claimFatalError()
{
    int expected = 0;
    return fatalOnceFlag.compare_exchange_strong(expected, 1);
}

bool fatalErrorRaised()
{
    return fatalOnceFlag.load() != 0;
}

void setFatalDialogPresenter(FatalDialogPresenter presenter)
{
    dialogPresenter.store(presenter);
}

void showFatalDialog(const QString &title, const QString &text, QObject *parent)
{
    const FatalDialogPresenter presenter = dialogPresenter.load();
    QCoreApplication *app = QCoreApplication::instance();
    if (!presenter || !app)
        return;
    if (QThread::currentThread() == app->thread()) {
        presenter(title, text, parent);
        return;
    }
    // Hand the box to the GUI thread and wait until it is closed. When the GUI thread does not pick it up
    // in time (it is blocked itself), go on without a box rather than hang.
    struct Handover
    {
        QSemaphore shown;
        QSemaphore closed;
    };
    const auto handover = std::make_shared<Handover>();
    QMetaObject::invokeMethod(
        app,
        [presenter, title, text, parent, handover] {
            handover->shown.release();
            presenter(title, text, parent);
            handover->closed.release();
        },
        Qt::QueuedConnection);
    if (handover->shown.tryAcquire(1, fatalDialogPickupTimeoutMs))
        handover->closed.acquire();
}

void fatalError(const QString &title, const QString &message, QObject *parent)
{
    const QByteArray title8 = title.toLocal8Bit();
    std::fprintf(stderr, ">>> FATAL: %s\n%s\n", title8.constData(), message.toLocal8Bit().constData());
    // The process ends below: lines still queued for the logs go out with this one.
    flushDiagnosticLogs();

    if (!claimFatalError()) {
        std::fprintf(stderr, ">>> FATAL (suppressed second dialog; first one still showing): %s\n",
                     title8.constData());
        std::fflush(stderr);
        std::abort();
    }

    showFatalDialog(title, message, parent);

    QString oneLine = message;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    qFatal("%s: %s", title8.constData(), oneLine.toLocal8Bit().constData());
    std::abort(); // qFatal does not come back; this keeps the promise of [[noreturn]] for any handler
}

} // namespace NYX
