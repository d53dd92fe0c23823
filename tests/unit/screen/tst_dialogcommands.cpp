#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"
#include "protocol/seams/mainframelink.h"
#include "protocol/seams/screenhandlerlist.h"
#include "screen/dialogs/onelinereply.h"
#include "screen/screenhandler.h"
#include "widgets/dialog/prompt.h"
#include "widgets/dialog/questionbox.h"
#include "widgets/fields/lineedit.h"
#include "windows/placement/toplevelplacement.h"
#include "windows/placement/windowplacement.h"

#include "screenprogram.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kProgramId = 42;
constexpr int kProgramPid = 4200;

// The main window as the controllers reach it, with a record of the toasts asked of it.
class FakeMainFrame : public QObject, public IMainFrameLink
{
    Q_OBJECT

public:
    FakeMainFrame() { MainFrameLink::set(this); }
    ~FakeMainFrame() override { MainFrameLink::set(nullptr); }

    void requestScreenHandler(int, int) override {}
    QObject *mainFrameObject() override { return this; }
    QString userName() const override { return u"tester"_s; }

    QStringList toasts;

public Q_SLOTS:
    void showToast(const QString &text, int type, int durationMs)
    {
        toasts.append(u"%1|%2|%3"_s.arg(text).arg(type).arg(durationMs));
    }
};

std::unique_ptr<ScreenHandler> startProgram()
{
    return startedScreenProgram(kProgramId, kProgramPid);
}

QuestionBox *openQuestionBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QuestionBox *>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Runs the work once the modal loop of a question box is up.
void whenQuestionBoxOpens(std::function<void(QuestionBox *)> work)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, work]() {
        if (QuestionBox *box = openQuestionBox()) {
            poll->stop();
            poll->deleteLater();
            work(box);
        }
    });
    poll->start(0);
}

Prompt *openPrompt()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *prompt = qobject_cast<Prompt *>(widget);
        if (prompt && prompt->isVisible())
            return prompt;
    }
    return nullptr;
}

} // namespace

class TestDialogCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void messageBox_data();
    void messageBox();
    void messageBoxOutlivedByItsProgramSendsNothing();
    void prompt_data();
    void prompt();
    void oneLineReply_data();
    void oneLineReply();
    void error_data();
    void error();
    void messageOfThePlaceholderGoesToTheActiveForm();

private:
    TopLevelPlacement m_placement;
    FakeMainFrame *m_mainFrame = nullptr;
};

void TestDialogCommands::init()
{
    WindowPlacement::install(&m_placement);
    m_mainFrame = new FakeMainFrame;
}

void TestDialogCommands::cleanup()
{
    delete m_mainFrame;
    m_mainFrame = nullptr;
    WindowPlacement::install(nullptr);
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDialogCommands::messageBox_data()
{
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("defaultWords");
    QTest::addColumn<QString>("logo");
    QTest::addColumn<int>("reply");
    QTest::addColumn<int>("expectedButtons");
    QTest::addColumn<int>("expectedDefault");
    QTest::addColumn<int>("expectedIcon");
    QTest::addColumn<int>("click");
    QTest::addColumn<QStringList>("expectedReplies");

    const auto yes = int(QMessageBox::Yes), no = int(QMessageBox::No), abort = int(QMessageBox::Abort),
               retry = int(QMessageBox::Retry), ok = int(QMessageBox::Ok);
    QTest::newRow("yes,no with no as default")
        << u"yes,no"_s << u"no"_s << u"question"_s << 1 << (yes | no) << no << int(QMessageBox::Question)
        << yes << QStringList{u"<TRIGGERED ID=\"YES\" ENVELOPEID=\"42\"/>"_s};
    QTest::newRow("retry default, error logo")
        << u"Abort Retry"_s << u"Retry"_s << u"error"_s << 1 << (abort | retry) << retry
        << int(QMessageBox::Critical) << retry
        << QStringList{u"<TRIGGERED ID=\"RETRY\" ENVELOPEID=\"42\"/>"_s};
    QTest::newRow("last default word wins, unknown logo")
        << u"Abort Retry"_s << u"Cancel Retry"_s << u"Warn"_s << 1 << (abort | retry) << retry
        << int(QMessageBox::NoIcon) << abort << QStringList{u"<TRIGGERED ID=\"ABORT\" ENVELOPEID=\"42\"/>"_s};
    QTest::newRow("NONE holds NO, reply 0 sends nothing")
        << u"NONE"_s << QString() << u"Warning"_s << 0 << no << int(QMessageBox::NoButton)
        << int(QMessageBox::Warning) << no << QStringList();
    QTest::newRow("ok without reply") << u"Ok"_s << u"ok"_s << u"info"_s << 0 << ok << ok
                                      << int(QMessageBox::Information) << ok << QStringList();
}

void TestDialogCommands::messageBox()
{
    QFETCH(QString, buttons);
    QFETCH(QString, defaultWords);
    QFETCH(QString, logo);
    QFETCH(int, reply);
    QFETCH(int, expectedButtons);
    QFETCH(int, expectedDefault);
    QFETCH(int, expectedIcon);
    QFETCH(int, click);
    QFETCH(QStringList, expectedReplies);

    const auto handler = startProgram();
    QSignalSpy replies(handler.get(), &ScreenHandler::fglFormResponse);

    int shownButtons = 0;
    int shownDefault = -1;
    int shownIcon = -1;
    QString shownTitle;
    QString shownText;
    whenQuestionBoxOpens([&](QuestionBox *box) {
        shownButtons = int(box->standardButtons());
        QPushButton *defaultButton = box->defaultButton();
        shownDefault = defaultButton ? int(box->standardButton(defaultButton)) : int(QMessageBox::NoButton);
        shownIcon = int(box->icon());
        shownTitle = box->text();
        shownText = box->informativeText();
        box->button(QMessageBox::StandardButton(click))->click();
    });
    handler->MsgBox(u"Frage"_s, u"Speichern?"_s, logo, buttons, defaultWords, reply);

    QCOMPARE(shownButtons, expectedButtons);
    QCOMPARE(shownDefault, expectedDefault);
    QCOMPARE(shownIcon, expectedIcon);
    QCOMPARE(shownTitle, u"Frage"_s);
    QCOMPARE(shownText, u"Speichern?"_s);
    QStringList sent;
    for (const QList<QVariant> &arguments : std::as_const(replies))
        sent.append(arguments.at(0).toString());
    QCOMPARE(sent, expectedReplies);
}

void TestDialogCommands::messageBoxOutlivedByItsProgramSendsNothing()
{
    // The program stops while its question is open: the controller goes, the box closes, nothing crashes.
    ScreenHandler *handler = startProgram().release();
    QPointer<ScreenHandler> alive(handler);
    QSignalSpy replies(handler, &ScreenHandler::fglFormResponse);
    whenQuestionBoxOpens([&](QuestionBox *) { delete handler; });
    handler->MsgBox(u"Frage"_s, u"Speichern?"_s, u"question"_s, u"yes,no"_s, u"no"_s, 1);
    QVERIFY(!alive);
    QVERIFY(!openQuestionBox());
    QCOMPARE(replies.count(), 0);
}

void TestDialogCommands::prompt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expectedReply");

    QTest::newRow("value and Return")
        << u"7"_s << int(Qt::Key_Return) << u"<TRIGGERED ID=\"ACCEPT\"><SVS><SV>7</SV></SVS></TRIGGERED>"_s;
    QTest::newRow("markup is escaped")
        << u"a<b&c"_s << int(Qt::Key_Enter)
        << u"<TRIGGERED ID=\"ACCEPT\"><SVS><SV>a&lt;b&amp;c</SV></SVS></TRIGGERED>"_s;
    QTest::newRow("Escape interrupts") << u"7"_s << int(Qt::Key_Escape) << u"<TRIGGERED ID=\"INTERRUPT\"/>"_s;
}

void TestDialogCommands::prompt()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, expectedReply);

    // Without a window of its own the answer goes out at once.
    ScreenHandler handler;
    handler.setIdentity(kProgramId, kProgramPid);
    QSignalSpy replies(&handler, &ScreenHandler::fglFormResponse);

    handler.createPrompt(u"Nr:"_s, 0, 0, QString());
    Prompt *prompt = openPrompt();
    QVERIFY(prompt);
    QCOMPARE(handler.prompt(), prompt);

    QTest::keyClicks(prompt->inputLine(), typed);
    QTest::keyClick(prompt, Qt::Key(key));

    QCOMPARE(replies.count(), 1);
    QCOMPARE(replies.at(0).at(0).toString(), expectedReply);
    QTRY_VERIFY(!handler.prompt());
}

void TestDialogCommands::oneLineReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("expected");

    QTest::newRow("indented document")
        << u"<TRIGGERED ID=\"ACCEPT\">\n <SVS>\n  <SV>7</SV>\n </SVS>\n</TRIGGERED>\n"_s
        << u"<TRIGGERED ID=\"ACCEPT\"><SVS><SV>7</SV></SVS></TRIGGERED>"_s;
    QTest::newRow("line break in a value")
        << u"<TRIGGERED ID=\"ACCEPT\">\n <SVS>\n  <SV>a\nb</SV>\n </SVS>\n</TRIGGERED>"_s
        << u"<TRIGGERED ID=\"ACCEPT\"><SVS><SV>a&#x0A;b</SV></SVS></TRIGGERED>"_s;
    QTest::newRow("not a document") << u"<TRIGGERED\nID="_s << u"<TRIGGERED&#x0A;ID="_s;
}

void TestDialogCommands::oneLineReply()
{
    QFETCH(QString, reply);
    QFETCH(QString, expected);
    QCOMPARE(::oneLineReply(reply), expected);
}

void TestDialogCommands::error_data()
{
    QTest::addColumn<bool>("formVisible");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expectedStatus");
    QTest::addColumn<QStringList>("expectedToasts");

    QTest::newRow("visible form: bold on the status bar")
        << true << u"Kunde fehlt"_s << u"<strong> Kunde fehlt</strong>"_s << QStringList();
    QTest::newRow("markup shown literally")
        << true << u"<b>a & b</b>"_s << u"<strong> &lt;b&gt;a &amp; b&lt;/b&gt;</strong>"_s << QStringList();
    QTest::newRow("hidden form: warning toast")
        << false << u"a < b"_s << QString() << QStringList{u"a &lt; b|2|5000"_s};
    QTest::newRow("empty text: nothing") << true << QString() << QString() << QStringList();
}

void TestDialogCommands::error()
{
    QFETCH(bool, formVisible);
    QFETCH(QString, text);
    QFETCH(QString, expectedStatus);
    QFETCH(QStringList, expectedToasts);

    const auto handler = startProgram();
    handler->createWindow(u"w_kunden"_s);
    FglForm *form = handler->currentForm();
    QVERIFY(form);
    if (formVisible) {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    handler->displayError(text);
    QCoreApplication::processEvents();

    QCOMPARE(form->formStatusBar()->messageLabel()->text(), expectedStatus);
    QCOMPARE(m_mainFrame->toasts, expectedToasts);
}

void TestDialogCommands::messageOfThePlaceholderGoesToTheActiveForm()
{
    const auto handler = startProgram();
    const auto other = std::make_unique<FglForm>(u"w_other"_s);
    other->show();
    QApplication::setActiveWindow(other.get());
    QVERIFY(QTest::qWaitForWindowActive(other.get()));

    handler->displayMessage(u"Bitte warten"_s);
    QCOMPARE(other->formStatusBar()->messageLabel()->text(), u" Bitte warten"_s);
    QVERIFY(handler->currentForm()->formStatusBar()->messageLabel()->text().isEmpty());

    // No form window active: the message is dropped.
    other->hide();
    QApplication::setActiveWindow(nullptr);
    handler->displayMessage(u"verloren"_s);
    QCOMPARE(other->formStatusBar()->messageLabel()->text(), u" Bitte warten"_s);
}

QTEST_MAIN(TestDialogCommands)
#include "tst_dialogcommands.moc"
