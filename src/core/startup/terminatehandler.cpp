/*
 * Records why the process is being terminated and then ends it. The exception text goes to stderr
 * and the queued diagnostic lines are flushed before the dialog opens, so the logs do not depend
 * on the dialog succeeding.
 */
#include "core/startup/terminatehandler.h"

#include "core/log/diagnosticlogwriter.h"
#include "core/startup/fatalerror.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace NYX {

namespace {

const QLatin1StringView kFatalTitle("NYX5 - Fatal Error");
const QLatin1StringView kUncaughtText("An uncaught error occurred. NYX5 will now close:\n\n%1");

QString exceptionDetail()
{
    const std::exception_ptr current = std::current_exception();
    // std::terminate is also called without an active exception, for example when a joinable
    // std::thread is destroyed. Rethrowing a null pointer is undefined.
    if (!current)
        return QStringLiteral("(no further detail available)");
    try {
        // Rethrowing gives access to the exception's type and text; both handlers below keep it
        // from leaving this function.
        std::rethrow_exception(current);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown C++ exception type");
    }
}

} // namespace

void terminateHandler()
{
    const QString detail = exceptionDetail();
    std::fprintf(stderr, "\n=== NYX5 std::terminate: %s ===\n", detail.toLocal8Bit().constData());
    // The process ends below: lines still queued for the logs go out with this one.
    flushDiagnosticLogs();
    if (claimFatalError())
        showFatalDialog(QString(kFatalTitle), QString(kUncaughtText).arg(detail));
    // abort need not flush stdio buffers, and stderr is normally fully buffered once it is
    // redirected to the log.
    std::fflush(stderr);
    std::abort();
}

void installTerminateHandler()
{
    std::set_terminate(terminateHandler);
}

} // namespace NYX
