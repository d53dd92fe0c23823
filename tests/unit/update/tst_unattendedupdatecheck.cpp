// The screen controller's own update check and its "update available" box.

#include "support/diagnosticlogtail.h"
#include "support/filebytes.h"

#include "core/log/diagnosticlog.h"
#include "core/startup/programpath.h"
#include "screen/screenhandler.h"
#include "screenprogram.h"
#include "update/downloadmanager.h"
#include "update/unattendedupdatecheck.h"
#include "widgets/dialog/dialog.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using NYX::UnattendedUpdateCheck;

namespace {

// The path is worked out on each call, so the tests and cleanup() look at the same log file.
QString updateLogPath()
{
    return NYX::writableTmpDir() + u"/update.log"_s;
}

// Finds the box by object name among the visible top-level windows. The result is null when there
// is none or when the match is no Dialog.
Dialog *updateErrorBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"updateError"_s && widget->isVisible())
            return qobject_cast<Dialog *>(widget);
    }
    return nullptr;
}

} // namespace

// The preparation hook, the program path and the log file outlive a single test. Each test that
// starts a controller check sets the hook and the path first, and cleanup() takes back the hook
// and the log.
class TestUnattendedUpdateCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void appliesTo_data();
    void appliesTo();
    void controllerRunsOneCheckThatEndsItself();
    void backupCopyOnlyLogs();
    void updateErrorBox();
};

void TestUnattendedUpdateCheck::cleanup()
{
    // The hooks hold references to local variables of the test that set them. One left in place
    // would write to a dead variable when a later test starts a check.
    UnattendedUpdateCheck::setPreparation({});
    QFile::remove(updateLogPath());
}

void TestUnattendedUpdateCheck::appliesTo_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("applies");
    // A path without any product folder counts as one to check. The backup copy and the NYX3
    // folder are the ones turned down.
    QTest::newRow("plain folder") << u"/opt/korvel/bin/client"_s << true;
    QTest::newRow("NYX5 installation") << u"/opt/NYX5/NYX5"_s << true;
    QTest::newRow("NYX4 installation") << u"/opt/NYX4/nyx"_s << true;
    QTest::newRow("backup copy") << u"/opt/NYX_backup/NYX5"_s << false;
    QTest::newRow("another product") << u"/opt/NYX3/nyx"_s << false;
    // The lower-case name isn't recognised as the backup folder, so this path is treated like a
    // plain one.
    QTest::newRow("case matters") << u"/opt/nyx_backup/nyx5"_s << true;
}

void TestUnattendedUpdateCheck::appliesTo()
{
    QFETCH(QString, path);
    QFETCH(bool, applies);
    QCOMPARE(UnattendedUpdateCheck::appliesTo(path), applies);
}

void TestUnattendedUpdateCheck::controllerRunsOneCheckThatEndsItself()
{
    // The pointer turns null when the manager is destroyed, which is how the test sees the check
    // end itself.
    QPointer<NYX::DownloadManager> prepared;
    UnattendedUpdateCheck::setPreparation([&prepared](NYX::DownloadManager &manager) {
        // A failing QVERIFY returns from the lambda only, not from the test. prepared then stays
        // null, and the QVERIFY after checkForUpdate() stops the test.
        QVERIFY(!manager.interactive());
        prepared = &manager;
    });
    NYX::setProgramPath(u"/opt/NYX5/NYX5"_s);
    const DiagnosticLogTail startup(u"startup.log"_s);
    const auto handler = startedScreenProgram(3, 300);

    handler->checkForUpdate();
    // The whole list is compared, so one call has to log exactly one line, with this process's id.
    QCOMPARE(startup.lines(), (QStringList{u"STARTUP ScreenHandler::checkForUpdate program=/opt/NYX5/NYX5 pid=%1"_s.arg(
                                  QCoreApplication::applicationPid())}));
    // The hook has already run when the slot returns, although the check itself has yet to start.
    QVERIFY(prepared);
    QVERIFY2(!QFile::exists(updateLogPath()), "the check runs from the event loop, after the slot returned");

    // No login panel here: the check ends at once, and its object goes with its result.
    QTRY_VERIFY(!prepared);
    // The log is read after the manager is gone, when the check has nothing more to write.
    const QByteArray log = readFileBytes(updateLogPath());
    QVERIFY(log.contains("[UPDATE] searchForUpdate() ENTERED\n"));
    QVERIFY(log.contains("[UPDATE] ERROR: LoginForm is NULL"));
}

void TestUnattendedUpdateCheck::backupCopyOnlyLogs()
{
    bool prepared = false;
    UnattendedUpdateCheck::setPreparation([&prepared](NYX::DownloadManager &) { prepared = true; });
    NYX::setProgramPath(u"/home/u/NYX_backup/NYX5"_s);
    const DiagnosticLogTail startup(u"startup.log"_s);
    const auto handler = startedScreenProgram(4, 400);

    handler->checkForUpdate();
    // Runs the event loop for a moment. A check that was only queued would otherwise go unnoticed
    // by the two assertions at the end.
    QTest::qWait(50);
    QCOMPARE(startup.count(u"STARTUP ScreenHandler::checkForUpdate program=/home/u/NYX_backup/NYX5 pid="_s), 1);
    QVERIFY(!prepared);
    QVERIFY(!QFile::exists(updateLogPath()));
}

void TestUnattendedUpdateCheck::updateErrorBox()
{
    const auto handler = startedScreenProgram(5, 500);
    handler->showUpdateError();
    // The leading :: picks the helper function. Inside this class the plain name means the test
    // slot itself.
    QPointer<Dialog> box = ::updateErrorBox();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), u"NYX Update"_s);
    QCOMPARE(box->messageLabel()->text(), u"NYX update available. Windows 7 or higher needed."_s);
    QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!box->parentWidget());
    QCOMPARE(box->pos(), QPoint(600, 400));
    QCOMPARE(box->buttons().size(), 1);
    // A style or platform may put a mnemonic ampersand into the caption, so it is dropped before
    // comparing.
    QCOMPARE(box->buttons().at(0)->text().remove(QLatin1Char('&')), u"Ok"_s);

    // The box has to be the active window before the key is sent. F12 closes it, and the pointer
    // turning null shows that the box is also deleted, possibly a little later.
    box->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box));
    QTest::keyClick(box, Qt::Key_F12);
    QTRY_VERIFY(!box);
}

QTEST_MAIN(TestUnattendedUpdateCheck)
#include "tst_unattendedupdatecheck.moc"
