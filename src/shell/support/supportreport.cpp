/*
 * Builds a plain text report from version and system data plus the output of qtdiag, then writes
 * it twice: first to a private temporary file, then to the place the user picks. The temporary
 * copy is removed only after the second write succeeded, so it remains when the user cancels or
 * that write fails. Collecting waits for the external program, so the calling thread is blocked
 * until it ends or its time runs out.
 */
#include "shell/support/supportreport.h"

#include "core/files/atomicwrite.h"
#include "core/platform/appdatapaths.h"
#include "widgets/dialogs/filedialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

namespace {

const QString diagnosticsName = QStringLiteral("qtdiag");
// The release the report names; the support staff read it to tell the client generation.
const QString reportedVersion = QStringLiteral("5.0");

QString tr(const char *text)
{
    return QCoreApplication::translate("SupportReport", text);
}

// exitCode stays 0 also when the program was not found, did not start, ran out of time or crashed;
// the report then has no exit line.
struct Diagnostics
{
    QByteArray output;
    int exitCode = 0;
};

Diagnostics runDiagnostics()
{
    Diagnostics result;
    const QString program = SupportReport::diagnosticsProgram();
    if (program.isEmpty())
        return result;
    QProcess process;
    // Keeps the program's error output out of the report, which reads standard output alone.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, {}, QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return result;
    if (!process.waitForFinished(SupportReport::diagnosticsTimeoutMs)) {
        process.kill();
        // The killed process is waited for before the object goes; what it had printed until then
        // is still kept.
        process.waitForFinished();
        result.output = process.readAllStandardOutput();
        return result;
    }
    result.output = process.readAllStandardOutput();
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

} // namespace

QString SupportReport::diagnosticsProgram()
{
    const QString inPath = QStandardPaths::findExecutable(diagnosticsName);
    if (!inPath.isEmpty())
        return inPath;
    // The folder of Qt's own programs is often not in the search path, so it is the second try.
    return QStandardPaths::findExecutable(diagnosticsName, {QLibraryInfo::path(QLibraryInfo::BinariesPath)});
}

QString SupportReport::collect()
{
    const Diagnostics diagnostics = runDiagnostics();
    QString report;
    report += QStringLiteral("=== NYX Support Information ===\n");
    report += QStringLiteral("NYX Version: ") + reportedVersion + QLatin1Char('\n');
    report += QStringLiteral("Qt Version: ") + QString::fromLatin1(qVersion()) + QLatin1Char('\n');
    report += QStringLiteral("OS: ") + QSysInfo::prettyProductName() + QLatin1Char('\n');
    report += QStringLiteral("Architecture: ") + QSysInfo::currentCpuArchitecture() + QStringLiteral("\n\n");
    report += QStringLiteral("=== Qt Diagnostics ===\n");
    report += QString::fromUtf8(diagnostics.output);
    if (diagnostics.exitCode != 0)
        report += QStringLiteral("\n(qtdiag exited with code %1)\n").arg(diagnostics.exitCode);
    return report;
}

QString SupportReport::temporaryReportPath()
{
    return NYX::Platform::ensurePrivateTempDir() + QLatin1Char('/') + QLatin1String(reportFileName);
}

void SupportReport::collectAndSave(QWidget *parent)
{
    const QString title = tr("Save Support Information");
    const QByteArray report = collect().toUtf8();
    const QString temporary = temporaryReportPath();
    QString error;
    // A failure here is shown but does not end the operation: the user can still save the report
    // elsewhere.
    if (!NYX::writeFileAtomically(temporary, report, &error))
        QMessageBox::warning(parent, title,
                             tr("The support information could not be written:\n%1").arg(error));

    const QString target = NYX::chooseSaveFileName(parent, title, QString::fromLatin1(purposeKey),
                                                   QString::fromLatin1(suggestedFileName), QString());
    if (target.isEmpty())
        return;
    if (!NYX::writeFileAtomically(target, report, &error)) {
        QMessageBox::warning(parent, title, tr("The support information could not be saved:\n%1").arg(error));
        return;
    }
    // When the user picked the temporary file itself, removing it would delete the saved report;
    // canonical paths also catch this through a symbolic link.
    if (QFileInfo(target).canonicalFilePath() != QFileInfo(temporary).canonicalFilePath())
        QFile::remove(temporary);
}
