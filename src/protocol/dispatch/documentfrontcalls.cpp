/*
 * Answers questions about files and office settings directly, and hands clipboard and dialog work
 * to the screen controller by posting to its slots. Where the user has to choose something, the
 * controller also sends the reply, so the handler adds no result. Settings are read as text in
 * which "-1" stands for a missing entry; officeProgram then stores its default, whereas
 * templateChoice only answers one.
 */
#include "protocol/dispatch/documentfrontcalls.h"

#include "core/files/filemd5.h"
#include "core/serverinfo/clientfilenames.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsdir.h"
#include "core/settings/settingsini.h"
#include "protocol/commands/controllercall.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcallregistry.h"
#include "protocol/dispatch/sendablefile.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <cstdio>

using NYX::ControllerCall::post;

namespace {

const QLatin1String absent("-1");
const QLatin1String settingsFileName("settings.ini");

} // namespace

QString DocumentFrontcalls::md5Answer(const QString &name)
{
    if (name == settingsFileName) {
        // The locker lives until the digest has been computed, so code that takes the same mutex
        // cannot change the settings file halfway through the read.
        QMutexLocker locker(&NYX::settingsIniMutex());
        return NYX::fileMd5Hex(NYX::settingsIniPath());
    }
    // The files REQUESTFILE would send: those of the exchange folder and those the user picked; any
    // other name answers like a missing file.
    const QStringList candidates = SendableFile::candidates(name, "md5hashfile");
    // Only the first candidate counts: if it cannot be read, its failure is the answer and the
    // others are not tried.
    if (!candidates.isEmpty())
        return NYX::fileMd5Hex(candidates.first());
    // Found in the exchange folder but no file (a folder): it cannot be read.
    const QString entry = ExchangeFolder::filePath(name);
    // An empty name would make entry the exchange folder itself, and a name such as "../x" could
    // lead out of it; the first and last conditions rule these out.
    if (!name.isEmpty() && QFileInfo::exists(entry) && ExchangeFolder::contains(entry))
        return NYX::fileMd5Hex(entry);
    return QStringLiteral("0");
}

int DocumentFrontcalls::officeProgram(const QString &key)
{
    const int stored = NYX::readLocalSetting(QString(), key).toInt();
    // A missing entry gives -1 and text that is no number gives 0, so both fall through and are
    // overwritten with 1; a stored "2" is answered as 2.
    if (stored >= 1)
        return stored;
    constexpr int defaultProgram = 1;
    NYX::writeLocalSetting(QString(), key, QString::number(defaultProgram));
    std::fprintf(stderr, ">>> Office: No %s stored, defaulting to %d\n", key.toLatin1().constData(),
                 defaultProgram);
    return defaultProgram;
}

QString DocumentFrontcalls::templateChoice(const QString &kind)
{
    QString key;
    if (kind == QLatin1String("ods"))
        key = QStringLiteral("rpgTemplates");
    else if (kind == QLatin1String("odt"))
        key = QStringLiteral("dgTemplates");
    else
        return QString();
    const QString stored = NYX::readLocalSetting(QString(), key);
    // Nothing is written here, so the setting stays missing and the next call answers "1" again.
    return stored == absent ? QStringLiteral("1") : stored;
}

void DocumentFrontcalls::registerFunctions(FrontcallRegistry &registry)
{
    registry.add(QStringLiteral("ui.nyx.setclipboard"),
                 [](FrontcallCall &call) { post(call.controller(), "setClipboard", call.parameter(0)); });
    registry.add(QStringLiteral("ui.nyx.ignoreofficeversion"), [](FrontcallCall &call) {
        const QString kind = call.parameter(0);
        // The kind is tested before the call because templateChoice returns an empty string for
        // other kinds, and adding that would turn "no value" into one empty value.
        if (kind == QLatin1String("ods") || kind == QLatin1String("odt"))
            call.addResult(templateChoice(kind));
    });
    registry.add(QStringLiteral("ui.nyx.odftopdf"), [](FrontcallCall &call) {
        call.addResult(QStringLiteral("0"));
        call.addResult(QString());
    });
    registry.add(QStringLiteral("ui.nyx.md5hashfile"),
                 [](FrontcallCall &call) { call.addResult(md5Answer(call.parameter(0))); });
    registry.add(QStringLiteral("ui.nyx.getbasename"),
                 [](FrontcallCall &call) { call.addResult(NYX::lookupClientFileName(call.parameter(0))); });
    registry.add(QStringLiteral("ui.nyx.getstdtableprog"), [](FrontcallCall &call) {
        call.addResult(QString::number(officeProgram(QStringLiteral("stdTableProg"))));
    });
    registry.add(QStringLiteral("ui.nyx.getstdocumentprog"), [](FrontcallCall &call) {
        call.addResult(QString::number(officeProgram(QStringLiteral("stdDocumentProg"))));
    });
    registry.add(QStringLiteral("ui.nyx.getopenwithprogram"), [](FrontcallCall &call) {
        post(call.controller(), "getOpenWithProgram", call.parameter(0));
        // The file type's program is known only once the posted slot has run, so the reply is left
        // to the controller.
        call.answeredByController();
    });
    registry.add(QStringLiteral("ui.nyx.filebrowser"), [](FrontcallCall &call) {
        post(call.controller(), "getFileBrowser", call.parameter(0), call.parameter(1));
        call.answeredByController();
    });
}
