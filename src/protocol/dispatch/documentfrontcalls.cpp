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
        QMutexLocker locker(&NYX::settingsIniMutex());
        return NYX::fileMd5Hex(NYX::settingsIniPath());
    }
    // Only what lies in the exchange folder is hashed for the program: other paths (absolute ones, "..")
    // answer like a missing file.
    const QString path = ExchangeFolder::filePath(name);
    if (name.isEmpty() || !QFileInfo::exists(path) || !ExchangeFolder::contains(path))
        return QStringLiteral("0");
    return NYX::fileMd5Hex(path);
}

int DocumentFrontcalls::officeProgram(const QString &key)
{
    const int stored = NYX::readLocalSetting(QString(), key).toInt();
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
    return stored == absent ? QStringLiteral("1") : stored;
}

void DocumentFrontcalls::registerFunctions(FrontcallRegistry &registry)
{
    registry.add(QStringLiteral("ui.nyx.setclipboard"),
                 [](FrontcallCall &call) { post(call.controller(), "setClipboard", call.parameter(0)); });
    registry.add(QStringLiteral("ui.nyx.ignoreofficeversion"), [](FrontcallCall &call) {
        const QString kind = call.parameter(0);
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
        call.answeredByController();
    });
    registry.add(QStringLiteral("ui.nyx.filebrowser"), [](FrontcallCall &call) {
        post(call.controller(), "getFileBrowser", call.parameter(0), call.parameter(1));
        call.answeredByController();
    });
}
