/*
 * Builds menus from short action descriptions and checks how buttons are sorted, labelled, found,
 * removed and clicked. makeAction() turns a description into an Action, addButton() hands it to
 * the menu, and order() reads the resulting sequence back from the layout. An Action may change
 * the name it is given: "F5" becomes "3004", so the tests look for that id afterwards. Sorting
 * ignores case and outer blanks in names such as accept, while lookup and removal compare exactly.
 */
#include "widgets/actions/action.h"
#include "widgets/menu/actionmenu.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// What a test states about an action. A default-built accelerator list leaves all slots unset.
struct ActionSpec
{
    QString name;
    QString text;
    QStringList accelerators; // slots 1..4, empty ones unset
};

Action *makeAction(const ActionSpec &spec, QObject *parent)
{
    auto *action = new Action(spec.name, spec.text, parent);
    // List index 0 is slot 1. With {"", "", "F8"} only slot 3 is set, and the empty entries are
    // passed over so that their slots stay untouched.
    for (int slot = 0; slot < spec.accelerators.size(); ++slot) {
        if (!spec.accelerators.at(slot).isEmpty())
            action->setAccelerator(slot + 1, spec.accelerators.at(slot));
    }
    return action;
}

// Passes on the name, text and tooltip as the Action reports them, not as the description gives
// them, so the menu gets "3004" for "F5". The menu is the action's parent and deletes it. A
// position of -1 states no wish.
QPushButton *addButton(ActionMenu &menu, const ActionSpec &spec, int position = -1)
{
    Action *action = makeAction(spec, &menu);
    return menu.createButton(action->name(), action->text(), action->toolTip(), action, position);
}

// Reads the layout, not buttons(), because the layout decides what the user sees. Items without a
// button, or with a button that has no action, are left out. The first action of a button must be
// an Action, since the cast isn't checked.
QStringList order(const ActionMenu &menu)
{
    QStringList names;
    QLayout *layout = menu.layout();
    for (int i = 0; i < layout->count(); ++i) {
        auto *button = qobject_cast<QPushButton *>(layout->itemAt(i)->widget());
        if (button && !button->actions().isEmpty())
            names << qobject_cast<Action *>(button->actions().first())->name();
    }
    return names;
}

} // namespace

class TestActionMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void orderKeys_data();
    void orderKeys();
    void buttonsStaySorted();
    void equalKeysKeepCreationOrder();
    void emptyTextGivesAHiddenButton();
    void captionsAndTooltips_data();
    void captionsAndTooltips();
    void clickTriggersTheAction();
    void removeAndLookupCompareExactly();
    void buttonClickedSlotNamesTheKey_data();
    void buttonClickedSlotNamesTheKey();
};

void TestActionMenu::orderKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("accelerators");
    QTest::addColumn<int>("key");
    // The name is compared without case and outer blanks, so " Accept " still gets the lowest key,
    // 0.
    QTest::newRow("accept") << " Accept " << QStringList() << 0;
    QTest::newRow("cancel") << "cancel" << QStringList() << 1;
    QTest::newRow("ende") << "Ende" << QStringList() << 1;
    // A key can decide the place as well as the name: F12 gives 0 like accept, and Escape in the
    // next row gives 1 like cancel.
    QTest::newRow("F12 sorts with accept") << "speichern" << QStringList{"F12", "Ctrl+S"} << 0;
    QTest::newRow("escape sorts with cancel") << "zurueck" << QStringList{"Escape"} << 1;
    // An accelerator that is neither a plain function key nor Escape doesn't count, so this action
    // gets 1000, the same as one without accelerators.
    QTest::newRow("ctrl only") << "speichern" << QStringList{"Ctrl+S"} << 1000;
    // The first slot gives no key of its own, so the search goes on to the second: F3 gives 100 +
    // 3 = 103.
    QTest::newRow("second accelerator F3") << "neu" << QStringList{"Ctrl+S", "F3"} << 103;
    // Empty slots don't end the search. Slot 3 holds F8, so the key is 100 + 8 = 108.
    QTest::newRow("empty slot skipped") << "druck" << QStringList{QString(), QString(), "F8"} << 108;
    QTest::newRow("none") << "druck" << QStringList() << 1000;
}

void TestActionMenu::orderKeys()
{
    QFETCH(QString, name);
    QFETCH(QStringList, accelerators);
    QFETCH(int, key);

    QPushButton button;
    Action *action = makeAction({name, name, accelerators}, &button);
    // orderKey() reads the key from the action attached to the button, so the action has to be
    // added first.
    button.addAction(action);
    QCOMPARE(ActionMenu::orderKey(&button), key);

    QPushButton bare;
    // A button without an action sorts behind the others, also behind those with 1000.
    QCOMPARE(ActionMenu::orderKey(&bare), 9999);
}

void TestActionMenu::buttonsStaySorted()
{
    ActionMenu menu{QString(), QString()};
    QSignalSpy changed(&menu, &ActionMenu::buttonsChanged);
    // The keys in order of creation are 1000, 105, 0 and 1. Sorted they give accept, cancel, 3004,
    // druck, so each new button has to be placed among those already there.
    addButton(menu, {QStringLiteral("druck"), QStringLiteral("Druck"), {}});
    addButton(menu, {QStringLiteral("F5"), QStringLiteral("Suchen"), {QStringLiteral("F5")}});
    addButton(menu, {QStringLiteral("accept"), QStringLiteral("OK"), {}});
    addButton(menu, {QStringLiteral("cancel"), QStringLiteral("Abbruch"), {}});
    QCOMPARE(order(menu), (QStringList{QStringLiteral("accept"), QStringLiteral("cancel"),
                                       QStringLiteral("3004"), QStringLiteral("druck")}));
    // One signal for each button added.
    QCOMPARE(changed.count(), 4);
    // Adding buttons neither enables nor shows the menu. That is left to its owner, as the click
    // test does.
    QVERIFY(!menu.isEnabled());
    QVERIFY(menu.isHidden());
}

void TestActionMenu::equalKeysKeepCreationOrder()
{
    ActionMenu menu{QString(), QString()};
    addButton(menu, {QStringLiteral("druck"), QStringLiteral("Druck"), {}});
    addButton(menu, {QStringLiteral("export"), QStringLiteral("Export"), {}});
    // The wanted position 2 loses against the order key: accept has 0 and goes to the front.
    addButton(menu, {QStringLiteral("accept"), QStringLiteral("OK"), {}}, 2);
    // The wanted position 0 doesn't help either. archiv has 1000 like druck and export, and among
    // equal keys the newest goes last.
    addButton(menu, {QStringLiteral("archiv"), QStringLiteral("Archiv"), {}}, 0);
    QCOMPARE(order(menu), (QStringList{QStringLiteral("accept"), QStringLiteral("druck"),
                                       QStringLiteral("export"), QStringLiteral("archiv")}));
    menu.removeButtonForAction(QStringLiteral("druck"));
    // The order is read without running the event loop, so the removed button must leave the
    // layout at once, and the others must keep their sequence.
    QCOMPARE(order(menu),
             (QStringList{QStringLiteral("accept"), QStringLiteral("export"), QStringLiteral("archiv")}));
}

void TestActionMenu::emptyTextGivesAHiddenButton()
{
    ActionMenu menu{QString(), QString()};
    QPushButton *hidden = addButton(menu, {QStringLiteral("accept"), QString(), {}});
    QPushButton *shown = addButton(menu, {QStringLiteral("druck"), QStringLiteral("Druck"), {}});
    QVERIFY(hidden->isHidden());
    // The hidden button still belongs to the menu and keeps its sorted place in the layout.
    QCOMPARE(menu.buttons(), (QList<QPushButton *>{hidden, shown}));
    QCOMPARE(order(menu), (QStringList{QStringLiteral("accept"), QStringLiteral("druck")}));
    // actions() covers only buttons that can be used: the hidden accept is missing here, and
    // disabling the other button empties the list.
    QCOMPARE(menu.actions(), shown->actions());
    shown->setEnabled(false);
    QVERIFY(menu.actions().isEmpty());
}

void TestActionMenu::captionsAndTooltips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltipArgument");
    QTest::addColumn<QStringList>("accelerators");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("keys listed after the text")
        << "Drucken" << QString() << QStringList{"F5", "Ctrl+P"} << "Drucken"
        << "Drucken\nF5, Ctrl+P";
    QTest::newRow("escape shows as ESC") << "Abbruch" << QString() << QStringList{"Escape"} << "Abbruch"
                                         << "Abbruch\nESC";
    // The caption keeps its outer blanks. The tooltip starts with the given text instead of the
    // caption, and the key is written in its usual form, F7 for f7.
    QTest::newRow("given tooltip first") << " Suchen "
                                         << "Kunden suchen" << QStringList{"f7"} << " Suchen "
                                         << "Kunden suchen\nF7";
    // Qt takes a single ampersand in a button text as a mnemonic mark, so the caption doubles it.
    // A tooltip has no such mark and keeps one.
    QTest::newRow("ampersand is literal")
        << "Kopieren & Einfuegen" << QString() << QStringList() << "Kopieren && Einfuegen"
        << "Kopieren & Einfuegen";
}

void TestActionMenu::captionsAndTooltips()
{
    QFETCH(QString, text);
    QFETCH(QString, tooltipArgument);
    QFETCH(QStringList, accelerators);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);

    ActionMenu menu{QString(), QString()};
    Action *action = makeAction({QStringLiteral("cmd"), text, accelerators}, &menu);
    // Calls createButton() directly because addButton() would pass the action's own tooltip, and
    // these rows need to choose that argument, also as empty.
    QPushButton *button = menu.createButton(QStringLiteral("cmd"), text, tooltipArgument, action, -1);
    QCOMPARE(button->text(), caption);
    // The button has no shortcut of its own, neither from the listed keys nor from an ampersand in
    // the text. The keys appear only in the tooltip.
    QVERIFY(button->shortcut().isEmpty());
    QCOMPARE(button->toolTip(), tooltip);
    // Without a focus policy a click leaves the keyboard focus in the field where the user was
    // typing.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
}

void TestActionMenu::clickTriggersTheAction()
{
    ActionMenu menu{QString(), QString()};
    QPushButton *button =
        addButton(menu, {QStringLiteral("F5"), QStringLiteral("Suchen"), {QStringLiteral("F5")}});
    // A menu starts disabled and hidden, and a disabled button ignores the click.
    menu.setEnabled(true);
    menu.show();
    QSignalSpy triggered(menu.getAction(QStringLiteral("3004")), &QAction::triggered);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);
}

void TestActionMenu::removeAndLookupCompareExactly()
{
    ActionMenu menu{QString(), QString()};
    QPointer<QPushButton> ok = addButton(menu, {QStringLiteral("accept"), QStringLiteral("O&K"), {}});
    addButton(menu, {QStringLiteral("druck"), QStringLiteral("Druck"), {}});
    // Created after both buttons, so their own signals aren't counted and the count starts at 0.
    QSignalSpy changed(&menu, &ActionMenu::buttonsChanged);

    QVERIFY(!menu.getAction(QStringLiteral("Accept")));
    QVERIFY(!menu.buttonForAction(QStringLiteral("Accept")));
    QCOMPARE(menu.buttonForAction(QStringLiteral("accept")), ok.data());
    // The action keeps the text as given; only the button's caption has the ampersand doubled.
    QCOMPARE(menu.getAction(QStringLiteral("accept"))->text(), QStringLiteral("O&K"));

    menu.removeButton(QStringLiteral("O&K")); // the button shows the ampersand doubled
    // "Druck" is the text, the action's name is "druck". Neither of these two calls finds a
    // button, so nothing is removed and no signal is sent.
    menu.removeButtonForAction(QStringLiteral("Druck"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(menu.buttons().size(), 2);

    // removeButton() goes by the caption as the button holds it, here with both ampersands.
    menu.removeButton(QStringLiteral("O&&K"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(menu.buttons().size(), 1);
    QVERIFY(!menu.buttonForAction(QStringLiteral("accept")));
    // The menu forgets the button at once, but the object may be deleted only later by the event
    // loop, so this check waits.
    QTRY_VERIFY(ok.isNull());
}

void TestActionMenu::buttonClickedSlotNamesTheKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QStringList>("pressed");
    QTest::newRow("ACCEPT") << "ACCEPT" << QString() << QStringList{"ACCEPT"};
    // The text isn't a known key, so the object name is tried next, and F5 is reported as 3004.
    // When neither is known, as in the last row, nothing is emitted.
    QTest::newRow("F5 by object name") << "Suchen"
                                       << "F5" << QStringList{"3004"};
    QTest::newRow("neither") << "Suchen"
                             << "druck" << QStringList();
}

void TestActionMenu::buttonClickedSlotNamesTheKey()
{
    QFETCH(QString, text);
    QFETCH(QString, objectName);
    QFETCH(QStringList, pressed);

    ActionMenu menu{QString(), QString()};
    // The button was never added to the menu. The slot needs only its text and object name.
    QPushButton button(text);
    button.setObjectName(objectName);
    QStringList seen;
    connect(&menu, &ActionMenu::menuButtonPressed, this, [&seen](const QString &id) { seen << id; });
    menu.buttonClicked(&button);
    QCOMPARE(seen, pressed);
    // The overload for a number passes it on as text without any lookup. In the row "neither" this
    // is the first entry in seen, so last() depends on it.
    menu.buttonClicked(17);
    QCOMPARE(seen.last(), QStringLiteral("17"));
}

QTEST_MAIN(TestActionMenu)
#include "tst_actionmenu.moc"
