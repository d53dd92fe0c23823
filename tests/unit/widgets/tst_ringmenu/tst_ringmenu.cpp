/*
 * Checks how a RingMenu, and a Dialog standing in for one, choose, hide, focus and draw their
 * options. KundenMenu supplies a form with three options, and the ids of the chosen ones collect
 * in log.chosenIds. Tests that send keys or look at the focus call showEnabled() first, because
 * the menu starts out hidden and disabled; tests of icons, colours and tooltips use a bare
 * RingMenu on a FakeMenuForm. Choices and many focus moves are polled, since they may complete
 * after the call returns. The tracing checked by the last test has to be switched on before the
 * first menu is made.
 */
#include "menufixture.h"

#include "support/stderrcapture.h"
#include "widgets/actions/action.h"
#include "widgets/context/context.h"
#include "widgets/dialog/dialog.h"
#include "widgets/menu/menutext.h"
#include "widgets/menu/ringmenu.h"
#include "appearance/styling/buttonkind.h"
#include "appearance/styling/buttonstylesheet.h"
#include "appearance/theme/colorroles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// A program window with its ring menu enabled, as the form shows it while the MENU waits.
struct KundenMenu
{
    // Destroyed after log, in reverse order of declaration, and it deletes the menu as its child.
    // The connections made by log end with log, so no action can reach it afterwards.
    FakeMenuForm form;
    RingMenu *menu = nullptr;
    MenuEventLog log;

    // The options at index 0, 1 and 2 have the ids 1, 2 and 3, so an expected id in the tests is
    // the index plus one.
    KundenMenu()
    {
        auto *row = new QHBoxLayout(&form);
        row->addStretch();
        menu = new RingMenu(QStringLiteral("Kunden"), &form, QString());
        row->addWidget(menu);
        log.addRingMenuOption(menu, 1, QStringLiteral("Neu"), QStringLiteral("Neuen Kunden anlegen"),
                              {QStringLiteral("3005")});
        log.addRingMenuOption(menu, 2, QStringLiteral("Suchen"), QStringLiteral("Kunden suchen"), {});
        log.addRingMenuOption(menu, 3, QStringLiteral("Ende"), QStringLiteral("Programm beenden"),
                              {QStringLiteral("27")});
    }

    // Enables the menu before the window appears and then waits until the window is active;
    // hasFocus() is false for widgets in an inactive window, and shortcuts need the active window
    // too.
    bool showEnabled()
    {
        menu->setEnabled(true);
        menu->show();
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    }

    // Hidden options keep their index: 0 is Neu, 1 Suchen and 2 Ende.
    QPushButton *option(int index) const { return menu->buttons().at(index); }
};

// Returns the button texts as stored, including the ampersand the menu puts in front.
QStringList captions(const QList<QPushButton *> &buttons)
{
    QStringList result;
    for (const QPushButton *button : buttons)
        result << button->text();
    return result;
}

QStringList hiddenCaptions(const QList<QPushButton *> &buttons)
{
    QStringList result;
    for (const QPushButton *button : buttons) {
        // isHidden() reports that the button itself was hidden. Testing for visibility instead
        // would also list the options of a menu that is not on screen yet.
        if (button->isHidden())
            result << button->text();
    }
    return result;
}

} // namespace

// initTestCase runs before the first test; the others follow in the order declared here, each
// _data slot just before its test.
class TestRingMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void kundenOptions();
    void kundenChoices_data();
    void kundenChoices();
    void kundenHideShowNextAll();
    void kundenAsDialog_data();
    void kundenAsDialog();
    void iconTableDecidesKindAndImage_data();
    void iconTableDecidesKindAndImage();
    void optionSquareHasTheModuleColour_data();
    void optionSquareHasTheModuleColour();
    void tooltipCarriesTheKnownShortcut();
    void createActionStaysHiddenUntilShown();
    void getActionMissIsLoggedAndInert();
    void hideButtonsPropertyFromStyleSheet_data();
    void hideButtonsPropertyFromStyleSheet();
    void menuStyleNone();
    void upDownWrapOverVisibleOptions_data();
    void upDownWrapOverVisibleOptions();
    void nextOptionOnHiddenOptionWaitsForShow();
    void nextOptionWhileMenuHiddenWaitsForEnable();
    void armedOptionTakesTheFocusBack();
    void nextOptionOnTheFocusedOptionDisarms();
    void focusReturnsToTheLastOption();
    void foldedIconNames_data();
    void foldedIconNames();
    void menuTraceLines();
};

// Doing this in menuTraceLines() would be too late, as the earlier tests have created menus by
// then.
void TestRingMenu::initTestCase()
{
    // Read once per process, before the first menu is made.
    qputenv("NYX_MENUTRACE", "1");
}

void TestRingMenu::kundenOptions()
{
    KundenMenu kunden;
    // The ampersand marks the first letter as the mnemonic, which is what lets the letter keys
    // choose. The action names stay without it, as the lookups below show.
    QCOMPARE(captions(kunden.menu->buttons()),
             (QStringList{QStringLiteral("&Neu"), QStringLiteral("&Suchen"), QStringLiteral("&Ende")}));
    QCOMPARE(kunden.menu->actions().size(), 3);
    QCOMPARE(kunden.log.registered.size(), 3);
    // KEYS 3005 make F6 the third accelerator of Neu; KEYS 27 (escape) make none.
    QCOMPARE(kunden.menu->getAction(QStringLiteral("neu"))->acceleratorName3(), QStringLiteral("F6"));
    // The third accelerator is the sole shortcut of this action; setting its name is enough to
    // make it active.
    QCOMPARE(kunden.menu->getAction(QStringLiteral("neu"))->shortcuts(),
             QList<QKeySequence>{QKeySequence(Qt::Key_F6)});
    QVERIFY(kunden.menu->getAction(QStringLiteral("ende"))->shortcuts().isEmpty());
    QVERIFY(!kunden.menu->isEnabled());
    QVERIFY(kunden.menu->isHidden());
}

void TestRingMenu::kundenChoices_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("id");
    QTest::newRow("click Suchen") << "click"
                                  << "2";
    QTest::newRow("F6 chooses Neu") << "f6"
                                    << "1";
    QTest::newRow("letter S chooses Suchen") << "s"
                                             << "2";
    QTest::newRow("letter E chooses Ende") << "e"
                                           << "3";
    QTest::newRow("Return on the focused option") << "return"
                                                  << "2";
    QTest::newRow("Space on the focused option") << "space"
                                                 << "2";
}

// Sends one kind of input per row and expects a single id in the log, so an input that triggers
// twice fails as well.
void TestRingMenu::kundenChoices()
{
    QFETCH(QString, how);
    QFETCH(QString, id);

    KundenMenu kunden;
    QVERIFY(kunden.showEnabled());
    QPushButton *suchen = kunden.option(1);
    if (how == QLatin1String("click")) {
        QTest::mouseClick(suchen, Qt::LeftButton);
    } else if (how == QLatin1String("f6")) {
        // Sent to the form and not to an option: function keys and letters have to work wherever
        // the focus is in the window.
        QTest::keyClick(&kunden.form, Qt::Key_F6);
    } else if (how == QLatin1String("s")) {
        QTest::keyClick(&kunden.form, Qt::Key_S);
    } else if (how == QLatin1String("e")) {
        QTest::keyClick(&kunden.form, Qt::Key_E);
    } else {
        // Return and Space act on the focused button, so Suchen takes the focus first. Both rows
        // expect its id, 2.
        suchen->setFocus();
        QTest::keyClick(suchen, how == QLatin1String("return") ? Qt::Key_Return : Qt::Key_Space);
    }
    QTRY_COMPARE(kunden.log.chosenIds, QStringList{id});
}

void TestRingMenu::kundenHideShowNextAll()
{
    KundenMenu kunden;
    // Created after the options were added, so their signals are not counted.
    QSignalSpy changed(kunden.menu, &RingMenu::buttonsChanged);
    QVERIFY(kunden.showEnabled());

    kunden.menu->hideButton(QStringLiteral("_ALL_"));
    QCOMPARE(hiddenCaptions(kunden.menu->buttons()).size(), 3);
    kunden.menu->showButton(QStringLiteral("Suchen"));
    QCOMPARE(hiddenCaptions(kunden.menu->buttons()),
             (QStringList{QStringLiteral("&Neu"), QStringLiteral("&Ende")}));
    kunden.menu->hideButton(QStringLiteral("gibt es nicht"));
    // One signal per call: hiding all, showing one, and also the call whose name matches no
    // option. Hiding three options at once still counts as one.
    QCOMPARE(changed.count(), 3);

    // The exit option of the program stays hidden when every option is shown again.
    kunden.log.addRingMenuOption(kunden.menu, 4, QStringLiteral("fgl_exit_menu"), QString(), {});
    kunden.menu->hideButton(QStringLiteral("fgl_exit_menu"));
    // The word for all options is recognised in any case, here "_All_" after "_ALL_" above.
    kunden.menu->showButton(QStringLiteral("_All_"));
    QCOMPARE(hiddenCaptions(kunden.menu->buttons()), QStringList{QStringLiteral("&fgl_exit_menu")});

    // NEXT OPTION: the controller arms the name and selects it.
    kunden.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&kunden.form));
    // Starts at another option, so that the focus on Ende below can come only from selectButton().
    kunden.option(0)->setFocus();
    QVERIFY(kunden.option(0)->hasFocus());
    kunden.menu->armedOption = QStringLiteral("Ende");
    // True means the option exists and can take the focus. The armed name is cleared once the
    // focus has arrived, and an unknown name gives false.
    QVERIFY(kunden.menu->selectButton(kunden.menu->armedOption));
    QTRY_VERIFY(kunden.option(2)->hasFocus());
    QCOMPARE(kunden.menu->armedOption, QString());
    QVERIFY(!kunden.menu->selectButton(QStringLiteral("Löschen")));
    // Selecting moves the focus and does not trigger the action.
    QVERIFY(kunden.log.chosenIds.isEmpty());
}

void TestRingMenu::kundenAsDialog_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("id");
    QTest::newRow("click Suchen") << "click"
                                  << "2";
    QTest::newRow("letter S chooses Suchen") << "s"
                                             << "2";
    QTest::newRow("Return on the focused option") << "return"
                                                  << "2";
    QTest::newRow("escape leaves by Ende") << "escape"
                                           << "3";
}

void TestRingMenu::kundenAsDialog()
{
    QFETCH(QString, how);
    QFETCH(QString, id);

    // A MENU that comes before any window of the program is shown as a dialog on the form.
    FakeMenuForm form;
    form.state = Context::Menu;
    form.dialogRegistered = true;
    // The dialog deletes itself after closing, which the QPointer makes visible. If a check fails
    // earlier, the form deletes it as its parent.
    QPointer<Dialog> dialog = new Dialog(QStringLiteral("Kunden"), QStringLiteral("Bitte waehlen"), QString(),
                                         QString(), &form, Qt::Window | Qt::WindowStaysOnTopHint, true);
    MenuEventLog log;
    log.addDialogOption(dialog, 1, QStringLiteral("Neu"), QStringLiteral("Neuen Kunden anlegen"));
    log.addDialogOption(dialog, 2, QStringLiteral("Suchen"), QStringLiteral("Kunden suchen"));
    log.addDialogOption(dialog, 3, QStringLiteral("Ende"), QStringLiteral("Programm beenden"));
    QCOMPARE(captions(dialog->buttons()),
             (QStringList{QStringLiteral("&Neu"), QStringLiteral("&Suchen"), QStringLiteral("&Ende")}));
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // An empty name selects the first option.
    dialog->selectButton(QString());
    QTRY_VERIFY(dialog->buttons().at(0)->hasFocus());

    QPushButton *suchen = dialog->buttons().at(1);
    if (how == QLatin1String("click")) {
        QTest::mouseClick(suchen, Qt::LeftButton);
    } else if (how == QLatin1String("s")) {
        QTest::keyClick(dialog, Qt::Key_S);
    } else if (how == QLatin1String("return")) {
        suchen->setFocus();
        QTest::keyClick(suchen, Qt::Key_Return);
    } else {
        // Escape triggers the exit option, here Ende with id 3, and leaves the dialog open.
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    QTRY_COMPARE(log.chosenIds, QStringList{id});
    // The program ends the MENU and closes the dialog itself.
    QVERIFY(dialog->isVisible());
    // The choice travels through the action alone; no event may be raised on the form in addition.
    QVERIFY(form.raised.isEmpty());

    dialog->hideButton(QStringLiteral("Suchen"));
    QVERIFY(suchen->isHidden());
    dialog->showButton(QStringLiteral("Suchen"));
    QVERIFY(!suchen->isHidden());

    // Has to be set before close(): it marks the closing as the program's own, after which the
    // dialog goes away and is deleted.
    dialog->closedByServer = true;
    dialog->close();
    QTRY_VERIFY(dialog.isNull());
}

void TestRingMenu::iconTableDecidesKindAndImage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iconFile");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("image");

    QTest::newRow("png entry is the action image") << "Speichern"
                                                   << "ok_gruen.png" << int(ConfirmButton) << "ok_gruen.png";
    // The icon file name decides the kind even where the caption says nothing about leaving:
    // "Beleg" becomes a cancel button through abbrechen_rot.svg. An svg leaves the image name of
    // the action empty.
    QTest::newRow("svg entry is drawn, not an image")
        << "Beleg"
        << "abbrechen_rot.svg" << int(CancelButton) << QString();
    // With no table entry the caption decides, so "Ende" gets the cancel kind and "Drucken" stays
    // neutral.
    QTest::newRow("no entry: Ende looks for abbrechen_rot")
        << "Ende" << QString() << int(CancelButton) << QString();
    QTest::newRow("no entry: neutral") << "Drucken" << QString() << int(NeutralButton) << QString();
}

void TestRingMenu::iconTableDecidesKindAndImage()
{
    QFETCH(QString, text);
    QFETCH(QString, iconFile);
    QFETCH(int, kind);
    QFETCH(QString, image);

    FakeMenuForm form;
    if (!iconFile.isEmpty())
        form.icons.insert(text, iconFile);
    // Declared after the form, so it is destroyed first and leaves the form's list of children. In
    // the opposite order the form would delete an object on the stack.
    RingMenu menu(QStringLiteral("Beleg"), &form, QString());
    QPushButton *button = menu.createButton(1, text, QString());
    // The whole style sheet is compared with one generated for the expected kind and the same
    // minimum width, so a difference in either shows.
    QCOMPARE(button->styleSheet(), buttonStyleSheet(kind, RingMenu::buttonMinimumWidth));
    QCOMPARE(menu.getAction(text.toLower())->image(), image);
}

// The captions are compounds such as "Kundenauftrag", in which the module word is not set off by
// blanks.
void TestRingMenu::optionSquareHasTheModuleColour_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    // Module names inside compound words colour the option's square as they would alone.
    QTest::newRow("sales") << "Kundenauftrag" << salesModuleColor();
    QTest::newRow("purchase") << "Lieferantenbestellung" << purchaseModuleColor();
    QTest::newRow("finance") << "Sachkontenbuchhaltung" << financeModuleColor();
    QTest::newRow("no module") << "Drucken" << neutralAccentColor();
}

void TestRingMenu::optionSquareHasTheModuleColour()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);

    FakeMenuForm form;
    RingMenu menu(QStringLiteral("Beleg"), &form, QString());
    QPushButton *button = menu.createButton(1, text, QString());
    const QImage square = button->icon().pixmap(button->iconSize()).toImage();
    // A pixel near the corner and the one in the centre must both have the colour, which tells a
    // filled square from a frame or a dot.
    QCOMPARE(square.pixelColor(2, 2), colour);
    QCOMPARE(square.pixelColor(square.width() / 2, square.height() / 2), colour);
}

void TestRingMenu::tooltipCarriesTheKnownShortcut()
{
    FakeMenuForm form;
    form.shortcuts.insert(QStringLiteral("Suchen"), QStringLiteral("Ctrl+F"));
    RingMenu menu(QStringLiteral("Kunden"), &form, QString());
    // The blanks around the text are ignored when the shortcut is looked up under "Suchen", but
    // they stay in the action name, which is therefore " suchen " below.
    QPushButton *suchen = menu.createButton(1, QStringLiteral(" Suchen "), QStringLiteral("Kunden suchen"));
    QPushButton *neu = menu.createButton(2, QStringLiteral("Neu"), QStringLiteral("Neuen Kunden anlegen"));
    QCOMPARE(suchen->toolTip(), QStringLiteral("Kunden suchen\nCtrl+F"));
    QCOMPARE(neu->toolTip(), QStringLiteral("Neuen Kunden anlegen"));
    // The shortcut line is added to the tooltip alone; the comment of the action remains the plain
    // description.
    QCOMPARE(menu.getAction(QStringLiteral(" suchen "))->comment(), QStringLiteral("Kunden suchen"));

    // Without a form there is no shortcut table to ask, and the tooltip is just the description.
    RingMenu orphan(QStringLiteral("Kunden"), nullptr, QString());
    QCOMPARE(orphan.createButton(1, QStringLiteral("Suchen"), QStringLiteral("Kunden suchen"))->toolTip(),
             QStringLiteral("Kunden suchen"));
}

// An option made by createAction() has a button from the start, but a hidden one. It can be looked
// up at once, and no buttonsChanged is sent for it.
void TestRingMenu::createActionStaysHiddenUntilShown()
{
    FakeMenuForm form;
    RingMenu menu(QStringLiteral("Kunden"), &form, QString());
    QSignalSpy changed(&menu, &RingMenu::buttonsChanged);
    menu.createAction(7, QStringLiteral("Intern"));
    QCOMPARE(changed.count(), 0);
    QVERIFY(menu.buttons().at(0)->isHidden());
    QCOMPARE(menu.getAction(QStringLiteral("intern"))->text(), QStringLiteral("Intern"));
    menu.showButton(QStringLiteral("Intern"));
    QVERIFY(!menu.buttons().at(0)->isHidden());
}

void TestRingMenu::getActionMissIsLoggedAndInert()
{
    KundenMenu kunden;
    QVERIFY(kunden.showEnabled());
    // Announced before the lookup, as the warning is logged during the call; the quoted name must
    // be the one asked for.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no option .* 'Neu'")));
    Action *miss = kunden.menu->getAction(QStringLiteral("Neu")); // names are compared exactly
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no option .* 'drucken'")));
    // A second miss with another name returns the same action, so misses do not pile up objects in
    // the menu.
    QCOMPARE(kunden.menu->getAction(QStringLiteral("drucken")), miss);
    QVERIFY(!miss->isEnabled());
    QVERIFY(!kunden.menu->actions().contains(miss));
    QCOMPARE(miss->parent(), kunden.menu);

    int fired = 0;
    // A caller may connect to the returned action and give it a shortcut as usual. Being disabled
    // and not among the menu's actions, it fires neither on F9 nor on a direct trigger().
    connect(miss, &QAction::triggered, this, [&fired] { ++fired; });
    miss->setShortcut(QKeySequence(Qt::Key_F9));
    QTest::keyClick(&kunden.form, Qt::Key_F9);
    miss->trigger();
    QCOMPARE(fired, 0);
}

void TestRingMenu::hideButtonsPropertyFromStyleSheet_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("enabled");
    // The value is compared with its case: "disable" keeps the option visible but greyed out,
    // while "Disable" falls back to hiding.
    QTest::newRow("disable greys out") << "RingMenu { qproperty-hideButtons: disable; }" << false << false;
    QTest::newRow("other case hides") << "RingMenu { qproperty-hideButtons: Disable; }" << true << true;
    QTest::newRow("no property hides") << QString() << true << true;
}

void TestRingMenu::hideButtonsPropertyFromStyleSheet()
{
    QFETCH(QString, styleSheet);
    QFETCH(bool, hidden);
    QFETCH(bool, enabled);

    KundenMenu kunden;
    // Qt applies qproperty values when it polishes the widget, so the style sheet is set before
    // the menu is first shown.
    kunden.form.setStyleSheet(styleSheet);
    QVERIFY(kunden.showEnabled());
    kunden.menu->hideButton(QStringLiteral("Suchen"));
    QCOMPARE(kunden.option(1)->isHidden(), hidden);
    QCOMPARE(kunden.option(1)->isEnabled(), enabled);
    // Showing undoes either form of hiding: the option ends up visible and enabled in all three
    // rows.
    kunden.menu->showButton(QStringLiteral("Suchen"));
    QVERIFY(!kunden.option(1)->isHidden());
    QVERIFY(kunden.option(1)->isEnabled());
}

void TestRingMenu::menuStyleNone()
{
    KundenMenu kunden;
    QVERIFY(kunden.showEnabled());
    // The value is matched with its case; "None" changes nothing, and "none" hides the whole menu.
    kunden.menu->setProperty("menuStyle", QStringLiteral("None"));
    QVERIFY(kunden.menu->isVisible());
    kunden.menu->setProperty("menuStyle", QStringLiteral("none"));
    QVERIFY(!kunden.menu->isVisible());
}

void TestRingMenu::upDownWrapOverVisibleOptions_data()
{
    QTest::addColumn<QStringList>("hide");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("down on the last wraps") << QStringList() << 2 << int(Qt::Key_Down) << 0;
    QTest::newRow("up on the first wraps") << QStringList() << 0 << int(Qt::Key_Up) << 2;
    // From index 0 Down passes the hidden index 1 and reaches 2.
    QTest::newRow("down skips a hidden option")
        << QStringList{QStringLiteral("Suchen")} << 0 << int(Qt::Key_Down) << 2;
    QTest::newRow("a single visible option keeps the focus")
        << QStringList{QStringLiteral("Neu"), QStringLiteral("Ende")} << 1 << int(Qt::Key_Down) << 1;
}

void TestRingMenu::upDownWrapOverVisibleOptions()
{
    QFETCH(QStringList, hide);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);

    KundenMenu kunden;
    QVERIFY(kunden.showEnabled());
    for (const QString &name : hide)
        kunden.menu->hideButton(name);
    kunden.option(from)->setFocus();
    QTest::keyClick(kunden.option(from), Qt::Key(key));
    QTRY_VERIFY(kunden.option(to)->hasFocus());
    // Where start and target are the same option, the check above passes at once. The short wait
    // lets a delayed focus move happen before the focus is checked again.
    QTest::qWait(10);
    QVERIFY(kunden.option(to)->hasFocus());
    QVERIFY(kunden.log.chosenIds.isEmpty());
}

// A hidden option cannot be selected: the call returns false, the focus stays, and the name
// remains armed until showButton() brings the option back and completes the move.
void TestRingMenu::nextOptionOnHiddenOptionWaitsForShow()
{
    KundenMenu kunden;
    QVERIFY(kunden.showEnabled());
    kunden.option(0)->setFocus();
    kunden.menu->hideButton(QStringLiteral("Ende"));

    kunden.menu->armedOption = QStringLiteral("Ende");
    QVERIFY(!kunden.menu->selectButton(kunden.menu->armedOption));
    // Gives a focus move that was wrongly queued the time to show itself.
    QTest::qWait(10);
    QVERIFY(kunden.option(0)->hasFocus());
    QCOMPARE(kunden.menu->armedOption, QStringLiteral("Ende"));

    kunden.menu->showButton(QStringLiteral("Ende"));
    QTRY_VERIFY(kunden.option(2)->hasFocus());
    QCOMPARE(kunden.menu->armedOption, QString());
}

void TestRingMenu::nextOptionWhileMenuHiddenWaitsForEnable()
{
    KundenMenu kunden;
    // Shows the form alone; the menu inside is still hidden and disabled, so the option cannot
    // take the focus although it was never hidden itself.
    kunden.form.show();
    kunden.menu->armedOption = QStringLiteral("Suchen");
    QVERIFY(!kunden.menu->selectButton(kunden.menu->armedOption));
    QCOMPARE(kunden.menu->armedOption, QStringLiteral("Suchen"));

    // The form enables the menu and selects the armed option.
    QVERIFY(kunden.showEnabled());
    // The first attempt kept the name armed, so the same call can be repeated with it once the
    // menu is up.
    QVERIFY(kunden.menu->selectButton(kunden.menu->armedOption));
    QTRY_VERIFY(kunden.option(1)->hasFocus());
    QCOMPARE(kunden.menu->armedOption, QString());
}

void TestRingMenu::armedOptionTakesTheFocusBack()
{
    KundenMenu kunden;
    QVERIFY(kunden.showEnabled());
    kunden.option(1)->setFocus();
    // Armed without a call to selectButton(), so the focus change caused by the click has to start
    // the move to Ende.
    kunden.menu->armedOption = QStringLiteral("Ende");

    // A click on another option still chooses it; the focus goes back to the armed option.
    QTest::mouseClick(kunden.option(0), Qt::LeftButton);
    QTRY_COMPARE(kunden.log.chosenIds, QStringList{QStringLiteral("1")});
    QTRY_VERIFY(kunden.option(2)->hasFocus());
    QCOMPARE(kunden.menu->armedOption, QString());

    // Disarmed: the focus stays where the user puts it.
    kunden.option(1)->setFocus(Qt::MouseFocusReason);
    QTest::qWait(10);
    QVERIFY(kunden.option(1)->hasFocus());
}

void TestRingMenu::nextOptionOnTheFocusedOptionDisarms()
{
    KundenMenu kunden;
    QVERIFY(kunden.showEnabled());
    // The target already has the focus, so selecting it brings no focus change. The name must be
    // cleared all the same, or the click below would send the focus from Suchen back to Ende.
    kunden.option(2)->setFocus();
    kunden.menu->armedOption = QStringLiteral("Ende");
    QVERIFY(kunden.menu->selectButton(kunden.menu->armedOption));
    QTRY_COMPARE(kunden.menu->armedOption, QString());

    // The target was reached, so a later click elsewhere keeps its focus.
    QTest::mouseClick(kunden.option(1), Qt::LeftButton);
    QTRY_COMPARE(kunden.log.chosenIds, QStringList{QStringLiteral("2")});
    QTest::qWait(10);
    QVERIFY(kunden.option(1)->hasFocus());
}

// Giving the focus to the menu itself passes it on to the option that had it last, here Ende, even
// after another widget held it in between.
void TestRingMenu::focusReturnsToTheLastOption()
{
    KundenMenu kunden;
    auto *other = new QPushButton(QStringLiteral("Feld"), &kunden.form);
    kunden.form.layout()->addWidget(other);
    QVERIFY(kunden.showEnabled());
    kunden.option(2)->setFocus();
    other->setFocus();
    kunden.menu->setFocus(Qt::TabFocusReason);
    QVERIFY(kunden.option(2)->hasFocus());

    // Once that option is hidden it must not get the focus back; which widget gets it instead is
    // left open here.
    kunden.menu->hideButton(QStringLiteral("Ende"));
    other->setFocus();
    kunden.menu->setFocus(Qt::TabFocusReason);
    QVERIFY(!kunden.option(2)->hasFocus());
}

void TestRingMenu::foldedIconNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    // Umlauts become two letters and the sharp s becomes ss, so "Größe" turns into "groesse".
    // Blanks between words are kept, whereas the next row drops outer blanks and trailing dots.
    QTest::newRow("umlauts and sharp s")
        << QStringLiteral("Größe Ändern Übersicht") << "groesse aendern uebersicht";
    QTest::newRow("dots and blanks") << " Drucken ... "
                                     << "drucken";
}

void TestRingMenu::foldedIconNames()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(foldedIconName(text), name);
}

void TestRingMenu::menuTraceLines()
{
    // Created before the menu, so that everything the menu writes to stderr falls within the
    // capture.
    StderrCapture capture;
    QVERIFY(capture.isActive());
    KundenMenu kunden;
    // Set first because each trace line quotes the armed name, and because showing the armed
    // option makes the menu try to select it.
    kunden.menu->armedOption = QStringLiteral("Ende");
    kunden.menu->hideButton(QStringLiteral("Ende"));
    kunden.menu->showButton(QStringLiteral("Ende"));
    QVERIFY(capture.waitForLines("hideButton 'Ende' (armed='Ende')"));
    const QList<QByteArray> lines = capture.linesContaining("showButton 'Ende'");
    // Exactly one line per call, with a time of day down to milliseconds, the caption as passed
    // and the name armed at that moment.
    QCOMPARE(lines.size(), 1);
    QVERIFY(
        QRegularExpression(
            QStringLiteral("^MENUTRACE \\d\\d:\\d\\d:\\d\\d\\.\\d{3} showButton 'Ende' \\(armed='Ende'\\)$"))
            .match(QString::fromLocal8Bit(lines.first()).trimmed())
            .hasMatch());
    // The menu is hidden, so the armed option cannot take the focus yet.
    QCOMPARE(capture.linesContaining("-> not focusable, no focus, stays armed").size(), 1);
}

QTEST_MAIN(TestRingMenu)
#include "tst_ringmenu.moc"
