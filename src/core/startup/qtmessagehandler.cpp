/*
 * Prints each Qt message to stderr and then branches by type: a fatal one leads to the box and to
 * abort, a warning or critical one goes on to the repeat tracker. When the tracker returns a
 * report, the protocol trace is appended and the incident is queued to the application's thread.
 * The switches and the dump function are atomics, since messages can come from different threads.
 */
#include "core/startup/qtmessagehandler.h"

#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlogwriter.h"
#include "core/startup/fatalerror.h"
#include "core/startup/repeatedmessagetracker.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace NYX {

namespace {

const QLatin1StringView kFatalTitle("NYX5 - Fatal Error");
const QLatin1StringView
    kEarlyFatalText("Qt reported a fatal error during startup. NYX5 will now close:\n\n%1");
const QLatin1StringView kFatalText("Qt reported a fatal error. NYX5 will now close:\n\n%1");

std::atomic<bool> mainWindowExists{false};
std::atomic<bool> flushAfterMessages{false};
std::atomic<ProtocolTraceDump> traceDump{nullptr};
// Set per thread while it tracks a message: a warning raised during that work is still printed but
// not tracked, which keeps the handler from recursing.
thread_local bool insideTracker = false;

RepeatedMessageTracker &tracker()
{
    static RepeatedMessageTracker instance;
    return instance;
}

const char *prefixFor(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "Debug";
    case QtWarningMsg:
        return "Warning";
    case QtCriticalMsg:
        return "Critical1";
    case QtInfoMsg:
        return "Info";
    case QtFatalMsg:
        return "Fatal";
    }
    return "Debug";
}

[[noreturn]] void endWithFatalBox(const QLatin1StringView &text, const QString &message)
{
    // When fatalError has already claimed the flag and its qFatal arrives here, the box is skipped
    // and only the abort remains.
    if (claimFatalError())
        showFatalDialog(QString(kFatalTitle), QString(text).arg(message));
    std::fflush(stderr);
    std::abort();
}

} // namespace

void setMessageHandlerMainWindow(bool exists, bool debugMode)
{
    // Stored before the window flag, so a thread that sees the new window flag also sees the debug
    // switch belonging to it.
    flushAfterMessages.store(debugMode);
    mainWindowExists.store(exists);
}

void setProtocolTraceDump(ProtocolTraceDump dump)
{
    traceDump.store(dump);
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Q_UNUSED(context)
    const QByteArray text = message.toLocal8Bit();
    if (type == QtFatalMsg && !mainWindowExists.load()) {
        std::fprintf(stderr, "Fatal (early): %s\n", text.constData());
        std::fflush(stderr);
        endWithFatalBox(kEarlyFatalText, message);
    }

    std::fprintf(stderr, "%s: %s\n", prefixFor(type), text.constData());
    if (type == QtFatalMsg) {
        std::fflush(stderr);
        endWithFatalBox(kFatalText, message);
    }
    if (mainWindowExists.load() && flushAfterMessages.load())
        flushStderrSoon();

    if ((type == QtWarningMsg || type == QtCriticalMsg) && !insideTracker) {
        insideTracker = true;
        trackRepeatedQtMessage(type, message);
        insideTracker = false;
    }
}

void trackRepeatedQtMessage(QtMsgType type, const QString &message)
{
    QString report = tracker().track(type, message);
    if (report.isEmpty())
        return;
    const ProtocolTraceDump dump = traceDump.load();
    report += (dump ? dump() : QStringLiteral("(no protocol trace captured)")) + QLatin1Char('\n');

    // The report is captured by value because the queued call runs after this function has
    // returned. Without an application object there is nothing to queue to, so the calling thread
    // files it at once.
    const auto file = [report] { reportIncident(QStringLiteral("qtwarning"), report); };
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, file, Qt::QueuedConnection);
    else
        file();
}

} // namespace NYX
