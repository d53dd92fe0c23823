// The support tools of the login panel's Help menu, through the panel's own slots: the support report,
// the user guide, the older client, the remote-support tool and the message to the maker. Outside
// programs are shell scripts the test writes; the maker's message script is a loopback HTTP recorder.
#include "core/platform/credentialstore.h"
#include "core/settings/localsettings.h"
#include "documents/browser/webbrowser.h"
#include "forms/fglform.h"
#include "protocol/seams/screenhandlerlist.h"
#include "screen/screenhandler.h"
#include "shell/login/loginform.h"
#include "shell/mainframe/mainframe.h"
#include "shell/support/makermessagewindow.h"
#include "shell/support/remotesupportconfig.h"
#include "shell/support/remotesupporttool.h"
#include "shell/support/supportreport.h"
#include "shell/support/userguidepage.h"
#include "widgets/dialog/dialog.h"
#include "appearance/theme/themeflag.h"

#include "replyrecorder.h"
#include "support/httprecorder.h"
#include "support/stderrcapture.h"
#include "filedialoganswer.h"
#include "toplevelwidgets.h"
#include "webengineenvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// How long a stand-in program may take to start or end on a busy machine.
constexpr int kProcessWaitMs = 30000;

// Runs as a static initialiser, before main() creates the QApplication, because Qt WebEngine has
// to be prepared ahead of it. No test is running then, so initTestCase() checks the result.
const bool kWebEngineReady = prepareWebEngineForTests();

// Yields an empty array for a missing file, which lets the tests poll a log that a script has not
// created yet.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed before it is made executable, so the script is complete on disk and no longer
// open for writing when it is started; Linux refuses to run a file that is. An existing script of
// that name is replaced.
bool writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("#!/bin/sh\n" + body);
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A stand-in that logs "argc=N" and its arguments, one a line, then its pid, and stays until it is ended.
QByteArray stayingStandIn(const QString &log)
{
    // The pid comes last, so a log holding "pid=" has the whole record. The sleep runs in the
    // background with wait, because a shell puts off a trap until its foreground command ends; a
    // plain sleep could delay the reaction to TERM by up to a minute.
    return "{ echo \"argc=$#\"; for a in \"$@\"; do echo \"$a\"; done; echo \"pid=$$\"; } >> '" +
           log.toUtf8() +
           "'\ntrap 'kill $child 2>/dev/null; exit 0' TERM\nsleep 60 & child=$!\nwait $child\n";
}

QMessageBox *visibleMessageBox()
{
    return visibleTopLevel<QMessageBox>();
}

// Runs the handler on the next message box as soon as it is up (modal ones block the caller).
void onNextMessageBox(std::function<void(QMessageBox *)> handle)
{
    // The timer fires in the event loop that a modal box runs, so the handler has to be registered
    // before the call that opens the box.
    QTimer::singleShot(20, [handle] {
        if (QMessageBox *box = visibleMessageBox()) {
            handle(box);
            return;
        }
        // Tries again every 20 ms without a limit. Register a handler only where a box is sure to
        // come, or it will take the box of a later test.
        onNextMessageBox(handle);
    });
}

// Goes through all widgets, not just the top-level ones, and wants a label with exactly this text;
// a notice with other wording is not found.
QList<Dialog *> visibleNotices(const QString &text)
{
    QList<Dialog *> found;
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *dialog = qobject_cast<Dialog *>(widget);
        if (!dialog || !dialog->isVisible())
            continue;
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (label->text() == text)
                found << dialog;
        }
    }
    return found;
}

void closeNotices()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<Dialog *>(widget))
            widget->close();
    }
    // Closing may only schedule the deletion. Delivering those events here removes the dialogs at
    // once, without waiting for an event loop that would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<MakerMessageWindow *> openMessageWindows()
{
    return visibleTopLevels<MakerMessageWindow>();
}

// Uses the application's default settings, which init() clears, so a value lasts for one test.
// sync() writes it out before the code under test reads it.
void setDeployment(const QString &key, const QString &value)
{
    QSettings native;
    native.beginGroup(u"Deployment"_s);
    native.setValue(key, value);
    native.endGroup();
    native.sync();
}

} // namespace

// The tests drive a LoginForm's slots and watch what comes out: windows, log lines, files and HTTP
// requests. They share one temporary folder whose bin folder leads the search path; a script put
// there replaces the real program, and cleanup() removes it again. Settings are emptied before
// each test, so each one configures what it needs.
class TestSupportTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void supportReport_data();
    void supportReport();
    void documentationFollowsTheme_data();
    void documentationFollowsTheme();
    void olderClientMissingIsShown();
    void olderClientStartsAndQuits();

    void setTomlOption_data();
    void setTomlOption();
    void remoteSupportPrefersInstallationFolder();
    void remoteSupportConfigFailureStillStarts_data();
    void remoteSupportConfigFailureStillStarts();
    void remoteSupportMissingOffersNothingWithoutPage();

    void messageGoesToNextAddressAndWaits();
    void messageFailureKeepsText_data();
    void messageFailureKeepsText();
    void messageLengthLimit();

private:
    QString binDir() const { return m_dir.filePath(u"bin"_s); }

    QTemporaryDir m_dir;
    QByteArray m_savedPath;
};

void TestSupportTools::initTestCase()
{
    QVERIFY(kWebEngineReady);
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(binDir()));
    m_savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(binDir()) + ':' + m_savedPath);
    // Sends the remote-support tool's configuration into the temporary folder instead of the
    // user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(u"config"_s)));
    // Keeps credentials in memory, so that building login forms does not depend on the desktop's
    // key store.
    NYX::Platform::setCredentialStore(std::make_unique<NYX::Platform::MemoryCredentialStore>());
}

void TestSupportTools::init()
{
    // Also drops the Deployment group, so that a server or key set by one test is not taken for
    // configured by the next.
    QSettings().clear();
    // A separate settings file, the one in which the contact address for messages is stored.
    QSettings(u"general"_s, QString()).clear();
    qunsetenv("NYX_INCIDENT_URLS");
    // Without this the tool folder of an earlier test would still be searched, since its script is
    // not among those that cleanup() deletes.
    NYX::removeLocalSetting(QString(), u"nyxInstallDir"_s);
}

void TestSupportTools::cleanup()
{
    closeNotices();
    for (MakerMessageWindow *window : openMessageWindows())
        window->close();
    // The user guide opens a browser window of its own; the next data row expects to find exactly
    // one.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<WebBrowser *>(widget))
            widget->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QString &name : QDir(binDir()).entryList(QDir::Files))
        QFile::remove(QDir(binDir()).filePath(name));
}

void TestSupportTools::supportReport_data()
{
    QTest::addColumn<QString>("choice"); // "existing" file replaced, "cancel", or an "unwritable" folder
    QTest::newRow("an existing file is replaced") << u"existing"_s;
    QTest::newRow("cancelled: the report stays in the temporary folder") << u"cancel"_s;
    QTest::newRow("unwritable target: the failure is shown") << u"unwritable"_s;
}

// The report holds the versions, the diagnostics tool's output and, as it ended with an error, its code.
void TestSupportTools::supportReport()
{
    QFETCH(QString, choice);
    // Off the search path, Qt's own program folder has the tool (qt6-tools-dev-tools).
    QCOMPARE(SupportReport::diagnosticsProgram(),
             QLibraryInfo::path(QLibraryInfo::BinariesPath) + u"/qtdiag"_s);
    // The exit code 3 makes the tool fail after it has printed something; the report must keep the
    // output and add the code.
    QVERIFY(writeScript(binDir() + u"/qtdiag"_s, "echo 'diag ok'\nexit 3\n"));
    // Once a program of that name is on the search path, it is preferred to the one in Qt's
    // folder.
    QCOMPARE(SupportReport::diagnosticsProgram(), binDir() + u"/qtdiag"_s);
    // The whole report is compared, so a changed heading or line break fails too. The blank line
    // before the last line separates the tool's output from the note on its exit code.
    const QByteArray expected =
        "=== NYX Support Information ===\nNYX Version: 5.0\nQt Version: " + QByteArray(qVersion()) +
        "\nOS: " + QSysInfo::prettyProductName().toUtf8() +
        "\nArchitecture: " + QSysInfo::currentCpuArchitecture().toUtf8() +
        "\n\n=== Qt Diagnostics ===\ndiag ok\n\n(qtdiag exited with code 3)\n";

    // Nothing, not even root, creates files in /proc.
    const QString target =
        choice == u"unwritable"_s ? u"/proc/nyx-support-report.log"_s : m_dir.filePath(u"report.log"_s);
    QFile::remove(target);
    // The old text shows whether the file is really replaced: anything of it that survives makes
    // the comparison with the expected report fail.
    if (choice == u"existing"_s) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older and much longer report that must go completely\n");
    }
    bool dialogSeen = false;
    // Registered before the slot is called, because the save dialog blocks the slot until it is
    // answered.
    onNextFileDialog([&](QFileDialog *dialog) {
        dialogSeen = true;
        QCOMPARE(dialog->windowTitle(), u"Save Support Information"_s);
        if (choice == u"cancel"_s) {
            dialog->reject();
            return;
        }
        // The object name belongs to Qt's own file dialog; a native one would have no such child
        // widget.
        auto *nameEdit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(nameEdit);
        nameEdit->setText(target);
        dialog->QDialog::accept(); // past the dialog's own question about replacing a file
    });
    QString shownFailure;
    // Only this row expects a failure box. In the others the handler would go on waiting and
    // answer a box of some later test.
    if (choice == u"unwritable"_s) {
        onNextMessageBox([&shownFailure](QMessageBox *box) {
            shownFailure = box->text();
            box->accept();
        });
    }

    QMainWindow window;
    LoginForm form(&window);
    form.collectSupportInformations();
    QVERIFY(dialogSeen);

    const QString temporary = QDir::tempPath() + u"/qtdiag_output.log"_s;
    QCOMPARE(SupportReport::temporaryReportPath(), temporary);
    // The temporary report is deleted only after a successful save. After a cancel or a failed
    // write it remains as the sole copy, and no target file may exist.
    if (choice == u"existing"_s) {
        QCOMPARE(readAll(target), expected);
        QVERIFY(!QFile::exists(temporary));
    } else {
        QCOMPARE(readAll(temporary), expected);
        QVERIFY(!QFile::exists(target));
    }
    QCOMPARE(!shownFailure.isEmpty(), choice == u"unwritable"_s);
}

void TestSupportTools::documentationFollowsTheme_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QByteArray>("background");
    QTest::newRow("dark") << true << QByteArray("background-color: #1e1e1e");
    QTest::newRow("light") << false << QByteArray("background-color: #ffffff");
}

// The guide from the resources becomes a page in the theme's colours, opened in the client's browser.
void TestSupportTools::documentationFollowsTheme()
{
    QFETCH(bool, dark);
    QFETCH(QByteArray, background);
    setThemeDarkFlag(dark);
    QMainWindow window;
    LoginForm form(&window);
    form.showDocumentation();
    // The flag is global, so it is switched back before the checks, any of which may leave the
    // function early.
    setThemeDarkFlag(false);

    const QByteArray page = readAll(UserGuidePage::pagePath());
    QVERIFY(UserGuidePage::pagePath().startsWith(QDir::tempPath() + u'/'));
    QVERIFY(page.startsWith("<!DOCTYPE html><html><head><meta charset='UTF-8'><style>"));
    QVERIFY(page.contains(background));
    QVERIFY(page.contains("NYX5 User Guide"));
    QVERIFY(page.contains("Collect Support Informations"));
    QVERIFY(page.endsWith("</body></html>"));

    const QList<WebBrowser *> browsers = visibleTopLevels<WebBrowser>();
    QCOMPARE(browsers.size(), 1);
    WebBrowser *browser = browsers.first();
    // The page loads asynchronously, so the address is polled for up to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(browser->view()->url(), QUrl::fromLocalFile(UserGuidePage::pagePath()), 10000);
}

// Without the older client beside this program the start fails visibly and this client stays.
void TestSupportTools::olderClientMissingIsShown()
{
    MainFrame frame;
    std::optional<int> endedWith;
    frame.setProcessEnd([&endedWith](int code) { endedWith = code; });
    auto *form = frame.findChild<LoginForm *>();
    QVERIFY(form);
    QString shown;
    // Has to be in place before openNyx3(), which shows the failure in a box that waits for an
    // answer.
    onNextMessageBox([&shown](QMessageBox *box) {
        shown = box->text();
        box->accept();
    });
    form->openNyx3();
    QVERIFY(shown.startsWith(u"NYX3 could not be started"_s));
    // Longer than the five seconds after which a successful start ends this client, so a quit
    // scheduled despite the failure would show up here.
    QTest::qWait(5500);
    QVERIFY(!endedWith);
    QVERIFY(!visibleMessageBox());
}

// The older client starts with "-squish"; five seconds later this client quits as its Exit does: it asks
// about the open program window and, confirmed, sends the program its stop reply. Needs "NYX" beside the
// running program, so the test runs a copy of itself in a folder that has one.
void TestSupportTools::olderClientStartsAndQuits()
{
    // Decides which half runs. The first process finds no such file and starts the copy; the copy
    // finds the script beside itself and goes on below.
    const QString beside = QCoreApplication::applicationDirPath() + u"/NYX"_s;
    if (!QFile::exists(beside)) {
        QTemporaryDir copyDir;
        const QString copy = copyDir.filePath(u"NYX5"_s);
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString log = copyDir.filePath(u"nyx3.log"_s);
        QVERIFY(writeScript(copyDir.filePath(u"NYX"_s),
                            "for a in \"$@\"; do echo \"$a\"; done > '" + log.toUtf8() + "'\n"));
        QProcess run;
        // Passes the copy's test output through, so a failure in it can be read in this run's log.
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        // The function name as argument makes Qt Test run just this one test in the copy.
        run.start(copy, {u"olderClientStartsAndQuits"_s});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        // The arguments are checked here and the quitting in the copy. The log is read before
        // copyDir goes out of scope and deletes the folder.
        QCOMPARE(readAll(log), QByteArray("-squish\n"));
        return;
    }

    MainFrame frame;
    std::optional<int> endedWith;
    frame.setProcessEnd([&endedWith](int code) { endedWith = code; });
    ReplyRecorder program;
    frame.requestScreenHandler(7, 700);
    auto *handler = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(7, 700));
    QVERIFY(handler);
    handler->setDirectReplyTarget(&program);
    handler->createWindow(u"dummy_korvel"_s, QString(), 0, 0, 100, 100, QString(), u"7"_s);
    // This second window is the open program window the quit has to ask about; the first is just
    // the placeholder.
    handler->createWindow(u"w_auftrag"_s, QString(), 0, 0, 100, 100, QString(), u"7"_s);
    handler->currentForm()->show();

    auto *form = frame.findChild<LoginForm *>();
    QVERIFY(form);
    QElapsedTimer clock;
    clock.start();
    form->openNyx3();
    QTRY_VERIFY_WITH_TIMEOUT(visibleMessageBox(), 10000);
    QMessageBox *question = visibleMessageBox();
    // The nominal wait is 5000 ms; the 100 ms less allow for a timer that fires slightly early.
    QVERIFY(clock.elapsed() >= 4900);
    // The stop reply may go out only after the user has confirmed; until then the program keeps
    // running undisturbed.
    QVERIFY(program.replies.isEmpty());
    question->buttons().at(0)->click(); // Yes
    QCOMPARE(endedWith, std::optional<int>(0));
    QCOMPARE(program.replies, QStringList{u"<TRIGGERED ID=\"-999\" ENVELOPEID=\"7\"/>"_s});
    // The recorder is declared after the frame and so destroyed before it. Removing the handler
    // first keeps it from outliving its reply target.
    frame.deleteScreenHandler(7, 700);
}

void TestSupportTools::setTomlOption_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");
    // The four options in the order in which missing ones are added. The relay and API servers are
    // written as empty strings, which also overrides values that the file already holds.
    const QString keys = u"custom-rendezvous-server = 'rs.example'\nrelay-server = ''\napi-server = ''\n"
                         "key = 'K44='\n"_s;
    QTest::newRow("no file yet") << QString() << u"[options]\n"_s + keys;
    // A missing section is added after one blank line. This row and the next must give the same
    // result, whether or not the old text ended in a line break.
    QTest::newRow("other sections only, last line not blank")
        << u"[ui]\ntheme = 'dark'"_s << u"[ui]\ntheme = 'dark'\n\n[options]\n"_s + keys;
    QTest::newRow("other sections only, ending in a line break")
        << u"[ui]\ntheme = 'dark'\n"_s << u"[ui]\ntheme = 'dark'\n\n[options]\n"_s + keys;
    // The first relay-server gets the new value and the second is dropped. The one under [other]
    // stays, as the section ends there; the three missing keys go in just before that header.
    QTest::newRow("repeated key replaced once, missing ones before the next section")
        << u"[options]\nrelay-server = 'a'\nfoo = 1\nrelay-server = 'b'\n[other]\nrelay-server = 'c'\n"_s
        << u"[options]\nrelay-server = ''\nfoo = 1\ncustom-rendezvous-server = 'rs.example'\napi-server = "
           u"''\n"
           "key = 'K44='\n[other]\nrelay-server = 'c'\n"_s;
    // The indented "key" line is replaced without its indentation, whereas "Key" differs in case
    // and is left alone. As the text ends in a line break, the added keys follow an empty line;
    // the next row has no such break and gets none.
    QTest::newRow("last section: comments, other keys and a capital Key stay, missing keys at the end")
        << u"[options]\n# mine\n  key=  'old'  \nKey = 'x'\nno equals here\n= nothing\n"_s
        << u"[options]\n# mine\nkey = 'K44='\nKey = 'x'\nno equals here\n= nothing\n\n"
           "custom-rendezvous-server = 'rs.example'\nrelay-server = ''\napi-server = ''\n"_s;
    QTest::newRow("indented header")
        << u"  [options]  \napi-server = 'x'"_s
        << u"  [options]  \napi-server = ''\ncustom-rendezvous-server = 'rs.example'\n"
           "relay-server = ''\nkey = 'K44='\n"_s;
}

void TestSupportTools::setTomlOption()
{
    QFETCH(QString, content);
    QFETCH(QString, expected);
    const auto options = RemoteSupportConfig::remoteSupportOptions(u"rs.example"_s, u"K44="_s);
    QCOMPARE(RemoteSupportConfig::setTomlOption(content, options), expected);
}

// A running tool is ended first; the one in "Fernwartung" beside the installation folder wins over the
// one on the search path and starts without arguments, configured for the maker's server.
void TestSupportTools::remoteSupportPrefersInstallationFolder()
{
    // "Fernwartung" is looked for beside this folder, not in it: apps/NYX5 leads to
    // apps/Fernwartung.
    const QString install = m_dir.filePath(u"apps/NYX5"_s);
    const QString toolDir = m_dir.filePath(u"apps/Fernwartung"_s);
    QVERIFY(QDir().mkpath(install));
    QVERIFY(QDir().mkpath(toolDir));
    NYX::writeLocalSetting(QString(), u"nyxInstallDir"_s, install);
    const QString besideLog = m_dir.filePath(u"beside.log"_s);
    const QString pathLog = m_dir.filePath(u"path.log"_s);
    QFile::remove(besideLog);
    QFile::remove(pathLog);
    QVERIFY(writeScript(toolDir + u"/rustdesk"_s, stayingStandIn(besideLog)));
    QVERIFY(writeScript(binDir() + u"/rustdesk"_s, stayingStandIn(pathLog)));
    setDeployment(u"remoteSupportServer"_s, u"rs.example"_s);
    setDeployment(u"remoteSupportKey"_s, u"K44="_s);
    // The order is the order of preference. It is checked before anything is started, so a wrong
    // search shows up here and not as a puzzling log later.
    QCOMPARE(RemoteSupportTool::candidatePrograms(),
             (QStringList{toolDir + u"/rustdesk"_s, binDir() + u"/rustdesk"_s}));

    QProcess running;
    running.start(binDir() + u"/rustdesk"_s, {u"--service"_s});
    QVERIFY(running.waitForStarted());
    // Waits for the first record, so that the count taken at the end covers the test's own start
    // of this script.
    QTRY_VERIFY_WITH_TIMEOUT(readAll(pathLog).contains("pid="), kProcessWaitMs);

    QMainWindow window;
    LoginForm form(&window);
    form.openQuickSupport();
    // The script stays for up to a minute, so ending within 30 seconds means that the slot stopped
    // it.
    QVERIFY(running.waitForFinished(kProcessWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(readAll(besideLog).contains("pid="), kProcessWaitMs);
    const QList<QByteArray> started = readAll(besideLog).split('\n');
    QCOMPARE(started.first(), QByteArray("argc=0"));
    // The one record is from the test's own start above; a second would mean that the tool on the
    // search path was launched as well.
    QCOMPARE(readAll(pathLog).count("argc="), 1);
    QCOMPARE(QString::fromUtf8(readAll(m_dir.filePath(u"config/rustdesk/RustDesk2.toml"_s))),
             u"[options]\ncustom-rendezvous-server = 'rs.example'\nrelay-server = ''\napi-server = ''\n"
             "key = 'K44='\n"_s);
    ::kill(pid_t(started.at(1).mid(4).toLongLong()), SIGTERM);
}

void TestSupportTools::remoteSupportConfigFailureStillStarts_data()
{
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<bool>("folderBlocked");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("no key configured: the tool's own configuration stays")
        << false << false << QByteArray("no remote-support server configured");
    // The start of the expected message; the folder's path is only known at run time and is added
    // in the test.
    QTest::newRow("configuration folder cannot be made") << true << true << QByteArray("cannot create ");
}

// Whatever keeps the configuration from being written is logged, and the tool still starts.
void TestSupportTools::remoteSupportConfigFailureStillStarts()
{
    QFETCH(bool, withKey);
    QFETCH(bool, folderBlocked);
    QFETCH(QByteArray, reason);
    const QString config = m_dir.filePath(u"config/rustdesk/RustDesk2.toml"_s);
    QVERIFY(QDir().mkpath(QFileInfo(config).absolutePath()));
    // The user's own configuration. Both rows must leave it byte for byte, since neither gets as
    // far as writing a new one.
    const QByteArray own = "[options]\ncustom-rendezvous-server = 'own.example'\n";
    {
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(own);
    }
    // A plain file where the configuration folder would go.
    const QString blocker = m_dir.filePath(u"blocked"_s);
    // Opening creates the file, and the temporary QFile closes it again at the end of the
    // statement.
    QVERIFY(QFile(blocker).open(QIODevice::WriteOnly));
    if (folderBlocked) {
        // No folder can be made below a plain file, whatever rights the user has, so this fails
        // for root too.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
        reason += QFile::encodeName(blocker + u"/rustdesk"_s);
    }
    const QString log = m_dir.filePath(u"unconfigured.log"_s);
    QFile::remove(log);
    QVERIFY(writeScript(binDir() + u"/rustdesk"_s, stayingStandIn(log)));
    // The server is set in both rows. In the first the key is missing, which is enough to count as
    // not configured.
    setDeployment(u"remoteSupportServer"_s, u"rs.example"_s);
    if (withKey)
        setDeployment(u"remoteSupportKey"_s, u"K44="_s);

    StderrCapture stderrCapture;
    QMainWindow window;
    LoginForm form(&window);
    form.openQuickSupport();
    // Put back before the checks: a failing one leaves the function at once, and later tests need
    // the real folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(u"config"_s)));
    QVERIFY(stderrCapture.waitForLines("QuickSupport: RustDesk auto-config failed: " + reason, 1, 2000));
    QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains("pid="), kProcessWaitMs);
    QCOMPARE(readAll(config), own);
    ::kill(pid_t(readAll(log).split('\n').at(1).mid(4).toLongLong()), SIGTERM);
}

// No tool anywhere: the download offer; with no download page configured, Yes opens nothing.
void TestSupportTools::remoteSupportMissingOffersNothingWithoutPage()
{
    const QString opened = m_dir.filePath(u"xdg-open.log"_s);
    QFile::remove(opened);
    QVERIFY(writeScript(binDir() + u"/xdg-open"_s, "echo \"$@\" >> '" + opened.toUtf8() + "'\n"));
    // Makes sure that the machine running the test has no such tool installed, as the offer would
    // then not appear.
    QVERIFY(RemoteSupportTool::candidatePrograms().isEmpty());

    QString offered;
    // Yes must be the default button as well as the one pressed; the text is kept for a comparison
    // outside the handler.
    onNextMessageBox([&offered](QMessageBox *box) {
        offered = box->text();
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
        box->button(QMessageBox::Yes)->click();
    });
    // Besides hiding the warning, this demands it: Qt Test fails the test if the message does not
    // come.
    QTest::ignoreMessage(QtWarningMsg,
                         "QuickSupport: no download page of RustDesk configured, nothing opened");
    QMainWindow window;
    LoginForm form(&window);
    form.openQuickSupport();
    QCOMPARE(offered, u"RustDesk was not found on this system.\n\nWould you like to download it now?"_s);
    // Leaves a wrongly started xdg-open time to write its log before its absence is checked.
    QTest::qWait(300);
    QVERIFY(!QFile::exists(opened));
}

// Each window sends its own text; the first address refuses, the second accepts; the pause then refuses
// the next message without sending it and keeps its text.
void TestSupportTools::messageGoesToNextAddressAndWaits()
{
    HttpRecorder first;
    HttpRecorder second;
    // Both recorders answer with status 200, so the body decides: "false" is a refusal, while "
    // true" with a line break counts as accepted, which means the answer is trimmed.
    QVERIFY2(first.start({u"--body"_s, u"false"_s}), qPrintable(first.errorString()));
    QVERIFY2(second.start({u"--body"_s, u" true\n"_s}), qPrintable(second.errorString()));
    // One address ends in a slash and the other does not; the paths checked below have exactly one
    // slash before sendmessage.php in both cases.
    qputenv("NYX_INCIDENT_URLS",
            (first.url(u"/a/"_s).toString() + u","_s + second.url(u"/b"_s).toString()).toUtf8());

    QMainWindow window;
    LoginForm form(&window);
    form.sendMessageWidget();
    QCOMPARE(openMessageWindows().size(), 1);
    // A QPointer, because the window deletes itself once its message is accepted; the pointer
    // turning null is what the test waits for.
    QPointer<MakerMessageWindow> older = openMessageWindows().first();
    form.sendMessageWidget();
    // The list comes in no promised order, so the newer window is found as the one that is not the
    // older.
    MakerMessageWindow *newer =
        openMessageWindows().at(0) == older ? openMessageWindows().at(1) : openMessageWindows().at(0);
    older->editor()->setPlainText(u"  a&b=c+d \n"_s);
    newer->editor()->setPlainText(u"the newer one"_s);

    StderrCapture stderrCapture;
    QTest::mouseClick(older->sendButton(), Qt::LeftButton);
    QVERIFY(second.waitForRequests(1));
    QTRY_VERIFY(!visibleNotices(u"Message has been send to KORVEL."_s).isEmpty());
    QTRY_VERIFY(!older);
    QCOMPARE(first.requests().size(), 1);
    const HttpRecorder::Request accepted = second.requests().first();
    QCOMPARE(accepted.method, u"POST"_s);
    QCOMPARE(accepted.path, u"/b/sendmessage.php"_s);
    QCOMPARE(accepted.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The text is trimmed and then percent-encoded, so that its own signs cannot split the form: &
    // becomes %26, = becomes %3D and + becomes %2B. No contact address is stored here, so email is
    // sent empty.
    QCOMPARE(accepted.body, QByteArray("msg=a%26b%3Dc%2Bd&email="));
    QCOMPARE(first.requests().first().path, u"/a/sendmessage.php"_s);
    const QByteArray logLine = "register-nyx sendmessage: " + first.url(u"/a/"_s).toString().toUtf8() +
                               "sendmessage.php failed (neterr=0 http=200) -> trying next URL";
    QVERIFY(stderrCapture.waitForLines(logLine, 1, 2000));
    closeNotices();

    // Within the pause: nothing goes out, the text and the window stay.
    QTest::mouseClick(newer->sendButton(), Qt::LeftButton);
    QVERIFY(!visibleNotices(u"Please wait 5 minutes until you send a message again"_s).isEmpty());
    QTest::qWait(300);
    // One request per recorder, both from the older window; the refused message added none.
    QCOMPARE(first.requests().size() + second.requests().size(), 2);
    QVERIFY(newer->isVisible());
    QCOMPARE(newer->editor()->toPlainText(), u"the newer one"_s);
}

void TestSupportTools::messageFailureKeepsText_data()
{
    QTest::addColumn<bool>("withAddresses");
    QTest::newRow("both addresses fail") << true;
    QTest::newRow("no address configured") << false;
}

// When no address takes the message the user is told at once and keeps the text for another try. The
// stored contact address goes with the message.
void TestSupportTools::messageFailureKeepsText()
{
    QFETCH(bool, withAddresses);
    HttpRecorder first;
    HttpRecorder second;
    if (withAddresses) {
        // The two ways to fail: status 500 spoils the right body "true", and "TRUE" is refused
        // despite a good status because the comparison is case-sensitive.
        QVERIFY(first.start({u"--status"_s, u"500"_s, u"--body"_s, u"true"_s}));
        QVERIFY(second.start({u"--body"_s, u"TRUE"_s}));
        qputenv("NYX_INCIDENT_URLS", (first.url().toString() + u","_s + second.url().toString()).toUtf8());
    }
    QSettings(u"general"_s, QString()).setValue(u"email"_s, u"x+y@example.com"_s);

    QMainWindow window;
    LoginForm form(&window);
    form.sendMessageWidget();
    MakerMessageWindow *message = openMessageWindows().first();
    message->editor()->setPlainText(u"Grüße"_s);
    QTest::mouseClick(message->sendButton(), Qt::LeftButton);
    // With no address at all the user sees the same notice as when both fail.
    QTRY_VERIFY(!visibleNotices(u"Unable to send message - servers unreachable."_s).isEmpty());
    QVERIFY(message->isVisible());
    // The button is usable again, so a failed attempt can be repeated straight away from the same
    // window.
    QVERIFY(message->sendButton()->isEnabled());
    QCOMPARE(message->editor()->toPlainText(), u"Grüße"_s);
    if (withAddresses) {
        QCOMPARE(first.requests().size(), 1);
        QCOMPARE(second.requests().size(), 1);
        // The text goes out as UTF-8 bytes, two for each of its non-ASCII letters: ü becomes
        // %C3%BC and ß becomes %C3%9F.
        QCOMPARE(second.requests().first().body, QByteArray("msg=Gr%C3%BC%C3%9Fe&email=x%2By%40example.com"));
    }
}

// A 501st character typed at the end goes again at once; a pasted text is cut back at the cursor.
void TestSupportTools::messageLengthLimit()
{
    MakerMessageWindow message(nullptr);
    message.editor()->setPlainText(QString(500, u'a'));
    // setPlainText() leaves the cursor at the start; the typed character has to land at the end
    // for this case.
    message.editor()->moveCursor(QTextCursor::End);
    QTest::keyClick(message.editor(), Qt::Key_B);
    QCOMPARE(message.editor()->toPlainText(), QString(500, u'a'));

    message.editor()->setPlainText(u"startend"_s);
    QTextCursor cursor = message.editor()->textCursor();
    cursor.setPosition(5);
    message.editor()->setTextCursor(cursor);
    message.editor()->insertPlainText(QString(600, u'x'));
    // The paste makes 5 + 600 + 3 = 608 characters, 108 too many. They are taken from just before
    // the cursor, so 492 of the pasted ones remain and "end" behind the cursor is untouched: 5 +
    // 492 + 3 = 500.
    QCOMPARE(message.editor()->toPlainText(), u"start"_s + QString(492, u'x') + u"end"_s);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Settings opened without arguments are located by these two names, so they have to be set
    // before the first test runs.
    QApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    // The tests close their windows again and again; closing the last one must not ask the
    // application to quit while others are still to run.
    QApplication::setQuitOnLastWindowClosed(false);
    TestSupportTools test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_supporttools.moc"
