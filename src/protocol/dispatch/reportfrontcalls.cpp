/*
 * Checks the parameters of the report frontcalls, passes the job to the report engine and turns
 * the outcome into answer strings. The static functions return the complete list of answers, and
 * the registered lambdas only copy it into the call. Both fetch the engine from ReportEngineLink
 * for each job and treat a missing engine as a failed one.
 */
#include "protocol/dispatch/reportfrontcalls.h"

#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcallregistry.h"
#include "protocol/seams/reportenginelink.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Also the second value of each two-part answer and the lone answer for a missing template, so a
// change here alters those answers too.
const QString written = QStringLiteral("0");
const QString failed = QStringLiteral("-1");
const QString wrongKind = QStringLiteral("500");

// Everything after the first "." of a file name.
QString completeSuffix(const QString &fileName)
{
    // Counts from the first dot, unlike QFileInfo::suffix(): "a.b.ods" gives "b.ods", which
    // repgen() refuses as the wrong kind.
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

void logFailure(const char *function, const QString &text)
{
    std::fprintf(stderr, ">>> %s: %s\n", function, text.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

QStringList ReportFrontcalls::repgen(const QString &templatePath, const QString &dataPath,
                                     const QString &outputPath)
{
    // Reduced to a safe name once, so that the suffix test, the existence test and the engine all
    // work with the same file.
    const QString templateName = ExchangeFolder::safeFileName(templatePath);
    const QString suffix = completeSuffix(templateName);
    if (suffix != QLatin1String("ods") && suffix != QLatin1String("odt"))
        return {wrongKind, written};
    // Comes after the suffix test, so a missing "x.pdf" answers "500","0" and a missing "x.ods"
    // answers "0" alone.
    if (!QFileInfo(ExchangeFolder::filePath(templateName)).isFile())
        return {written};

    IReportEngine *engine = ReportEngineLink::get();
    if (!engine) {
        logFailure("ui.nyx.repgen", QStringLiteral("no report engine - '%1' not filled").arg(templateName));
        return {failed, written};
    }
    const QString outputName = ExchangeFolder::safeFileName(outputPath);
    // The engine receives the folder separately and the three files as names reduced by
    // safeFileName().
    if (!engine->generate(ExchangeFolder::path(), templateName, ExchangeFolder::safeFileName(dataPath),
                          outputName)) {
        logFailure(
            "ui.nyx.repgen",
            QStringLiteral("'%1' with '%2' gave no document '%3'").arg(templateName, dataPath, outputName));
        return {failed, written};
    }
    return {written, written};
}

QStringList ReportFrontcalls::checkOdfFile(const QString &documentPath, const QString &infoPath)
{
    const QString fileName = ExchangeFolder::safeFileName(documentPath);
    // Puts the name together again from the parts around its first dot: "a.b.odt" gives "a" and
    // "b.odt", hence "a.b.odt". An empty name would become ".", which is why fileName itself is
    // tested below.
    const QString documentName =
        fileName.section(QLatin1Char('.'), 0, 0) + QLatin1Char('.') + completeSuffix(fileName);
    QFile document(ExchangeFolder::filePath(documentName));
    if (fileName.isEmpty() || !document.open(QIODevice::ReadOnly)) {
        qDebug() << "Datei nicht geoffnet";
        return {QStringLiteral("0")};
    }
    IReportEngine *engine = ReportEngineLink::get();
    // Without an engine the && stops early and the answer is "0", the same as for a failed check.
    const bool checked = engine && engine->checkTemplate(ExchangeFolder::path(), documentName, infoPath);
    return {checked ? QStringLiteral("1") : QStringLiteral("0")};
}

void ReportFrontcalls::registerFunctions(FrontcallRegistry &registry)
{
    registry.add(QStringLiteral("ui.nyx.repgen"), [](FrontcallCall &call) {
        // Each string becomes a result of its own, so the program receives one or two values
        // depending on the outcome.
        for (const QString &value : repgen(call.parameter(0), call.parameter(1), call.parameter(2)))
            call.addResult(value);
    });
    registry.add(QStringLiteral("ui.nyx.checkodffile"), [](FrontcallCall &call) {
        for (const QString &value : checkOdfFile(call.parameter(0), call.parameter(1)))
            call.addResult(value);
    });
}
