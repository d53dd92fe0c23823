/*
 * Checks Dialog both as a free message box and as the window of a 4GL form. The message box tests
 * cover the width of the message, the lookup of buttons and their actions, keys, and closing. The
 * form tests put a FakeDialogForm behind the dialog, which reports a chosen interaction state and
 * records the events it is given, so a test can tell whether a close clicked an option, raised an
 * event, queued one or really closed the window. Width checks rely on the 600 pixel screen that
 * main sets up before the application object exists.
 */
#include "widgets/actions/action.h"
#include "widgets/context/context.h"
#include "widgets/dialog/dialog.h"
#include "widgets/dialog/dialogformhost.h"
#include "widgets/dialog/dialogkeyblocker.h"
#include "widgets/dialog/hardcopyactions.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// A 4GL form window as a Dialog sees it: its interaction state, and the events it is given.
class FakeDialogForm : public QWidget, public DialogFormHost
{
public:
    // A test sets these two before the user's close, because the dialog asks for them to decide
    // what that close means.
    int state = Context::None;
    bool dialogRegistered = false;
    // Raised and queued events are kept apart, since the tests check which of the two ways an
    // event took as well as its content.
    QList<Fgl::Event> raised;
    QList<Fgl::Event> queued;

    int interactionState() const override { return state; }
    bool hasRegisteredDialog() const override { return dialogRegistered; }
    void raiseFieldEvent(const Fgl::Event &event, QWidget *) override { raised.append(event); }
    // Returning true tells the dialog that the event was taken.
    bool queueFieldEvent(const Fgl::Event &event) override
    {
        queued.append(event);
        return true;
    }
};

// Long enough to wrap at the limits of 292, 392 and 160 pixels used below, so the label has to
// come close to its limit.
const QString kLongMessage = QStringLiteral(
    "Der Auftrag kann nicht gebucht werden, weil der Kunde gesperrt ist und der Kreditrahmen des Kunden "
    "ueberschritten wurde. Bitte wenden Sie sich an die Buchhaltung, bevor Sie den Auftrag erneut buchen. "
    "Die Sperre wurde am Montag von der Debitorenbuchhaltung eingetragen.");

// Without a parent the caller owns the box. Tests that keep it open hold it in a unique_ptr; tests
// that expect it to delete itself on closing watch it through a QPointer, as a second owner would
// delete it twice.
Dialog *messageBox(const QString &text = QStringLiteral("Wirklich beenden?"), QWidget *parent = nullptr)
{
    return new Dialog(QStringLiteral("Frage"), text, QString(), QStringLiteral("information"), parent,
                      Qt::Window | Qt::WindowStaysOnTopHint, true);
}

// Keys, shortcuts and focus work only in an active window, so tests that need them call this first
// and stop if it returns false.
bool showAndActivate(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class TestDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageWidthLimit_data();
    void messageWidthLimit();
    void windowMessageIsCappedByItsScreen();
    void backslashNStartsANewLine();
    void embeddedDialogFitsItsParent_data();
    void embeddedDialogFitsItsParent();
    void getActionFindsTheLastButtonIgnoringCase();
    void getActionMissReturnsOneInertAction();
    void messageBoxKeys_data();
    void messageBoxKeys();
    void everyMessageBoxButtonCloses();
    void arrowKeysCycleOverVisibleButtons_data();
    void arrowKeysCycleOverVisibleButtons();
    void hideFirstShowAll();
    void actionsOfEnabledButtons();
    void userCloseOf4glDialog_data();
    void userCloseOf4glDialog();
    void closeChoosesAnExitOptionWithoutButtonToo();
    void keyBlockerSwallowsKeysForItsTime();
    void contextMenuOffersHardCopies();
};

void TestDialog::messageWidthLimit_data()
{
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("limit");
    // The limit is two thirds of the screen width less 108, but not above the cap: 1920 * 2 / 3 -
    // 108 = 1172, so 800 stays.
    QTest::newRow("full hd screen keeps the cap") << 800 << 1920 << 800;
    // 1200 * 2 / 3 - 108 = 692, which is below the cap and therefore wins.
    QTest::newRow("1200 px screen") << 800 << 1200 << 692;
    // 300 * 2 / 3 - 108 = 92, which is raised to the minimum of 160.
    QTest::newRow("tiny screen stops at the minimum") << 800 << 300 << 160;
    // A width of 0 stands for an unknown screen; the formula is skipped, as it would otherwise end
    // at the minimum.
    QTest::newRow("no screen") << 800 << 0 << 800;
    QTest::newRow("lowered cap") << 392 << 1920 << 392;
}

void TestDialog::messageWidthLimit()
{
    QFETCH(int, cap);
    QFETCH(int, screenWidth);
    QFETCH(int, limit);
    QCOMPARE(Dialog::messageWidthLimit(cap, screenWidth), limit);
}

void TestDialog::windowMessageIsCappedByItsScreen()
{
    // The test runs on one screen 600 px wide: 600 * 2 / 3 - 108 = 292.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().width(), 600);
    std::unique_ptr<Dialog> wide(messageBox(kLongMessage));
    const int width = wide->messageLabel()->width();
    // The lower bound, 292 * 3 / 4 = 219, catches a label that wraps far too early although there
    // is room.
    QVERIFY2(width <= 292 && width > 292 * 3 / 4, qPrintable(QString::number(width)));
    // The label must reserve the height its wrapped text needs at this width, or the last lines
    // would be cut off.
    QVERIFY(wide->messageLabel()->minimumHeight() >= wide->messageLabel()->heightForWidth(width));
    QVERIFY(wide->width() < 600);

    std::unique_ptr<Dialog> narrow(messageBox(QStringLiteral("Ok?")));
    QVERIFY(narrow->messageLabel()->width() < 292);
    // A short text keeps its natural width; the limit is a maximum and not a fixed size.
    QCOMPARE(narrow->messageLabel()->width(), narrow->messageLabel()->sizeHint().width());
}

void TestDialog::backslashNStartsANewLine()
{
    // The doubled backslash puts two characters into the text, a backslash and an n, which the
    // dialog has to turn into one real line break.
    std::unique_ptr<Dialog> dialog(messageBox(QStringLiteral("Erste Zeile.\\nZweite Zeile.")));
    QCOMPARE(dialog->messageLabel()->text(), QStringLiteral("Erste Zeile.\nZweite Zeile."));
}

void TestDialog::embeddedDialogFitsItsParent_data()
{
    QTest::addColumn<int>("parentWidth");
    QTest::addColumn<int>("messageLimit");
    // Inside a form the parent's full width counts, without the two thirds: 500 - 108 = 392. For
    // the next row 200 - 108 = 92, which is raised to 160.
    QTest::newRow("500 px form") << 500 << 392;
    QTest::newRow("200 px form") << 200 << 160;
}

void TestDialog::embeddedDialogFitsItsParent()
{
    QFETCH(int, parentWidth);
    QFETCH(int, messageLimit);

    FakeDialogForm form;
    form.resize(parentWidth, 400);
    auto *dialog = new Dialog(QStringLiteral("Kunden"), kLongMessage, QString(), QString(), &form,
                              Qt::FramelessWindowHint, true);
    // Turns the dialog from a window into a plain child widget, so its position is now relative to
    // the form. The form still owns and deletes it.
    dialog->setParent(&form, Qt::Widget);
    // Starts at the form's right edge, completely outside the visible area, so that fitToParent
    // has to move it back.
    dialog->move(parentWidth, 350);
    dialog->fitToParent();

    QCOMPARE(dialog->maxMessageWidth, messageLimit);
    const int width = dialog->messageLabel()->width();
    QVERIFY2(width <= messageLimit && width > messageLimit * 3 / 4, qPrintable(QString::number(width)));
    QVERIFY(dialog->x() >= 0 && dialog->y() >= 0);
    // If the dialog is wider than the form, the difference is negative and qMax makes 0 the only
    // position allowed, which keeps the left edge visible. The next check does the same for the
    // height.
    QVERIFY(dialog->x() <= qMax(0, parentWidth - dialog->width()));
    QVERIFY(dialog->y() <= qMax(0, 400 - dialog->height()));
}

void TestDialog::getActionFindsTheLastButtonIgnoringCase()
{
    std::unique_ptr<Dialog> dialog(messageBox());
    QPushButton *first = dialog->createButton(1, QStringLiteral("Ok"), QString(), QString());
    QPushButton *second = dialog->createButton(2, QStringLiteral("Ok"), QString(), QString());
    // Both buttons match apart from case. The one created last wins, so the action must belong to
    // the second button.
    Action *action = dialog->getAction(QStringLiteral("OK"));
    QVERIFY(action->isEnabled());
    QVERIFY(second->actions().contains(action));
    QVERIFY(!first->actions().contains(action));
}

void TestDialog::getActionMissReturnsOneInertAction()
{
    auto *dialog = messageBox();
    QPushButton *f1 = dialog->createButton(1, QStringLiteral("F1"), QString(), QString());
    dialog->createButton(2, QStringLiteral("Ok"), QString(), QString());
    QVERIFY(showAndActivate(dialog));

    // A function-key text names its action by the key code, so the text itself finds nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no button .* 'F1'")));
    Action *miss = dialog->getAction(QStringLiteral("F1"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no button .* 'weiter'")));
    // Two different misses return the same object, so repeated failed lookups do not pile up
    // actions. Each miss also has to log its warning, because an expected message that does not
    // arrive fails the test.
    QCOMPARE(dialog->getAction(QStringLiteral("weiter")), miss);
    QVERIFY(miss);
    // Being a child of the dialog, the action is deleted with it and callers need not free it.
    QCOMPARE(miss->parent(), dialog);
    QVERIFY(!f1->actions().contains(miss));
    QVERIFY(!miss->isEnabled());

    QPointer<Dialog> guard(dialog);
    // Callers may connect the result of a miss and give it a shortcut without checking it. Since
    // the action is disabled, neither trigger nor the F12 key reaches close, and the dialog stays
    // open.
    connect(miss, &QAction::triggered, dialog, &QWidget::close);
    miss->setShortcut(QKeySequence(Qt::Key_F12));
    miss->trigger();
    QTest::keyClick(dialog, Qt::Key_F12);
    QVERIFY(dialog->isVisible());
    delete guard.data();
}

void TestDialog::messageBoxKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("answer");
    // F12 and Escape arrive through shortcuts set on the actions, while J and N come from the
    // button texts alone and work without Alt.
    QTest::newRow("F12 confirms") << int(Qt::Key_F12) << "ja";
    QTest::newRow("escape cancels") << int(Qt::Key_Escape) << "nein";
    QTest::newRow("mnemonic J") << int(Qt::Key_J) << "ja";
    QTest::newRow("mnemonic N") << int(Qt::Key_N) << "nein";
}

void TestDialog::messageBoxKeys()
{
    QFETCH(int, key);
    QFETCH(QString, answer);

    QPointer<Dialog> dialog = messageBox();
    QPushButton *yes =
        dialog->createButton(1, QStringLiteral("Ja"), QString(), QStringLiteral("ok_gruen.png"));
    dialog->createButton(2, QStringLiteral("Nein"), QString(), QStringLiteral("abbrechen_rot.png"));
    // The button marks its first letter as the mnemonic, yet the lookups below still use the text
    // without the ampersand.
    QCOMPARE(yes->text(), QStringLiteral("&Ja"));

    QStringList answers;
    Action *confirm = dialog->getAction(QStringLiteral("JA"));
    confirm->setShortcut(QKeySequence(Qt::Key_F12));
    // Slots run in the order they were connected, so the answer is recorded before the dialog
    // closes.
    connect(confirm, &QAction::triggered, this, [&answers] { answers << QStringLiteral("ja"); });
    connect(confirm, &QAction::triggered, dialog, &QWidget::close);
    Action *cancel = dialog->getAction(QStringLiteral("nein"));
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QAction::triggered, this, [&answers] { answers << QStringLiteral("nein"); });
    connect(cancel, &QAction::triggered, dialog, &QWidget::close);
    QVERIFY(showAndActivate(dialog));

    QTest::keyClick(dialog, Qt::Key(key));
    QTRY_COMPARE(answers, QStringList{answer});
    QTRY_VERIFY(dialog.isNull());
}

void TestDialog::everyMessageBoxButtonCloses()
{
    QPointer<Dialog> dialog = messageBox();
    QPushButton *help = dialog->createButton(1, QStringLiteral("F1"), QString(), QString());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no button")));
    // The lookup misses, so close is connected to the inert action and not to the button. The
    // click can close the box only if the button does so by itself.
    connect(dialog->getAction(QStringLiteral("F1")), &QAction::triggered, dialog, &QWidget::close);
    QVERIFY(showAndActivate(dialog));
    QTest::mouseClick(help, Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
}

void TestDialog::arrowKeysCycleOverVisibleButtons_data()
{
    // The columns from and to are positions in the list of created buttons, counted from 0, with
    // the hidden button included.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    // Buttons 0, 1 and 3 are visible; button 2 is hidden.
    QTest::newRow("left on the first wraps to the last") << 0 << int(Qt::Key_Left) << 3;
    QTest::newRow("right on the last wraps to the first") << 3 << int(Qt::Key_Right) << 0;
    QTest::newRow("right skips the hidden one") << 1 << int(Qt::Key_Right) << 3;
    QTest::newRow("left skips the hidden one") << 3 << int(Qt::Key_Left) << 1;
}

void TestDialog::arrowKeysCycleOverVisibleButtons()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);

    std::unique_ptr<Dialog> dialog(messageBox());
    QList<QPushButton *> buttons;
    const QStringList texts{QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei"),
                            QStringLiteral("Vier")};
    for (int i = 0; i < texts.size(); ++i)
        buttons << dialog->createButton(i + 1, texts.at(i), QString(), QString());
    dialog->hideButton(QStringLiteral("Drei"));
    QVERIFY(showAndActivate(dialog.get()));

    buttons.at(from)->setFocus();
    QVERIFY(buttons.at(from)->hasFocus());
    QTest::keyClick(buttons.at(from), Qt::Key(key));
    QTRY_VERIFY(buttons.at(to)->hasFocus());
}

void TestDialog::hideFirstShowAll()
{
    std::unique_ptr<Dialog> dialog(messageBox());
    QPushButton *first = dialog->createButton(1, QStringLiteral("Suchen"), QString(), QString());
    QPushButton *second = dialog->createButton(2, QStringLiteral("Suchen"), QString(), QString());
    QPushButton *other = dialog->createButton(3, QStringLiteral("Ende"), QString(), QString());
    dialog->hideButton(QStringLiteral("Suchen"));
    dialog->hideButton(QStringLiteral("ende")); // exact text only
    // The dialog is not shown in this test, so isVisible would be false for all buttons; isHidden
    // tells whether a button itself was hidden.
    QVERIFY(first->isHidden());
    QVERIFY(!second->isHidden());
    QVERIFY(!other->isHidden());

    // Now both buttons of the same text are hidden. Hiding took only the first match, but showing
    // has to bring back both.
    second->hide();
    dialog->showButton(QStringLiteral("Suchen"));
    QVERIFY(!first->isHidden());
    QVERIFY(!second->isHidden());
}

void TestDialog::actionsOfEnabledButtons()
{
    std::unique_ptr<Dialog> dialog(messageBox());
    dialog->createButton(1, QStringLiteral("Neu"), QString(), QString());
    // Creates an option whose button is hidden from the start. It still counts as enabled, so its
    // action belongs in the list, unlike that of the disabled button.
    QPushButton *hiddenOption = dialog->createAction(2, QStringLiteral("Intern"));
    QPushButton *disabled = dialog->createButton(3, QStringLiteral("Suchen"), QString(), QString());
    disabled->setEnabled(false);
    QVERIFY(hiddenOption->isHidden());

    QStringList names;
    const QList<QAction *> actions = dialog->actions();
    for (QAction *action : actions)
        names << qobject_cast<Action *>(action)->name();
    // Names are the button texts in lower case, in the order of creation; the action's own text
    // keeps its capital letter.
    QCOMPARE(names, (QStringList{QStringLiteral("neu"), QStringLiteral("intern")}));
    QCOMPARE(dialog->getAction(QStringLiteral("intern"))->text(), QStringLiteral("Intern"));
}

void TestDialog::userCloseOf4glDialog_data()
{
    // The first four columns describe the situation, the last four the result: the option clicked,
    // the attribute of a raised event, the id of a queued event, and whether the window goes. An
    // empty text means that this did not happen.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("closedByServer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("raised");
    QTest::addColumn<QString>("queued");
    QTest::addColumn<bool>("closes");

    const QStringList withEnde{QStringLiteral("Suchen"), QStringLiteral("Ende")};
    const QStringList withoutExit{QStringLiteral("Suchen"), QStringLiteral("Weiter")};
    QTest::newRow("menu clicks Ende")
        << int(Context::Menu) << true << false << withEnde << "ende" << QString() << QString() << false;
    QTest::newRow("menu without exit leaves the menu") << int(Context::Menu) << true << false << withoutExit
                                                       << QString() << "fgl_exit_menu" << QString() << false;
    // An Ende button is present here as well, but outside a menu it is not clicked: the close
    // becomes an interrupt for the running statement.
    QTest::newRow("input interrupts")
        << int(Context::Input) << true << false << withEnde << QString() << QString() << "INTERRUPT" << false;
    QTest::newRow("display array interrupts") << int(Context::DisplayArray) << true << false << withEnde
                                              << QString() << QString() << "INTERRUPT" << false;
    // With no statement but a registered dialog, the close is sent as a menu exit even though an
    // Ende button exists.
    QTest::newRow("no statement, dialog registered") << int(Context::None) << true << false << withEnde
                                                     << QString() << "fgl_exit_menu" << QString() << false;
    QTest::newRow("no statement, no dialog")
        << int(Context::None) << false << false << withEnde << QString() << QString() << QString() << true;
    // The same menu as in the first row; the server's flag overrides it, and the window closes
    // without a click or an event.
    QTest::newRow("closed by the server")
        << int(Context::Menu) << true << true << withEnde << QString() << QString() << QString() << true;
}

void TestDialog::userCloseOf4glDialog()
{
    QFETCH(int, state);
    QFETCH(bool, registered);
    QFETCH(bool, closedByServer);
    QFETCH(QStringList, texts);
    QFETCH(QString, clicked);
    QFETCH(QString, raised);
    QFETCH(QString, queued);
    QFETCH(bool, closes);

    FakeDialogForm form;
    form.state = state;
    form.dialogRegistered = registered;
    QPointer<Dialog> dialog = new Dialog(QStringLiteral("Kunden"), QString(), QString(), QString(), &form,
                                         Qt::Window | Qt::WindowStaysOnTopHint, true);
    QStringList triggered;
    for (int i = 0; i < texts.size(); ++i) {
        dialog->createButton(i + 1, texts.at(i), QString(), QString());
        Action *action = dialog->getAction(texts.at(i).toLower());
        connect(action, &QAction::triggered, this, [&triggered, action] { triggered << action->name(); });
    }
    QVERIFY(showAndActivate(dialog));
    // Set only after the window is up, just before the close, so it is the close itself that has
    // to look at it.
    dialog->closedByServer = closedByServer;

    // Escape stands in for the user closing the window, since no action here has it as a shortcut.
    QTest::keyClick(dialog, Qt::Key_Escape);
    if (closes) {
        QTRY_VERIFY(dialog.isNull());
    } else {
        QVERIFY(dialog->isVisible());
    }
    if (!clicked.isEmpty())
        QTRY_COMPARE(triggered, QStringList{clicked});
    else
        QCOMPARE(triggered, QStringList());
    // At most one event may come out of a close; a second one would make the program react twice.
    QCOMPARE(form.raised.size(), raised.isEmpty() ? 0 : 1);
    if (!raised.isEmpty()) {
        QCOMPARE(form.raised.first().type, Fgl::MenuAction);
        QCOMPARE(form.raised.first().attribute, raised);
    }
    QCOMPARE(form.queued.size(), queued.isEmpty() ? 0 : 1);
    if (!queued.isEmpty()) {
        // The interrupt is identified by its id, while its type stays 0.
        QCOMPARE(int(form.queued.first().type), 0);
        QCOMPARE(form.queued.first().id, queued);
    }
    // If the dialog has already deleted itself, the guarded pointer is null and this does nothing.
    delete dialog.data();
}

// A MENU's exit option that the program sent as a MENUACTION is a hidden button without a click of its own:
// the user's close still chooses it.
void TestDialog::closeChoosesAnExitOptionWithoutButtonToo()
{
    FakeDialogForm form;
    form.state = Context::Menu;
    form.dialogRegistered = true;
    QPointer<Dialog> dialog = new Dialog(QStringLiteral("Kunden"), QString(), QString(), QString(), &form,
                                         Qt::Window | Qt::WindowStaysOnTopHint, true);
    dialog->createButton(1, QStringLiteral("Suchen"), QString(), QString());
    dialog->createAction(2, QStringLiteral("Ende"));
    QStringList triggered;
    for (const QString &name : {QStringLiteral("suchen"), QStringLiteral("ende")}) {
        Action *action = dialog->getAction(name);
        connect(action, &QAction::triggered, this, [&triggered, action] { triggered << action->name(); });
    }
    QVERIFY(showAndActivate(dialog));

    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_COMPARE(triggered, QStringList{QStringLiteral("ende")});
    QVERIFY(dialog->isVisible());
    // The hidden option was found, so the fallback event for a menu without an exit must not be
    // sent too.
    QVERIFY(form.raised.isEmpty());
    delete dialog.data();
}

void TestDialog::keyBlockerSwallowsKeysForItsTime()
{
    QPointer<Dialog> dialog = messageBox();
    QPushButton *yes = dialog->createButton(1, QStringLiteral("Ja"), QString(), QString());
    QSignalSpy clicks(yes, &QPushButton::clicked);
    QVERIFY(showAndActivate(dialog));
    yes->setFocus();

    // Blocks keys for 50 ms. The blocker is a child of the dialog and deletes itself when the time
    // is up, so its destruction marks the end of the block.
    installDialogKeyBlocker(dialog, 50);
    auto *blocker = dialog->findChild<DialogKeyBlocker *>();
    QVERIFY(blocker);
    // Has to watch before the time runs out, or the signal would be missed and the wait below
    // would fail.
    QSignalSpy blockerGone(blocker, &QObject::destroyed);
    // Return, the mnemonic J and the space bar would each press the focused button if they got
    // through.
    QTest::keyClick(yes, Qt::Key_Return);
    QTest::keyClick(yes, Qt::Key_J);
    QTest::keyClick(yes, Qt::Key_Space);
    // Gives a delayed click the chance to show up, while staying below the 50 ms of the block.
    QTest::qWait(20);
    QCOMPARE(clicks.count(), 0);
    QVERIFY(dialog->isVisible());

    QVERIFY(blockerGone.wait());
    // The same key that was swallowed before now clicks the button, and the message box closes
    // with it.
    QTest::keyClick(yes, Qt::Key_J);
    QTRY_COMPARE(clicks.count(), 1);
    QTRY_VERIFY(dialog.isNull());
}

void TestDialog::contextMenuOffersHardCopies()
{
    QStringList done;
    QWidget *target = nullptr;
    // Builds one callback per entry: the label is copied into it, while the list and the target
    // are shared by reference.
    auto record = [&done, &target](const QString &what) {
        return [&done, &target, what](QWidget *widget) {
            done << what;
            target = widget;
        };
    };
    setHardCopyActions(
        {record(QStringLiteral("save")), record(QStringLiteral("print")), record(QStringLiteral("copy"))});

    std::unique_ptr<Dialog> dialog(messageBox());
    QVERIFY(showAndActivate(dialog.get()));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), dialog->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(dialog.get(), &event);
    QVERIFY(event.isAccepted());
    // The menu is a child of the dialog and is still there after sendEvent has returned, so its
    // entries can be triggered from here without a nested event loop.
    auto *menu = dialog->findChild<QMenu *>();
    QVERIFY(menu);
    QStringList texts;
    const QList<QAction *> entries = menu->actions();
    for (QAction *entry : entries) {
        texts << entry->text();
        entry->trigger();
    }
    QCOMPARE(texts, (QStringList{QStringLiteral("&Save Hard Copy"), QStringLiteral("&Print Hard Copy"),
                                 QStringLiteral("Copy Hard Copy to Clip&board")}));
    // Matches the order in which the callbacks were registered, which shows that each entry is
    // wired to its own one.
    QCOMPARE(done, (QStringList{QStringLiteral("save"), QStringLiteral("print"), QStringLiteral("copy")}));
    QCOMPARE(target, dialog.get());
    // The actions are shared by all dialogs and refer to local variables of this test, so they
    // must be taken out before it returns.
    setHardCopyActions({});
}

// Replaces the usual QTEST_MAIN, because the platform settings are read when the application
// object is constructed and have to be in the environment before that.
int main(int argc, char **argv)
{
    // One screen of 600 x 800 pixels, so that the screen's share of the message width is the cap.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=") +
                                   QByteArray(NYX_TEST_FIXTURES_DIR "/menus/narrowscreen.json"));
    QApplication app(argc, argv);
    TestDialog test;
    // The result is 0 if all tests passed, otherwise the number of failures, and becomes the exit
    // code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialog.moc"
