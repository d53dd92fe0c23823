/*
 * Sends frontcalls by name through a dispatcher host and checks what comes out at both ends: the
 * desktop calls made, in order, and the values replied. One recording object stands in for the
 * screen controller, the main window and the desktop services, so calls to different receivers
 * land in one comparable list. It is hooked in once for the whole suite, while the host is rebuilt
 * and the list emptied before each test or data row. Table rows cover calls that finish at once.
 * Separate tests cover the editor call, which has to wait while its shared closed flag is unset,
 * and the calls that depend on files, stored settings or registered names.
 */
#include "core/files/pickedfiles.h"
#include "core/serverinfo/clientfilenames.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsdir.h"
#include "protocol/dispatch/editorhelpfrontcalls.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcallregistry.h"
#include "protocol/seams/desktopservices.h"
#include "protocol/seams/editorclosedflag.h"
#include "protocol/seams/mainframelink.h"
#include "recordingcontroller.h"

#include "dispatchtesthost.h"
#include "dispatchtests.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

using DispatchTest::internalFrontcall;
using DispatchTest::readFile;
using DispatchTest::replyValues;
using DispatchTest::writeFile;

namespace {

// The desktop as the editor, help, notification, document, menu and progress frontcalls see it: the
// program's screen controller, the main window and the desktop services, all logging into one list in
// the order the calls arrive ("slot(arg, ...)", texts in double quotes).
class RecordingDesktop : public QObject, public IMainFrameLink
{
    Q_OBJECT

public:
    // Compared as a whole list, so an extra, missing or reordered call fails a row just as a wrong
    // argument does.
    QStringList calls;
    // What htmlEditorClosedFlag answers after createEditor (null: no editor could be opened).
    EditorClosedFlag editorToOpen;

    // The comma fold formats the arguments from left to right, so the text keeps their order. For
    // example, record("updateStatusProgress", 40, text) with the text halb gives
    // updateStatusProgress(40, "halb"), and a call without arguments gives hideStatusProgress().
    template<typename... Args>
    void record(const char *slot, const Args &...args)
    {
        QStringList parts;
        (parts.append(RecordingController::format(args)), ...);
        calls.append(QString::fromLatin1(slot) + u'(' + parts.join(QStringLiteral(", ")) + u')');
    }

    // The lambdas capture this object's address, so it has to stay alive until removeServices()
    // has replaced them.
    void installServices()
    {
        // The fixed true is what the "mdi" row expects back as "1".
        DesktopServices::setMdiEnabled([] { return true; });
        // Logs whether the controller handed over is this very object. The rows expect
        // anchorToasts(true), so a null or foreign controller would show up as false.
        DesktopServices::setAnchorToasts(
            [this](QObject *controller) { record("anchorToasts", controller == this); });
        DesktopServices::setShowFieldHelp(
            [this](const QString &title, const QString &text) { record("showFieldHelp", title, text); });
        DesktopServices::setAddRecentRecord([this](const QString &firma, const QString &userId,
                                                   const QString &program, const QString &tableName,
                                                   int seriell, const QString &id, const QString &text) {
            // Called on the protocol worker: the list is only read once the worker is done.
            record("addRecentRecord", firma, userId, program, tableName, seriell, id, text);
        });
    }
    // Empty functions take the place of the lambdas, so none of them keeps a pointer to a desktop
    // that is about to be destroyed.
    static void removeServices()
    {
        DesktopServices::setMdiEnabled({});
        DesktopServices::setAnchorToasts({});
        DesktopServices::setShowFieldHelp({});
        DesktopServices::setAddRecentRecord({});
    }

    // IMainFrameLink
    void requestScreenHandler(int, int) override {}
    // Returns the same object that init() sets as controller. Main window calls and controller
    // calls therefore share one list, and their order relative to each other can be checked.
    QObject *mainFrameObject() override { return this; }
    QString userName() const override { return QString(); }

    // Invokable by name through the meta-object, like the slots below. It returns the shared flag
    // itself, so a later markClosed() on editorToOpen is seen by whoever holds the result.
    Q_INVOKABLE EditorClosedFlag htmlEditorClosedFlag() const { return m_editor; }

public slots:
    // Deliberately left out of the list: a call to it has no effect on the expected calls of a
    // row.
    void stopProtocolTimer() {}
    // The main window
    void showToast(const QString &message, int type, int durationMs)
    {
        record("showToast", message, type, durationMs);
    }
    void setSystemTrayMessage(const QString &title, const QString &text)
    {
        record("setSystemTrayMessage", title, text);
    }
    // The screen controller
    void createEditor(const QString &fileName)
    {
        record("createEditor", fileName);
        // Copied on each call, even when null, so an editor left over from an earlier test cannot
        // be taken for the one just requested.
        m_editor = editorToOpen;
    }
    void openHelpUrl(const QString &path, const QString &lang, const QString &helpId)
    {
        record("openHelpUrl", path, lang, helpId);
    }
    void openHelpEditor(const QString &lang, const QString &helpId, const QString &title,
                        const QString &helpType)
    {
        record("openHelpEditor", lang, helpId, title, helpType);
    }
    void setInterfaceText(const QString &text) { record("setInterfaceText", text); }
    void setClipboard(const QString &text) { record("setClipboard", text); }
    void getOpenWithProgram(const QString &extension) { record("getOpenWithProgram", extension); }
    void getFileBrowser(const QString &mode, const QString &fileName)
    {
        record("getFileBrowser", mode, fileName);
    }
    void showOption(const QString &name) { record("showOption", name); }
    void hideOption(const QString &name) { record("hideOption", name); }
    void showStatusProgress(const QString &text) { record("showStatusProgress", text); }
    void updateStatusProgress(int percent, const QString &text)
    {
        record("updateStatusProgress", percent, text);
    }
    void hideStatusProgress() { record("hideStatusProgress"); }
    // Logs the argument and sends nothing back. The same holds for getOpenWithProgram and
    // getFileBrowser, which is why their rows expect no reply even with EXPECT 1.
    void createProgressWindow(int answer) { record("createProgressWindow", answer); }
    void setProgressVisible(int number, bool visible) { record("setProgressVisible", number, visible); }
    void setProgressTitle(int number, const QString &title) { record("setProgressTitle", number, title); }
    void setProgressText(int number, const QString &text, int value)
    {
        record("setProgressText", number, text, value);
    }
    void closeProgressWindow(int number) { record("closeProgressWindow", number); }

private:
    EditorClosedFlag m_editor;
};

// Marks "no reply was sent". An empty list cannot serve for that, because it stands for a reply
// that was sent without values.
const QString noReply = QStringLiteral("<none>");

// Gives lower-case hex digits. The comparison in hashes() is case-sensitive, so the frontcall has
// to answer in the same form.
QString md5Of(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
}

} // namespace

// Every frontcall of the editor, help and notification, document, ring-menu and progress families: the
// queued calls it makes, in order, and the reply the dispatcher sends (values, an empty SVS, or none).
class TestDesktopFrontcalls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before all tests, cleanupTestCase once after them, and init
    // before each test and each data row. A slot ending in _data runs once, before the rows of the
    // test it is named after.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void callsAndReplies_data();
    void callsAndReplies();
    void openEditorWaitsUntilTheEditorIsClosed();
    void openEditorEndsWithoutReplyWhenTheProgramGoes();
    void openEditorEndsWithoutReplyWhenTheConnectionStops();
    void hashes_data();
    void hashes();
    void officeSettings_data();
    void officeSettings();
    void clientFileNames();

private:
    // Dispatches one frontcall and condenses the outcome into a list: the reply's values, or a
    // marker text if there was no reply or more than one.
    QStringList reply(const QString &name, int expect, const QStringList &parameters);

    // Declared before m_host and so destroyed after it, which keeps the controller pointer given
    // to the host valid for as long as the host exists.
    RecordingDesktop m_desktop;
    std::unique_ptr<DispatchTestHost> m_host;
    QString m_helpFolder;
};

// Hooks in the desktop and lays out the help pages before any dispatch. The help folder gets an
// English page only, so the "help page missing" row can ask for the same id in "fr" and get "-1".
void TestDesktopFrontcalls::initTestCase()
{
    MainFrameLink::set(&m_desktop);
    m_desktop.installServices();
    m_helpFolder = QDir::homePath() + QStringLiteral("/help");
    QDir().mkpath(m_helpFolder + QStringLiteral("/html_en"));
    writeFile(m_helpFolder + QStringLiteral("/html_en/m_kunde.html"), "<p>Kunde</p>");
    // Set before the first help frontcall, so the rows can expect a path inside this folder. The
    // variable belongs to the whole process, hence the unset in cleanupTestCase().
    qputenv("NHELP", m_helpFolder.toUtf8());
    // The help page that a row asks for as /nowhere/help_page.html and expects to be found here by
    // its file name.
    writeFile(ExchangeFolder::filePath(QStringLiteral("help_page.html")), "<p>sent</p>");
}

// Takes back the process-wide hooks while m_desktop still exists, as it is destroyed together with
// the suite afterwards.
void TestDesktopFrontcalls::cleanupTestCase()
{
    RecordingDesktop::removeServices();
    MainFrameLink::set(nullptr);
    qunsetenv("NHELP");
}

void TestDesktopFrontcalls::init()
{
    // A new host for each row, so replies collected by one row cannot be counted in the next.
    m_host = std::make_unique<DispatchTestHost>();
    m_host->setController(&m_desktop);
    m_desktop.calls.clear();
    // Null is the starting state: a test that wants an editor to open has to set its own flag, and
    // the "editor that cannot open" row relies on not having one.
    m_desktop.editorToOpen.reset();
}

// Counts replies before and after the dispatch, so it also works when called twice in one test.
// From 1 reply before, still 1 gives the no-reply marker, 2 gives the values of the last one, and
// 3 gives the "more than one" text.
QStringList TestDesktopFrontcalls::reply(const QString &name, int expect, const QStringList &parameters)
{
    const qsizetype before = m_host->replies().size();
    m_host->dispatch(internalFrontcall(name, expect, parameters));
    if (m_host->replies().size() == before)
        return {noReply};
    if (m_host->replies().size() > before + 1)
        return {QStringLiteral("<more than one reply>")};
    return replyValues(m_host->replies().last());
}

// Each row gives the frontcall name, its parameters, the EXPECT value, the desktop calls wanted
// and the reply wanted. Rows with EXPECT 0 want the desktop calls but no reply.
void TestDesktopFrontcalls::callsAndReplies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<int>("expect");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("reply");

    const QStringList none{noReply};
    // Used in three roles: no parameters, no desktop calls, and a reply without values.
    const QStringList empty;
    const QStringList zero{"0"};
    // Has to name the same file that initTestCase() writes, since the row compares the full path.
    const QString helpPage = QDir::homePath() + QStringLiteral("/help/html_en/m_kunde.html");
    const QString sentPage = ExchangeFolder::filePath(QStringLiteral("help_page.html"));

    // Editor, help and notifications
    QTest::newRow("mdi") << "ui.nyx.mdi" << empty << 1 << empty << QStringList{"1"};
    // Blanks around the values are trimmed, so " 01 " arrives as "01". The three parameters left
    // out arrive as 0 and two empty texts.
    QTest::newRow("history with four parameters")
        << "ui.nyx.history_add" << QStringList{" 01 ", "u7", "kunden ", "kunde"} << 1
        << QStringList{R"(addRecentRecord("01", "u7", "kunden", "kunde", 0, "", ""))"} << QStringList{"1"};
    // The serial number is trimmed before it is converted: " 42 " arrives as the number 42.
    QTest::newRow("history with all")
        << "ui.nyx.history_add" << QStringList{"01", "u7", "kunden", "kunde", " 42 ", "K-42", " Müller "} << 1
        << QStringList{R"(addRecentRecord("01", "u7", "kunden", "kunde", 42, "K-42", "Müller"))"}
        << QStringList{"1"};
    QTest::newRow("tray message defaults")
        << "ui.nyx.systraymessage" << empty << 1 << QStringList{R"(setSystemTrayMessage("NYX", ""))"} << zero;
    // Together with the row before, this separates a missing title, which becomes "NYX", from one
    // given as empty, which stays empty.
    QTest::newRow("tray message empty title") << "ui.nyx.systraymessage" << QStringList{""} << 1
                                              << QStringList{R"(setSystemTrayMessage("", ""))"} << zero;
    // The order matters here: the toasts are anchored before the message is shown. Without further
    // parameters the type is 3 and the duration 4000 ms.
    QTest::newRow("toast defaults") << "ui.nyx.toast" << QStringList{"Gespeichert"} << 1
                                    << QStringList{"anchorToasts(true)",
                                                   R"(showToast("Gespeichert", 3, 4000))"}
                                    << zero;
    QTest::newRow("error toast for 8 s")
        << "ui.nyx.toast" << QStringList{"Fehler", "1", "8000"} << 0
        << QStringList{"anchorToasts(true)", R"(showToast("Fehler", 1, 8000))"} << none;
    QTest::newRow("field help defaults")
        << "ui.nyx.fieldhelp" << empty << 1 << QStringList{R"(showFieldHelp("Help", ""))"} << zero;
    // The help answers differ by cause: "-2" when nothing was named to open, "-1" when the page
    // was not found, "0" when it was handed to the desktop.
    QTest::newRow("help without anything") << "ui.nyx.openhelp" << empty << 1 << empty << QStringList{"-2"};
    QTest::newRow("help page of the help folder")
        << "ui.nyx.openhelp" << QStringList{" en ", "m_kunde "} << 1
        << QStringList{QStringLiteral("openHelpUrl(\"%1\", \"en\", \"m_kunde\")").arg(helpPage)} << zero;
    QTest::newRow("help page missing")
        << "ui.nyx.openhelp" << QStringList{"fr", "m_kunde"} << 1 << empty << QStringList{"-1"};
    QTest::newRow("help address") << "ui.nyx.openhelp" << QStringList{"", "", " https://help.example/x "} << 1
                                  << QStringList{R"(openHelpUrl("https://help.example/x", "", ""))"} << zero;
    QTest::newRow("capital HTTP is a file name")
        << "ui.nyx.openhelp" << QStringList{"de", "", "HTTP://help/missing.html"} << 1 << empty
        << QStringList{"-1"};
    QTest::newRow("help page found in the exchange folder")
        << "ui.nyx.openhelp" << QStringList{"de", "id", "/nowhere/help_page.html"} << 1
        << QStringList{QStringLiteral("openHelpUrl(\"%1\", \"de\", \"id\")").arg(sentPage)} << zero;
    QTest::newRow("help editor without id")
        << "ui.nyx.openhelpeditor" << QStringList{"en"} << 1 << empty << QStringList{"-2"};
    QTest::newRow("help editor defaults")
        << "ui.nyx.openhelpeditor" << QStringList{"en", "m_kunde"} << 1
        << QStringList{R"(openHelpEditor("en", "m_kunde", "", "module"))"} << zero;
    QTest::newRow("interface text") << "ui.interface.settext" << QStringList{"Auftrag 4711"} << 1
                                    << QStringList{R"(setInterfaceText("Auftrag 4711"))"} << empty;
    // init() leaves editorToOpen null, so the call has no editor to wait for and answers "0" at
    // once. The first parameter does not reach the desktop.
    QTest::newRow("editor that cannot open") << "ui.nyx.openeditor" << QStringList{"x", "seite.html"} << 1
                                             << QStringList{R"(createEditor("seite.html"))"} << zero;

    // Documents and files
    QTest::newRow("clipboard") << "ui.nyx.setclipboard" << QStringList{"a & b"} << 1
                               << QStringList{R"(setClipboard("a & b"))"} << empty;
    // This kind gets a reply without values, unlike "ods" and "odt", which officeSettings()
    // expects to be answered with a number.
    QTest::newRow("template kind pdf")
        << "ui.nyx.ignoreofficeversion" << QStringList{"pdf"} << 1 << empty << empty;
    QTest::newRow("odf to pdf") << "ui.nyx.odftopdf" << QStringList{"a.odt", "a.pdf"} << 1 << empty
                                << QStringList{"0", ""};
    QTest::newRow("open-with program") << "ui.nyx.getopenwithprogram" << QStringList{"ods"} << 1
                                       << QStringList{R"(getOpenWithProgram("ods"))"} << none;
    QTest::newRow("file browser") << "ui.nyx.filebrowser" << QStringList{"savefile", "liste.ods"} << 1
                                  << QStringList{R"(getFileBrowser("savefile", "liste.ods"))"} << none;

    // Ring menu
    QTest::newRow("show and hide options")
        << "ui.menu.showhide" << QStringList{"Save", "Y", "Delete", "N", "Print"} << 1
        << QStringList{R"(showOption("Save"))", R"(hideOption("Delete"))"} << empty;

    // Progress
    QTest::newRow("status progress start") << "ui.nyx.progress_start" << QStringList{"Lade"} << 1
                                           << QStringList{R"(showStatusProgress("Lade"))"} << zero;
    QTest::newRow("status progress update defaults")
        << "ui.nyx.progress_update" << empty << 1 << QStringList{R"(updateStatusProgress(-1, ""))"} << zero;
    QTest::newRow("status progress stop")
        << "ui.nyx.progress_stop" << empty << 1 << QStringList{"hideStatusProgress()"} << zero;
    // The form variants reach the same slots as the ui.nyx ones above but reply without values
    // instead of "0".
    QTest::newRow("form progress start")
        << "ui.form.progress.start" << empty << 1 << QStringList{R"(showStatusProgress(""))"} << empty;
    QTest::newRow("form progress update") << "ui.form.progress.update" << QStringList{"40", "halb"} << 1
                                          << QStringList{R"(updateStatusProgress(40, "halb"))"} << empty;
    QTest::newRow("form progress update defaults")
        << "ui.form.progress.update" << empty << 1 << QStringList{R"(updateStatusProgress(-1, ""))"} << empty;
    QTest::newRow("form progress stop")
        << "ui.form.progress.stop" << empty << 1 << QStringList{"hideStatusProgress()"} << empty;
    QTest::newRow("progress window, EXPECT 0")
        << "ui.progress.create" << empty << 0 << QStringList{"createProgressWindow(1)"} << none;
    // Neither the parameter 5 nor EXPECT changes the argument: the slot gets 1 here as in the row
    // before.
    QTest::newRow("progress window, EXPECT 1")
        << "ui.progress.create" << QStringList{"5"} << 1 << QStringList{"createProgressWindow(1)"} << none;
    QTest::newRow("progress show") << "ui.progress.show" << QStringList{"7"} << 1
                                   << QStringList{"setProgressVisible(7, true)"} << empty;
    // A window number that is not numeric becomes 0, and the call is still made.
    QTest::newRow("progress hide") << "ui.progress.hide" << QStringList{"x"} << 1
                                   << QStringList{"setProgressVisible(0, false)"} << empty;
    QTest::newRow("progress title") << "ui.progress.settitle" << QStringList{"1", "Export"} << 1
                                    << QStringList{R"(setProgressTitle(1, "Export"))"} << empty;
    QTest::newRow("progress text without bar") << "ui.progress.settext" << QStringList{"1", "Zeile 3"} << 1
                                               << QStringList{R"(setProgressText(1, "Zeile 3", 0))"} << empty;
    QTest::newRow("progress text with bar") << "ui.progress.settext" << QStringList{"1", "Zeile 3", "40"} << 1
                                            << QStringList{R"(setProgressText(1, "Zeile 3", 40))"} << empty;
    QTest::newRow("progress close") << "ui.progress.close" << QStringList{"1"} << 0
                                    << QStringList{"closeProgressWindow(1)"} << none;
}

// The call has to run before either comparison, as it fills the list. QTEST fetches the expected
// value from the named column, and the recorded calls are compared first, so a mismatch there ends
// the row before the reply is looked at.
void TestDesktopFrontcalls::callsAndReplies()
{
    QFETCH(QString, name);
    QFETCH(QStringList, parameters);
    QFETCH(int, expect);

    const QStringList answer = reply(name, expect, parameters);

    QTEST(m_desktop.calls, "calls");
    QTEST(answer, "reply");
}

// The timer fires while the dispatch is still waiting. createEditor has then handed out the same
// flag that the timer marks as closed, which lets the call finish and answer "0".
void TestDesktopFrontcalls::openEditorWaitsUntilTheEditorIsClosed()
{
    m_desktop.editorToOpen = std::make_shared<EditorClosedState>();
    bool closedBeforeAnswer = false;
    // The user closes the editor a while after it opened; the answer may come only afterwards.
    QTimer::singleShot(300, this, [this, &closedBeforeAnswer] {
        // Sampled before markClosed(), because from then on a reply is allowed.
        closedBeforeAnswer = m_host->replies().isEmpty();
        m_desktop.editorToOpen->markClosed();
    });
    QCOMPARE(reply(QStringLiteral("ui.nyx.openeditor"), 1, {QString(), QStringLiteral("hilfe.html")}),
             QStringList{QStringLiteral("0")});
    // Stays false if the call answered before the 300 ms were over, so an early answer fails the
    // test even though its value is right.
    QVERIFY(closedBeforeAnswer);
    QCOMPARE(m_desktop.calls, QStringList{QStringLiteral(R"(createEditor("hilfe.html"))")});
}

// Uses a controller of its own on the heap, because it is deleted during the call while m_desktop
// has to go on serving as main window.
void TestDesktopFrontcalls::openEditorEndsWithoutReplyWhenTheProgramGoes()
{
    auto *program = new RecordingDesktop;
    // This flag is never marked as closed, so the end of the wait has to come from the
    // controller's disappearance.
    program->editorToOpen = std::make_shared<EditorClosedState>();
    m_host->setController(program);
    // Runs from the event loop during the dispatch below. The pointer must not be used after that
    // dispatch returns.
    QTimer::singleShot(200, program, [program] { delete program; });
    m_host->dispatch(
        internalFrontcall(QStringLiteral("ui.nyx.openeditor"), 1, {QString(), QStringLiteral("a.html")}));
    QVERIFY(m_host->replies().isEmpty());
}

// Runs the registered function directly on a thread created here instead of through the host's
// dispatch, so the test has the thread at hand to interrupt.
void TestDesktopFrontcalls::openEditorEndsWithoutReplyWhenTheConnectionStops()
{
    m_desktop.editorToOpen = std::make_shared<EditorClosedState>();
    FrontcallRegistry registry;
    EditorHelpFrontcalls().registerFunctions(registry);
    // Lives on this stack and is used by the worker through a reference, so the function must not
    // return before the worker has ended.
    FrontcallCall call(*m_host, QStringLiteral("INTERNAL"), QStringLiteral("ui.nyx.openeditor"),
                       {QString(), QStringLiteral("a.html")}, 1);
    QThread *worker = QThread::create([&registry, &call] { (*registry.find(call.name()))(call); });
    worker->start();
    // The connection's owner asks the run to end while the user still edits.
    QTimer::singleShot(200, this, [worker] { worker->requestInterruption(); });
    // Waits in steps of 1 ms and handles events in between. A single blocking wait() would keep
    // this thread from firing the timer that interrupts the worker and from running slots queued
    // to m_desktop, so neither side would get on.
    while (!worker->wait(1))
        QCoreApplication::processEvents();
    // Allowed only once wait() has reported the end, since destroying a running QThread aborts the
    // program.
    delete worker;
    // The call was built with 1, so 0 shows that the interrupted function switched its own reply
    // off.
    QCOMPARE(call.replySwitch(), 0);
    QVERIFY(call.results().isEmpty());
    // Rules out that the wait ended because the editor was closed.
    QVERIFY(!m_desktop.editorToOpen->isClosed());
}

// Also creates the files, once before the first row. The expected hashes are computed from the
// same byte arrays that are written, so content and answer cannot drift apart.
void TestDesktopFrontcalls::hashes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("answer");

    const QByteArray sent = "sent by the server";
    writeFile(ExchangeFolder::filePath(QStringLiteral("beleg.pdf")), sent);
    // A folder exists under its name but cannot be read as a file, which gives "-1" where a
    // missing name gives "0".
    QDir().mkpath(ExchangeFolder::filePath(QStringLiteral("a folder")));
    QDir().mkpath(NYX::settingsDir());
    const QByteArray settings = "[a]\nb=1\n";
    // Its content differs from that of the file with the same name in the exchange folder, so
    // hashing the wrong one changes the answer.
    writeFile(NYX::settingsIniPath(), settings);
    // A settings.ini in the exchange folder is not the one that is hashed.
    writeFile(ExchangeFolder::filePath(QStringLiteral("settings.ini")), "other");
    writeFile(QDir::homePath() + QStringLiteral("/outside.txt"), "outside");

    // A file the user picked in a file dialog leaves with REQUESTFILE: its hash is answered as well.
    const QByteArray picked = "picked by the user";
    const QString pickedPath = QDir::homePath() + QStringLiteral("/picked.txt");
    writeFile(pickedPath, picked);
    // This makes the absolute path acceptable. One that was not picked, like /etc/hostname below,
    // is answered with "0".
    NYX::rememberPickedFile(pickedPath);

    QTest::newRow("file of the exchange folder") << "beleg.pdf" << md5Of(sent);
    QTest::newRow("file the user picked") << pickedPath << md5Of(picked);
    QTest::newRow("settings.ini of the settings folder") << "settings.ini" << md5Of(settings);
    QTest::newRow("found but unreadable") << "a folder"
                                          << "-1";
    QTest::newRow("missing") << "nothing.pdf"
                             << "0";
    QTest::newRow("absolute path") << "/etc/hostname"
                                   << "0";
    QTest::newRow("outside through ..") << "../outside.txt"
                                        << "0";
    QTest::newRow("empty") << ""
                           << "0";
}

void TestDesktopFrontcalls::hashes()
{
    QFETCH(QString, name);
    QFETCH(QString, answer);
    QCOMPARE(reply(QStringLiteral("ui.nyx.md5hashfile"), 1, {name}), QStringList{answer});
}

// Each row covers the setting before the call, the answer, and the setting afterwards, because
// these frontcalls may write a value back.
void TestDesktopFrontcalls::officeSettings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored"); // null: not stored
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("storedAfter");

    // Answer and stored value differ here: with nothing stored the call answers "1" but leaves
    // "-1" in the settings.
    QTest::newRow("spreadsheet templates not chosen") << "ui.nyx.ignoreofficeversion"
                                                      << "ods"
                                                      << "rpgTemplates" << QString() << "1"
                                                      << "-1";
    QTest::newRow("spreadsheet templates off") << "ui.nyx.ignoreofficeversion"
                                               << "ods"
                                               << "rpgTemplates"
                                               << "0"
                                               << "0"
                                               << "0";
    QTest::newRow("text templates on") << "ui.nyx.ignoreofficeversion"
                                       << "odt"
                                       << "dgTemplates"
                                       << "1"
                                       << "1"
                                       << "1";
    // 0 is not kept as a choice: the call answers "1" and also replaces the stored value with 1.
    QTest::newRow("table program 0 becomes 1") << "ui.nyx.getstdtableprog"
                                               << ""
                                               << "stdTableProg"
                                               << "0"
                                               << "1"
                                               << "1";
    QTest::newRow("table program absent becomes 1") << "ui.nyx.getstdtableprog"
                                                    << ""
                                                    << "stdTableProg" << QString() << "1"
                                                    << "1";
    QTest::newRow("table program LibreOffice") << "ui.nyx.getstdtableprog"
                                               << ""
                                               << "stdTableProg"
                                               << "2"
                                               << "2"
                                               << "2";
    // Text that is not a number is handled like 0 or a missing value and overwritten with 1.
    QTest::newRow("document program not a number") << "ui.nyx.getstdocumentprog"
                                                   << ""
                                                   << "stdDocumentProg"
                                                   << "x"
                                                   << "1"
                                                   << "1";
}

void TestDesktopFrontcalls::officeSettings()
{
    QFETCH(QString, name);
    QFETCH(QString, parameter);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    // Tests for null rather than empty, since null is the mark for "not stored". The removal is
    // needed because settings outlive a row: the row before "table program absent" leaves
    // stdTableProg at 1.
    if (stored.isNull())
        NYX::removeLocalSetting(QString(), key);
    else
        NYX::writeLocalSetting(QString(), key, stored);

    QFETCH(QString, answer);
    QFETCH(QString, storedAfter);
    QCOMPARE(reply(name, 1, {parameter}), QStringList{answer});
    // Read only after the reply is in, so it sees what the call itself wrote.
    QCOMPARE(NYX::readLocalSetting(QString(), key), storedAfter);
}

// The name is registered under one folder and asked for under another. That the registered name
// still comes back shows that the file name alone decides, not the path.
void TestDesktopFrontcalls::clientFileNames()
{
    NYX::registerClientFileName(QStringLiteral("/srv/exchange/r_4711.pdf"),
                                QStringLiteral("Rechnung 4711.pdf"));
    QCOMPARE(reply(QStringLiteral("ui.nyx.getbasename"), 1, {QStringLiteral("tmp/r_4711.pdf")}),
             QStringList{QStringLiteral("Rechnung 4711.pdf")});
    // A name that was not registered falls back to the last part of the path, and backslashes
    // count as separators too: C:\daten\liste.ods gives liste.ods.
    QCOMPARE(reply(QStringLiteral("ui.nyx.getbasename"), 1, {QStringLiteral("C:\\daten\\liste.ods")}),
             QStringList{QStringLiteral("liste.ods")});
}

// The suite lives just for this run, so its desktop and host are gone on return. The result is 0
// when all tests passed and non-zero otherwise.
int runDesktopFrontcallTests(int argc, char *argv[])
{
    TestDesktopFrontcalls suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_desktopfrontcalls.moc"
