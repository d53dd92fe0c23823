/*
 * Handles the editor, help and notification frontcalls by posting window work to slots of the
 * screen controller or the main window, or by passing it to DesktopServices. A "0" after a post
 * means that the request was queued, not that anything has been shown. openEditor works
 * differently: it waits for the controller's thread to create the editor and then holds the
 * connection until the user closes it. openHelp first settles the page through helpTarget, so that
 * a missing page can still be reported to the program.
 */
#include "protocol/dispatch/editorhelpfrontcalls.h"

#include "core/serverinfo/clientfilenames.h"
#include "protocol/commands/controllercall.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcalldefaults.h"
#include "protocol/dispatch/frontcallregistry.h"
#include "protocol/seams/desktopservices.h"
#include "protocol/seams/editorclosedflag.h"
#include "protocol/seams/guithreadcall.h"
#include "protocol/seams/mainframelink.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <memory>

using NYX::ControllerCall::post;

namespace {

const QLatin1String answeredZero("0");

template<typename... Args>
void postToMainFrame(const char *slot, const Args &...args)
{
    // Without a main window the request is dropped silently; the callers still answer "0".
    if (IMainFrameLink *link = MainFrameLink::get())
        post(link->mainFrameObject(), slot, args...);
}

bool isWebAddress(const QString &target)
{
    return target.startsWith(QLatin1String("http://")) || target.startsWith(QLatin1String("https://"));
}

} // namespace

QString EditorHelpFrontcalls::helpFolder()
{
    // An NHELP that is set but empty counts as unset and gives the folder beside the application.
    const QString configured = qEnvironmentVariable("NHELP");
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/help")
                                : configured;
}

QString EditorHelpFrontcalls::helpTarget(const QString &language, const QString &helpId, const QString &path)
{
    // A given path wins over language and id. Without one, language "de" and id "42" give "<help
    // folder>/html_de/42.html".
    QString target =
        path.isEmpty() ? QStringLiteral("%1/html_%2/%3.html").arg(helpFolder(), language, helpId) : path;
    // Web addresses leave before the file tests below, which would find no such file and turn them
    // into an empty answer.
    if (isWebAddress(target))
        return target;
    if (!QFileInfo(target).isFile()) {
        // Falls back to a page that was sent to the client: for "/srv/help/42.html" only "42.html"
        // is looked up in the exchange folder. Reducing the target to its file name also keeps
        // folder parts from leading elsewhere.
        const QString name = ExchangeFolder::safeFileName(target);
        if (!name.isEmpty() && QFileInfo(ExchangeFolder::filePath(name)).isFile())
            target = ExchangeFolder::filePath(name);
    }
    return QFileInfo(target).isFile() ? target : QString();
}

void EditorHelpFrontcalls::registerFunctions(FrontcallRegistry &registry)
{
    using FrontcallDefaults::number;
    using FrontcallDefaults::text;

    registry.add(QStringLiteral("ui.nyx.openeditor"), &EditorHelpFrontcalls::openEditor);
    registry.add(QStringLiteral("ui.nyx.mdi"), [](FrontcallCall &call) {
        call.addResult(DesktopServices::mdiEnabled() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    registry.add(QStringLiteral("ui.nyx.history_add"), [](FrontcallCall &call) {
        // A fifth parameter that is no number is recorded as 0, since toInt gives 0 on failure.
        DesktopServices::addRecentRecord(call.parameter(0).trimmed(), call.parameter(1).trimmed(),
                                         call.parameter(2).trimmed(), call.parameter(3).trimmed(),
                                         call.parameter(4).trimmed().toInt(), call.parameter(5).trimmed(),
                                         call.parameter(6).trimmed());
        call.addResult(QStringLiteral("1"));
    });
    registry.add(QStringLiteral("ui.nyx.systraymessage"), [](FrontcallCall &call) {
        postToMainFrame("setSystemTrayMessage", text(call, 0, QStringLiteral("NYX")),
                        text(call, 1, QString()));
        call.addResult(answeredZero);
    });
    registry.add(QStringLiteral("ui.nyx.toast"), &EditorHelpFrontcalls::toast);
    registry.add(QStringLiteral("ui.nyx.fieldhelp"), [](FrontcallCall &call) {
        qDebug(">>> ui.nyx.fieldhelp called");
        DesktopServices::showFieldHelp(text(call, 0, QStringLiteral("Help")), text(call, 1, QString()));
        call.addResult(answeredZero);
    });
    registry.add(QStringLiteral("ui.nyx.openhelp"), &EditorHelpFrontcalls::openHelp);
    registry.add(QStringLiteral("ui.nyx.openhelpeditor"), &EditorHelpFrontcalls::openHelpEditor);
    registry.add(QStringLiteral("ui.interface.settext"),
                 [](FrontcallCall &call) { post(call.controller(), "setInterfaceText", call.parameter(0)); });
}

void EditorHelpFrontcalls::openEditor(FrontcallCall &call)
{
    const QPointer<QObject> controller(call.controller());
    const QString fileName = call.parameter(1);
    // Shared with the task rather than kept on this stack: if the wait times out, the task may
    // still run later and needs a valid place to write its flag.
    auto opened = std::make_shared<EditorClosedFlag>();
    const bool done = NYX::runOnObjectThread(
        controller.data(),
        [controller, fileName, opened] {
            // The controller may have been destroyed before the task got its turn; opened then
            // keeps its empty flag and the call answers "0".
            if (!controller)
                return;
            // Both calls are direct because the task already runs on the controller's thread. The
            // editor must be created first, so that the flag fetched next belongs to it.
            QMetaObject::invokeMethod(controller.data(), "createEditor", Qt::DirectConnection,
                                      Q_ARG(QString, fileName));
            EditorClosedFlag flag;
            QMetaObject::invokeMethod(controller.data(), "htmlEditorClosedFlag", Qt::DirectConnection,
                                      Q_RETURN_ARG(EditorClosedFlag, flag));
            *opened = flag;
        },
        editorOpenTimeoutMs);
    // After a timeout *opened is not read, because the task could be writing it at that moment.
    const EditorClosedFlag closed = done ? *opened : EditorClosedFlag();
    if (!closed) {
        qWarning("ui.nyx.openeditor: no HTML editor was opened for '%s'", qUtf8Printable(fileName));
        call.addResult(answeredZero);
        return;
    }
    // The user works in the editor: the connection waits until it is closed.
    while (!closed->isClosed()) {
        // Checked in every round, as a closed program or an ending connection might otherwise
        // leave this thread waiting for an editor nobody closes. The pause of 100 ms is also the
        // longest delay, roughly, before either change is noticed.
        if (!controller || QThread::currentThread()->isInterruptionRequested()) {
            qWarning("ui.nyx.openeditor: the program or its connection ended while the editor was open");
            call.answeredByController(); // nobody is left to answer
            return;
        }
        QThread::msleep(editorPollMs);
    }
    call.addResult(answeredZero);
}

void EditorHelpFrontcalls::toast(FrontcallCall &call)
{
    const QString message = FrontcallDefaults::text(call, 0, QString());
    // Each parameter has its own fallback, so a call with only a message shows type 3 for 4000 ms.
    const int type = FrontcallDefaults::number(call, 1, defaultToastType);
    const int durationMs = FrontcallDefaults::number(call, 2, defaultToastMs);
    // Queued before the toast, so the toast is stacked over the program's current window.
    DesktopServices::anchorToasts(call.controller());
    postToMainFrame("showToast", message, type, durationMs);
    call.addResult(answeredZero);
}

void EditorHelpFrontcalls::openHelp(FrontcallCall &call)
{
    const QString language = FrontcallDefaults::text(call, 0, QStringLiteral("de")).trimmed();
    const QString helpId = call.parameter(1).trimmed();
    const QString path = call.parameter(2).trimmed();
    // Either one is enough to name a page. "-2" reports that both are missing, as opposed to "-1"
    // for a page that was named but not found.
    if (path.isEmpty() && helpId.isEmpty()) {
        call.addResult(QStringLiteral("-2"));
        return;
    }
    const QString target = helpTarget(language, helpId, path);
    if (target.isEmpty()) {
        call.addResult(QStringLiteral("-1"));
        return;
    }
    post(call.controller(), "openHelpUrl", target, language, helpId);
    call.addResult(answeredZero);
}

void EditorHelpFrontcalls::openHelpEditor(FrontcallCall &call)
{
    qDebug(">>> ui.nyx.openhelpeditor called");
    const QString language = FrontcallDefaults::text(call, 0, QStringLiteral("de")).trimmed();
    const QString helpId = call.parameter(1).trimmed();
    const QString title = call.parameter(2).trimmed();
    const QString helpType = FrontcallDefaults::text(call, 3, QStringLiteral("module")).trimmed();
    // The id is the only required parameter; language and help type have defaults and the title
    // may be empty.
    if (helpId.isEmpty()) {
        call.addResult(QStringLiteral("-2"));
        return;
    }
    qDebug().noquote() << ">>> openHelpEditor params:" << language << helpId << title << helpType;
    post(call.controller(), "openHelpEditor", language, helpId, title, helpType);
    call.addResult(answeredZero);
}
