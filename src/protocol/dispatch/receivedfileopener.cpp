/*
 * Opens a file of the exchange folder for the program, in a way chosen by the file's suffix.
 * execute() either hands the file to executeFile(), which goes through the opener and may then
 * block the worker while an editor holds the file, or posts the request for a text editor window.
 * Both ways pass the same check of the path first. The opener and the sleep can be replaced
 * through the constructor; the defaults use the GUI thread and a sleep that watches for a stop
 * request.
 */
#include "protocol/dispatch/receivedfileopener.h"

#include "core/files/pickedfiles.h"
#include "core/platform/desktopopener.h"
#include "core/text/codeset.h"
#include "protocol/commands/controllercall.h"
#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/editorlockfiles.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcallregistry.h"
#include "protocol/seams/guithreadcall.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <memory>

using NYX::ControllerCall::post;

namespace {

// The suffixes opened and waited for; "html1", not "html".
const QStringList &waitingSuffixes()
{
    // Compared with letter case, so "report.XLSX" is not found here and is opened without waiting.
    static const QStringList suffixes = {
        QStringLiteral("ods"), QStringLiteral("odt"), QStringLiteral("xls"), QStringLiteral("xlsx"),
        QStringLiteral("xlsm"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("rtf"),
        QStringLiteral("csv"), QStringLiteral("html1")};
    return suffixes;
}

const QLatin1String kTextSuffix("txt");
const QLatin1String kEditorWrapMode("nowrap");
constexpr int kEditorColumns = 0;

QString answer(bool opened)
{
    return opened ? QStringLiteral("1") : QStringLiteral("0");
}

void showCouldNotOpen(QObject *controller, const QString &absolutePath)
{
    post(controller, "MsgBox", QStringLiteral("ERROR"), QStringLiteral("Could not open file: %1").arg(absolutePath),
         QStringLiteral("Critical"), QStringLiteral("Ok"), QStringLiteral("Ok"), 0);
}

// An existing file inside the exchange folder once links and "." or ".." are resolved, or one the user
// picked. Says why when it is not.
bool mayBeOpened(const QString &absolutePath)
{
    // Tested first so that the log tells a missing file from a refused one; the caller gets false
    // for both.
    if (!QFileInfo::exists(absolutePath)) {
        qWarning().noquote() << "executeFile: file does not exist:" << absolutePath;
        return false;
    }
    if (ExchangeFolder::contains(absolutePath) || NYX::isPickedFile(absolutePath))
        return true;
    qWarning().noquote() << "executeFile: not a file of the exchange folder, not opened:" << absolutePath;
    return false;
}

const char *endName(HeldFileWait::End end)
{
    // Knows two ends only and calls everything but Limit "stop", so call it just for Limit or
    // Stop, as executeFile() does.
    return end == HeldFileWait::End::Limit ? "limit" : "stop";
}

} // namespace

// An empty opener is replaced here, but an empty sleep stays empty: its default needs the host,
// which is known only in executeFile().
ReceivedFileOpener::ReceivedFileOpener(Opener opener, HeldFileWait::Sleep sleep)
    : m_opener(opener ? std::move(opener) : Opener(&ReceivedFileOpener::openOnGuiThread))
    , m_sleep(std::move(sleep))
{
}

void ReceivedFileOpener::registerFunctions(FrontcallRegistry &registry)
{
    // The lambda keeps this pointer, so the object must live as long as the registry can call it.
    registry.add(QStringLiteral("ui.nyx.execute"), [this](FrontcallCall &call) { execute(call); });
}

ReceivedFileOpener::Kind ReceivedFileOpener::kindOf(const QString &fileName)
{
    // suffix() is the part after the last dot: "a.ods.txt" gives "txt" and goes to the text
    // editor, as does a name without a dot.
    const QString suffix = QFileInfo(fileName).suffix();
    if (waitingSuffixes().contains(suffix))
        return Kind::OpenAndWait;
    if (suffix.isEmpty() || suffix == kTextSuffix)
        return Kind::TextEditor;
    return Kind::Open;
}

bool ReceivedFileOpener::openOnGuiThread(QObject *controller, const QString &absolutePath)
{
    // Without a controller the application object stands in, since it too lives on the GUI thread.
    QObject *context = controller ? controller : QCoreApplication::instance();
    // The answer is written on the GUI thread, possibly after the worker stopped waiting.
    auto opened = std::make_shared<std::atomic<bool>>(false);
    // The lambda holds its own share of the flag and a copy of the path, so it can still run after
    // this function has returned.
    const bool ran = NYX::runOnObjectThread(
        context, [opened, absolutePath] { opened->store(NYX::openLocalFileWithDesktop(absolutePath)); },
        openTimeoutMs);
    if (!ran)
        qWarning().noquote() << "executeFile: the desktop did not take the file within" << openTimeoutMs
                             << "ms:" << absolutePath;
    // A timeout counts as a failure even if the desktop takes the file later.
    return ran && opened->load();
}

void ReceivedFileOpener::execute(FrontcallCall &call)
{
    const QString fileName = call.parameter(0);
    qDebug("bin dran");
    switch (kindOf(fileName)) {
    case Kind::OpenAndWait:
        executeFile(call.host(), 1, fileName);
        // executeFile() has just set m_lastOpenResult on this same thread. For a file that is
        // waited for, the answer is added only after the wait.
        call.addResult(answer(m_lastOpenResult));
        return;
    case Kind::Open:
        executeFile(call.host(), 0, fileName);
        call.addResult(answer(m_lastOpenResult));
        return;
    case Kind::TextEditor:
        break;
    }
    // The text editor way does not pass through executeFile(), so it makes its own check and
    // message. It also leaves m_lastOpenResult and the host's execute status as they were.
    const QString absolutePath = QFileInfo(ExchangeFolder::filePath(fileName)).absoluteFilePath();
    QObject *controller = call.controller();
    if (!mayBeOpened(absolutePath)) {
        showCouldNotOpen(controller, absolutePath);
        call.addResult(answer(false));
        return;
    }
    const bool latin1 = !NYX::isUtf8CodeSet(call.host().serverCodeSet());
    post(controller, "createTextEditor", fileName, QString(kEditorWrapMode), kEditorColumns, latin1, true);
    // The editor window answers when it is closed.
    if (controller)
        call.answeredByController();
}

void ReceivedFileOpener::executeFile(DispatchHost &host, int waitForFinish, const QString &fileName)
{
    const QString absolutePath = QFileInfo(ExchangeFolder::filePath(fileName)).absoluteFilePath();
    qDebug().noquote() << "fileName: " + absolutePath;
    qDebug().noquote() << "waitForFinish: " + QString::number(waitForFinish);
    QObject *controller = host.currentController();
    // Taken before the opener runs, because the opening itself can last up to openTimeoutMs; the
    // lock file test compares against this moment.
    const QDateTime start = QDateTime::currentDateTime();

    // The && keeps a refused path from reaching the opener.
    m_lastOpenResult = mayBeOpened(absolutePath) && m_opener(controller, absolutePath);
    // Set before the wait and before the early returns, so the status is right on every way out.
    host.setLastExecuteStatus(m_lastOpenResult ? 1 : 0);
    if (!m_lastOpenResult) {
        showCouldNotOpen(controller, absolutePath);
        return;
    }
    if (waitForFinish != 1)
        return;

    // run() blocks until the wait is over, so the lambdas may refer to local variables. An
    // injected sleep takes precedence over the one that watches the host.
    const HeldFileWait::Result wait = HeldFileWait::run(
        [&absolutePath, &start] { return EditorLockFiles::isFileHeldByEditor(absolutePath, start); },
        [this, &host](int seconds) { return m_sleep ? m_sleep(seconds) : sleepUnlessStopped(host, seconds); });
    if (wait.end == HeldFileWait::End::Limit || wait.end == HeldFileWait::End::Stop)
        qWarning("executeFile: wait ended %s after %d s", endName(wait.end), wait.elapsedSeconds);
    qDebug().noquote() << "executeFile: editor held file:" << (wait.seenHeld ? "true" : "false") << absolutePath;
}

bool ReceivedFileOpener::sleepUnlessStopped(const DispatchHost &host, int seconds) const
{
    // One second gives 1000 / 100 = 10 slices, so a stop is noticed after about 100 ms. With 0
    // seconds the loop is skipped and only the stop request is read.
    const int slices = seconds * 1000 / sleepSliceMs;
    for (int slice = 0; slice < slices; ++slice) {
        if (host.stopRequested())
            return false;
        QThread::msleep(sleepSliceMs);
    }
    // Catches a stop request that came during the last slice.
    return !host.stopRequested();
}
