// nyx-test: x11
#include "core/startup/sessionmarker.h"
#include "forms/fglform.h"
#include "protocol/seams/screenhandlerlist.h"
#include "protocol/ssh/quitrequest.h"
#include "screen/screenhandler.h"
#include "shell/mainframe/mainframe.h"
#include "widgets/menu/ringmenu.h"

#include "replyrecorder.h"
#include "toplevelwidgets.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCloseAttempts = 10;
constexpr int kCloseAttemptWaitMs = 1000;

// A program as the protocol engine starts it, registered with the main window: the placeholder window,
// then the windows named, each shown.
ScreenHandler *startProgram(MainFrame &frame, int id, ReplyRecorder *target, const QStringList &windows)
{
    frame.requestScreenHandler(id, id * 100);
    auto *handler = qobject_cast<ScreenHandler *>(ScreenHandlerList::find(id, id * 100));
    handler->setDirectReplyTarget(target);
    handler->createWindow(u"dummy_korvel"_s, QString(), 0, 0, 100, 100, QString(), QString::number(id));
    for (const QString &name : windows) {
        handler->createWindow(name, QString(), 0, 0, 100, 100, QString(), QString::number(id));
        handler->currentForm()->show();
    }
    return handler;
}

QMessageBox *quitQuestion()
{
    return visibleTopLevel<QMessageBox>();
}

} // namespace

class TestMainFrameClose : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void usersCloseWithoutTrayQuits();
    void quitStopsEveryProgramOnce_data();
    void quitStopsEveryProgramOnce();
};

// Closing the main window from the window manager (Alt+F4 under openbox) is the user's close: without a
// tray icon the hidden window could never be reached again, so the client quits in order.
void TestMainFrameClose::usersCloseWithoutTrayQuits()
{
    QVERIFY2(!QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}),
             "xdotool is needed for this test");
    NYX::writeSessionMarker();
    std::optional<int> endedWith;
    MainFrame frame;
    frame.setProcessEnd([&endedWith](int code) { endedWith = code; });
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const QString window = QString::number(frame.winId());
    // The window manager takes Alt+F4 only once it has given the window the focus; on a loaded machine
    // that can lag behind the activation, so the user presses again until the client ends.
    for (int attempt = 0; attempt < kCloseAttempts && !endedWith; ++attempt) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), window});
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
        QTest::qWaitFor([&endedWith] { return endedWith.has_value(); }, kCloseAttemptWaitMs);
    }
    QCOMPARE(endedWith, std::optional<int>(0));
    QVERIFY(NYX::quitRequested());
    QVERIFY(!QFile::exists(NYX::sessionMarkerPath()));
}

void TestMainFrameClose::quitStopsEveryProgramOnce_data()
{
    QTest::addColumn<bool>("withWindows");
    QTest::newRow("program windows open, quit confirmed") << true;
    QTest::newRow("only the placeholder windows") << false;
}

// Every connected program gets its one stop reply before the client ends, whether the user had to confirm
// the quit or not; the windows go with the client, so their closes ask the programs nothing (no INTERRUPT,
// no menu option chosen).
void TestMainFrameClose::quitStopsEveryProgramOnce()
{
    QFETCH(bool, withWindows);
    std::optional<int> endedWith;
    MainFrame frame;
    frame.setProcessEnd([&endedWith](int code) { endedWith = code; });

    ReplyRecorder first;
    ReplyRecorder second;
    ScreenHandler *inInput =
        startProgram(frame, 1, &first, withWindows ? QStringList{u"w_auftrag"_s} : QStringList{});
    ScreenHandler *inMenu =
        startProgram(frame, 2, &second, withWindows ? QStringList{u"w_lager"_s} : QStringList{});
    QPointer<QPushButton> exitOption;
    if (withWindows) {
        inInput->currentForm()->pushInteractionState(FglForm::InputState);
        FglForm *menuForm = inMenu->currentForm();
        menuForm->pushInteractionState(FglForm::MenuState);
        auto *menu = new RingMenu(u"Lager"_s, menuForm, QString(), menuForm);
        exitOption = menu->createButton(9, u"Abbrechen"_s, QString());
        menuForm->ringMenus.append(menu);
    }
    const QList<QPointer<FglForm>> forms = {inInput->currentForm(), inMenu->currentForm()};

    frame.closeAction();
    if (withWindows) {
        QVERIFY(!endedWith);
        QMessageBox *question = quitQuestion();
        QVERIFY(question);
        question->buttons().at(0)->click(); // Yes
    }
    QCOMPARE(endedWith, std::optional<int>(0));
    QCOMPARE(first.replies, QStringList{u"<TRIGGERED ID=\"-999\" ENVELOPEID=\"1\"/>"_s});
    QCOMPARE(second.replies, QStringList{u"<TRIGGERED ID=\"-999\" ENVELOPEID=\"2\"/>"_s});
    QTest::qWait(0);
    QVERIFY(!exitOption || !exitOption->isDown()); // a menu choice starts by pressing the option
    for (const QPointer<FglForm> &form : forms) {
        QVERIFY(form);
        QVERIFY(form->eventQueue.isEmpty());
        QVERIFY(!form->isVisible());
    }
    frame.deleteScreenHandler(1, 100);
    frame.deleteScreenHandler(2, 200);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    QApplication::setQuitOnLastWindowClosed(false);
    TestMainFrameClose test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainframeclose.moc"
