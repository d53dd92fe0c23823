/*
 * Answers frontcalls by comparing the first parameter with a chain of sub-action names and
 * returning a list of texts, which the registered function adds to the call as results. Settings
 * actions go to SettingsSync, while form cells and the company and database go through invokables
 * of the current controller. Those invokables run on the controller's thread while the calling
 * thread waits a limited time, so what both sides touch is copied or shared and not borrowed. The
 * object must outlive the registry's use of its functions.
 */
#include "protocol/dispatch/actionfrontcalls.h"

#include "core/log/diagnosticlog.h"
#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcallregistry.h"
#include "protocol/seams/desktopservices.h"
#include "protocol/seams/guithreadcall.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <cstdio>
#include <memory>

namespace {

// Fixed lengths of the answers, so that a program can read its return values by position whatever
// the form reports.
constexpr int dropCells = 6;
constexpr int ganttCells = 3;
constexpr int cellReferenceSize = 3;

// Returns exactly count texts: "a" padded to 3 gives "a" and two empty texts, and a longer list is
// cut at the end.
QStringList padded(QStringList values, int count)
{
    while (values.size() < count)
        values.append(QString());
    return values.mid(0, count);
}

} // namespace

// The host is kept by reference and must outlive this object.
ActionFrontcalls::ActionFrontcalls(DispatchHost &host, SettingsUploadState &upload)
    : m_host(host)
    , m_settings(host, upload)
{
}

void ActionFrontcalls::registerFunctions(FrontcallRegistry &registry)
{
    // The lambda captures this, and its results are added in the order run returns them.
    registry.add(QStringLiteral("ui.nyx.action"), [this](FrontcallCall &call) {
        for (const QString &value : run(call))
            call.addResult(value);
    });
    registry.add(QStringLiteral("ui.nyx.settingsonserver"),
                 [](FrontcallCall &call) { call.addResult(QStringLiteral("1")); });
}

QStringList ActionFrontcalls::run(const FrontcallCall &call)
{
    // Sub-action names are compared exactly, including case.
    const QString action = call.parameter(0);
    std::fprintf(stderr, ">>> ui.nyx.action: action='%s'\n", action.toUtf8().constData());

    if (action == QLatin1String("NETBIRD_SETUP"))
        return {vpnSetup(call.parameter(1), call.parameter(2))};
    if (action == QLatin1String("VERSION"))
        return {QLatin1String(clientVersion)};
    // Without a form the fallback is an empty list, which padding turns into six empty texts.
    if (action == QLatin1String("DRAGDROP"))
        return padded(formCells("lastTableDrop", {}), dropCells);
    if (action == QLatin1String("DRAGZEIT"))
        return padded(formCells("lastGanttDrop", {}), ganttCells);
    if (action == QLatin1String("ZELLE")) {
        const QStringList noCell{QString(), QStringLiteral("0"), QString()};
        const QStringList cell = formCells("currentCellReference", noCell);
        // Not padded like the drops: a reply that does not have exactly three values is replaced
        // as a whole by the fixed triple of empty text, "0" and empty text.
        return cell.size() == cellReferenceSize ? cell : noCell;
    }
    if (action == QLatin1String("GETSETTINGS_START"))
        return m_settings.uploadStart(action);
    if (action == QLatin1String("GETSETTINGS_FILE"))
        return m_settings.uploadFile(action);
    if (action == QLatin1String("GETSETTINGS_NEXT"))
        return m_settings.uploadNext();
    // The hash and the two whole-file actions are static calls, so they do not touch the transfer
    // state held in m_settings.
    if (action == QLatin1String("GETSETTINGS_HASH"))
        return SettingsSync::hash();
    if (action == QLatin1String("SETSETTINGS_START"))
        return m_settings.downloadStart();
    if (action == QLatin1String("SETSETTINGS_CHUNK"))
        return m_settings.downloadChunk(call.parameter(1));
    if (action == QLatin1String("SETSETTINGS_END"))
        return m_settings.downloadEnd(action);
    if (action == QLatin1String("SETSETTINGS_FILE"))
        return m_settings.downloadFile(action, call.parameter(1));
    if (action == QLatin1String("GETSETTINGS"))
        return SettingsSync::readWhole();
    if (action == QLatin1String("SETSETTINGS"))
        return SettingsSync::writeWhole(call.parameter(1));
    if (action == QLatin1String("SETCONTEXT"))
        return setContext(call.parameter(1), call.parameter(2));
    // An unknown name is reported through ordinary return values, code "1" and a text, so the
    // program still gets an answer.
    return {QStringLiteral("1"), QStringLiteral("Unknown action")};
}

QString ActionFrontcalls::vpnSetup(const QString &managementUrl, const QString &setupKey)
{
    // Only the server the user logged in to may enrol this computer in its VPN, never a program that
    // reached the local listener on its own.
    if (!m_host.startedByLogin()) {
        std::fprintf(stderr, ">>> NETBIRD_SETUP: the session was not started by the login -> error\n");
        return QStringLiteral("error");
    }
    return DesktopServices::ensureVpnAgent(managementUrl, setupKey);
}

QStringList ActionFrontcalls::setContext(const QString &firma, const QString &database)
{
    std::fprintf(stderr, ">>> SETCONTEXT: firma='%s' database='%s'\n", firma.toUtf8().constData(),
                 database.toUtf8().constData());
    // All three texts go into one arg call, which fills the places in a single pass; a name
    // containing "%2" is therefore not expanded.
    NYX::writeDiagnosticLog(QStringLiteral("startup.log"),
                            QStringLiteral("STARTUP SETCONTEXT firma=%1 database=%2 pid=%3")
                                .arg(firma, database, QString::number(m_host.currentProcessId())));
    const QPointer<QObject> controller(m_host.currentController());
    // The texts and the guarded pointer are captured by value, because the call may run after the
    // wait has ended and this function has returned.
    const bool done = NYX::runOnObjectThread(
        controller.data(),
        [controller, firma, database] {
            // The controller can be destroyed before the call runs, so the guard is tested here,
            // on the thread where it is used.
            if (controller)
                QMetaObject::invokeMethod(controller.data(), "setFirmaAndDatabase", Qt::DirectConnection,
                                          Q_ARG(QString, firma), Q_ARG(QString, database));
        },
        guiCallTimeoutMs);
    if (!done)
        qWarning("SETCONTEXT: the screen controller did not take the company and database within %d ms",
                 guiCallTimeoutMs);
    NYX::writeDiagnosticLog(
        QStringLiteral("startup.log"),
        QStringLiteral("STARTUP context ready for deferred settings sync firma=%1 database=%2")
            .arg(firma, database));
    return {QStringLiteral("0"), QStringLiteral("OK")};
}

// Returns the invokable's list as it came. Fixing the length is left to run, because each
// sub-action has its own rule.
QStringList ActionFrontcalls::formCells(const char *invokable, const QStringList &noForm)
{
    const QPointer<QObject> controller(m_host.currentController());
    // Shared with the call on the GUI thread, which may still run after the wait has given up.
    auto answer = std::make_shared<QStringList>(noForm);
    // An own copy of the name, so that a late call does not depend on the caller's pointer.
    const QByteArray name(invokable);
    const bool done = NYX::runOnObjectThread(
        controller.data(),
        [controller, answer, name] {
            // The reply goes into a local list first, so a failed invocation leaves the noForm
            // values in the shared answer.
            QStringList cells;
            if (controller &&
                QMetaObject::invokeMethod(controller.data(), name.constData(), Qt::DirectConnection,
                                          Q_RETURN_ARG(QStringList, cells)))
                *answer = cells;
        },
        guiCallTimeoutMs);
    if (!done) {
        if (controller)
            qWarning("ui.nyx.action: %s did not answer within %d ms", invokable, guiCallTimeoutMs);
        // After a timeout the shared list must not be read, as the late call may be writing it at
        // this moment; the caller's own fallback is returned instead.
        return noForm;
    }
    return *answer;
}
