/*
 * Turns the element of a stopped program into a log file, an incident and a queued message box.
 * handle() runs the steps in that order and collects the error lines once, so that all three show
 * the same text; the static functions only build the path and the texts. An exit code of 0 ends
 * the work after the trace line on stderr.
 */
#include "protocol/dispatch/programstop.h"

#include "core/build/buildversion.h"
#include "core/incident/incidentreporter.h"
#include "core/log/functiontrace.h"
#include "core/serverinfo/serverversion.h"
#include "protocol/commands/controllercall.h"
#include "protocol/dispatch/dispatchhost.h"
#include "protocol/seams/screencontroller.h"
#include "protocol/xml/xmlnode.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr char incidentKind[] = "4glabort";
constexpr char incidentText[] = "NYX 4GL ABORT\nexitcode : %1\nserver   : %2\nfirma/db : %3\n%4";
constexpr char errorLogName[] = "error.log";

} // namespace

ProgramStop::ProgramStop(DispatchHost &host)
    : m_host(host)
{
}

QString ProgramStop::errorLogPath()
{
    // Worked out anew on each call, so the path follows a change of the working folder.
    return QDir::current().filePath(QString::fromLatin1(errorLogName));
}

QString ProgramStop::incidentDetail(int exitCode, const QString &serverSummary, const QString &firma,
                                    const QString &database, const QString &errorText)
{
    // The four values go into one arg() call, which replaces the placeholders in a single pass.
    // With chained calls a "%1" inside the error text would be taken for a placeholder.
    return QString::fromLatin1(incidentText)
        .arg(QString::number(exitCode), serverSummary.isEmpty() ? QStringLiteral("unknown") : serverSummary,
             firma + QLatin1Char('/') + database, errorText);
}

QString ProgramStop::dialogTitle(const QString &serverSummary)
{
    QString title = QStringLiteral("Program stopped (NYX5 %1)").arg(QString::fromLatin1(NYX::clientVersion));
    if (!serverSummary.isEmpty()) {
        title += QStringLiteral(" | %1").arg(serverSummary);
    }
    return title;
}

void ProgramStop::handle(const XmlElement &element)
{
    QObject *controller = m_host.currentController();
    const QString exitText = element.attribute(QStringLiteral("EXITCODE"));
    std::fprintf(stderr, "%s outputTree: PROGRAMSTOP entered, exitCode=%s p_currSH=%p\n",
                 NYX::traceTimestamp(), exitText.toUtf8().constData(), static_cast<void *>(controller));
    // toInt() gives 0 for a missing or non-numeric EXITCODE, so such a stop is handled like a
    // normal end.
    const int exitCode = exitText.toInt();
    if (exitCode == 0) {
        return;
    }

    // Opened only after the exit code test: opening truncates the file, and a normal end must not
    // wipe the lines of an earlier abort.
    QFile errorLog(errorLogPath());
    const bool logOpen = errorLog.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    if (!logOpen) {
        std::fprintf(stderr,
                     "PROGRAMSTOP: cannot write error.log in '%s' - continuing (incident and dialog are NOT "
                     "skipped)\n",
                     QDir::currentPath().toUtf8().constData());
        std::fflush(stderr);
    }
    QTextStream log(&errorLog);
    QString errorText;
    for (XmlElement line = element.firstChildElement(QStringLiteral("line")); !line.isNull();
         line = line.nextSiblingElement(QStringLiteral("line"))) {
        // Collected even when the log could not be opened, because the incident and the box need
        // the text too.
        errorText += line.text() + QLatin1Char('\n');
        if (logOpen) {
            log << line.text() << '\n';
        }
    }
    if (logOpen) {
        // The stream keeps text in its own buffer, which has to reach the file before that is
        // closed.
        log.flush();
        errorLog.close();
    }

    const QString summary = NYX::serverVersionSummary();
    const ScreenController::Identity identity = ScreenController::readIdentity(controller);
    NYX::reportIncident(QString::fromLatin1(incidentKind),
                        incidentDetail(exitCode, summary, identity.firma, identity.database, errorText));
    NYX::ControllerCall::post(controller, "MsgBox", dialogTitle(summary), errorText,
                              QStringLiteral("Warning"), QStringLiteral("Ok"), QStringLiteral("Ok"), 0);
}
