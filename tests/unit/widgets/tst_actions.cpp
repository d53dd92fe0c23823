/*
 * Exercises how actions, their shortcuts and icons, and the tool bar are built from small XML
 * documents, and how the button showing an action is found. The documents come from fixture files
 * or from text written in the test. Each is handed to parseFile(), after which the test compares
 * the resulting objects with expected names, order and states. Each test function builds its own
 * objects, so the functions share no state and can run singly. Rows from a function ending in
 * _data feed the function of the same name without that ending.
 */
#include "support/fixturefiles.h"
#include "widgets/actions/action.h"
#include "widgets/actions/actions.h"
#include "widgets/actions/buttonofaction.h"
#include "widgets/actions/toolbar.h"

#include <QDomDocument>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>

namespace {

using Shortcuts = QList<QKeySequence>;

// Looks below styles/, so fixture("toolbar.4tb") loads styles/toolbar.4tb.
QDomDocument fixture(const char *name)
{
    return fixtureDocument(QStringLiteral("styles/") + QLatin1String(name));
}

// Keeps the order of the texts, so comparing with shortcuts() checks the sequence and the number
// of keys, not just their presence.
Shortcuts keys(std::initializer_list<const char *> texts)
{
    Shortcuts result;
    for (const char *text : texts)
        result.append(QKeySequence(QString::fromLatin1(text)));
    return result;
}

} // namespace

// QTest runs the private slots in the order of their declaration and pairs x_data() with x() by
// name, so renaming one of the two means renaming the other.
class TestActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nameIsNormalisedToKeyCode_data();
    void nameIsNormalisedToKeyCode();
    void acceleratorSlotsBuildTheShortcuts();
    void imagePath_data();
    void imagePath();
    void setImageLoadsTheIconOrNone();
    void actionDefaultsGiveNamesShortcutsAndOrder();
    void iconElementsSplitAtCommas();
    void shortcutElements();
    void toolBarDocumentGivesButtonsInOrder();
    void toolBarButtonStyle_data();
    void toolBarButtonStyle();
    void toolBarWithOtherRootKeepsItsItems();
    void buttonOfAction();
};

// Function key names become numbers that rise by one per key, whatever their case: F5 gives 3004
// and f12, seven keys on, gives 3011. A name that is no key must come back unchanged, capitals
// included.
void TestActions::nameIsNormalisedToKeyCode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("function key") << "F5"
                                  << "3004";
    QTest::newRow("function key lower case") << "f12"
                                             << "3011";
    QTest::newRow("escape") << "ESCAPE"
                            << "27";
    QTest::newRow("action keeps its name") << "accept"
                                           << "accept";
    QTest::newRow("case kept") << "Druck"
                               << "Druck";
}

void TestActions::nameIsNormalisedToKeyCode()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    Action action(name, QStringLiteral("text"));
    QCOMPARE(action.name(), expected);
    // The object name follows the converted name, so an action made as "F5" has to be looked up as
    // "3004".
    QCOMPARE(action.objectName(), expected);
    QCOMPARE(action.defaultView(), QStringLiteral("auto"));
    // Slots count from 1 and acceleratorSlots is itself a valid slot, hence the <= in the loop.
    for (int slot = 1; slot <= Action::acceleratorSlots; ++slot)
        QVERIFY(!action.isAcceleratorInUse(slot));
}

void TestActions::acceleratorSlotsBuildTheShortcuts()
{
    Action action(QStringLiteral("druck"), QStringLiteral("Drucken"));
    // A minus sign as separator is understood too: "Ctrl-P" yields the key sequence Ctrl+P.
    action.setAcceleratorName(QStringLiteral("Ctrl-P"));
    QCOMPARE(action.shortcuts(), keys({"Ctrl+P"}));
    // Slot 2 stays empty here. The list closes the gap, so the key of slot 3 is its second entry.
    action.setAcceleratorName3(QStringLiteral("F9"));
    QCOMPARE(action.shortcuts(), keys({"Ctrl+P", "F9"}));

    // A slot taken out of use drops out of the list; put back, it returns in slot order.
    action.setAcceleratorInUse(1, false);
    // The list is compared only after checkAccelerators(), which follows each change of an in-use
    // flag.
    action.checkAccelerators();
    QCOMPARE(action.shortcuts(), keys({"F9"}));
    action.setAcceleratorInUse(1, true);
    action.checkAccelerators();
    QCOMPARE(action.shortcuts(), keys({"Ctrl+P", "F9"}));
    // The slot keeps its text as it was written, minus sign included, even while it is out of use.
    // That is what lets the shortcut come back.
    QCOMPARE(action.acceleratorName(), QStringLiteral("Ctrl-P"));
}

// A bare file name is placed below :pics/, or below :pics/svg/ if an svg of that name exists
// there. Paths that are already complete pass through unchanged.
void TestActions::imagePath_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("expected");
    QTest::newRow("svg resource") << "ok_F12.svg"
                                  << ":pics/svg/ok_F12.svg";
    // The upper-case ending does not lead to the svg/ folder.
    QTest::newRow("svg ending in capitals") << "drucken.SVG"
                                            << ":pics/drucken.SVG";
    QTest::newRow("svg without resource") << "unknown.svg"
                                          << ":pics/unknown.svg";
    QTest::newRow("picture") << "logo.png"
                             << ":pics/logo.png";
    // The prefix must not be doubled to ":pics/:pics/blank.png".
    QTest::newRow("resource prefix dropped") << ":pics/blank.png"
                                             << ":pics/blank.png";
    QTest::newRow("resource path of its own") << ":/styles/nyx.4id"
                                              << ":/styles/nyx.4id";
    QTest::newRow("absolute path") << "/usr/share/icons/x.png"
                                   << "/usr/share/icons/x.png";
    // No image stays no image; a bare ":pics/" would look like a path to load.
    QTest::newRow("empty") << ""
                           << "";
}

void TestActions::imagePath()
{
    QFETCH(QString, image);
    QFETCH(QString, expected);
    QCOMPARE(Action::imagePath(image), expected);
}

void TestActions::setImageLoadsTheIconOrNone()
{
    Action action(QStringLiteral("accept"), QStringLiteral("OK"));
    action.setImage(QStringLiteral("ok_F12.svg"));
    QCOMPARE(action.image(), QStringLiteral("ok_F12.svg"));
    QVERIFY(!action.icon().isNull());
    // An icon can be non-null and still draw nothing, so a pixmap is rendered as well.
    QVERIFY(!action.icon().pixmap(16, 16).isNull());

    // A picture that cannot be loaded clears the icon of the previous one, while image() still
    // reports the name that was asked for.
    action.setImage(QStringLiteral("missing.png"));
    QCOMPARE(action.image(), QStringLiteral("missing.png"));
    QVERIFY(action.icon().isNull());
    action.setImage(QString());
    QVERIFY(action.icon().isNull());
}

void TestActions::actionDefaultsGiveNamesShortcutsAndOrder()
{
    QWidget form;
    Actions definitions(&form);
    // parseFile() returns the actions this document defined, and actions() holds the total. After
    // the first document the two are equal.
    const QList<Action *> defined = definitions.parseFile(fixture("actions.4ad"));

    QCOMPARE(defined.size(), 3);
    QCOMPARE(definitions.actions(), defined);
    QCOMPARE(defined.at(0)->name(), QStringLiteral("druck"));
    QCOMPARE(defined.at(1)->name(), QStringLiteral("3004"));
    QCOMPARE(defined.at(2)->name(), QStringLiteral("speichern"));
    // The actions are children of the form given to the constructor, not of the Actions object, so
    // the form deletes them.
    for (Action *action : defined)
        QCOMPARE(action->parent(), &form);

    Action *druck = defined.at(0);
    QCOMPARE(druck->text(), QStringLiteral("Drucken"));
    QCOMPARE(druck->shortcuts(), keys({"Ctrl+P", "F9"}));
    QCOMPARE(druck->image(), QStringLiteral("drucken.svg"));
    QCOMPARE(druck->defaultView(), QStringLiteral("yes"));

    // Slots 1 and 3 given, 2 and 4 empty: only those two are in use.
    Action *search = defined.at(1);
    QVERIFY(search->isAcceleratorInUse(1));
    QVERIFY(!search->isAcceleratorInUse(2));
    QVERIFY(search->isAcceleratorInUse(3));
    QVERIFY(!search->isAcceleratorInUse(4));
    QCOMPARE(search->shortcuts(), keys({"F2", "Ctrl+X"}));
    QCOMPARE(search->defaultView(), QStringLiteral("auto"));

    // An accelerator that names no key leaves its slot unused.
    Action *save = defined.at(2);
    QVERIFY(save->isAcceleratorInUse(1));
    QVERIFY(!save->isAcceleratorInUse(4));
    QCOMPARE(save->shortcuts(), keys({"Ctrl+S"}));

    // A second document appends.
    definitions.parseFile(documentFromText(QStringLiteral(
        "<List><ActionDefault name=\"neu\" text=\"Neu\" acceleratorName=\"Ctrl+N\"/></List>")));
    QCOMPARE(definitions.actions().size(), 4);
    QCOMPARE(definitions.actions().last()->name(), QStringLiteral("neu"));
}

void TestActions::iconElementsSplitAtCommas()
{
    QWidget form;
    Actions definitions(&form);
    // A comma in the text makes one action per part, so these five elements give 1 + 1 + 2 + 3 + 1
    // = 8 actions.
    const QList<Action *> defined = definitions.parseFile(documentFromText(
        QStringLiteral("<IconList>"
                       "<Icon name=\"accept\" text=\"OK\" icon=\"ok_F12.svg\"/>"
                       "<Icon text=\"Drucken\" icon=\"drucken.svg\"/>"
                       "<Icon text=\"Ende,Beenden\" icon=\"abbrechen_rot.svg\" name=\"ignored\"/>"
                       "<Icon text=\"A,,B\" icon=\"\"/>"
                       "<Icon text=\"f5\" icon=\"f5.svg\"/>"
                       "</IconList>")));
    // Icon elements add to actions() but are not part of the returned list.
    QVERIFY(defined.isEmpty());

    QStringList names;
    QStringList texts;
    for (Action *action : definitions.actions()) {
        names << action->name();
        texts << action->text();
    }
    // Without a name attribute the lower-cased text becomes the name and is then converted like
    // any other, so "f5" ends as "3004". A split text ignores the name attribute, and the empty
    // part of "A,,B" still yields an action, which keeps later positions stable.
    QCOMPARE(names, QStringList({"accept", "drucken", "ende", "beenden", "a", "", "b", "3004"}));
    QCOMPARE(texts, QStringList({"OK", "Drucken", "Ende", "Beenden", "A", "", "B", "f5"}));
    // Both parts of "Ende,Beenden" carry the picture of their common element.
    QCOMPARE(definitions.actions().at(2)->image(), QStringLiteral("abbrechen_rot.svg"));
    QCOMPARE(definitions.actions().at(3)->image(), QStringLiteral("abbrechen_rot.svg"));
    QVERIFY(definitions.actions().at(4)->image().isEmpty());
}

void TestActions::shortcutElements()
{
    QWidget form;
    Actions definitions(&form);
    definitions.parseFile(
        documentFromText(QStringLiteral("<ShortcutList>"
                                        "<Shortcut text=\"Suchen\" shortcut=\"Ctrl+F\"/>"
                                        "<Shortcut name=\"cancel\" text=\"Abbruch\" shortcut=\"Escape\"/>"
                                        "</ShortcutList>")));
    QCOMPARE(definitions.actions().size(), 2);

    Action *search = definitions.actions().at(0);
    QCOMPARE(search->name(), QStringLiteral("suchen"));
    QCOMPARE(search->acceleratorName(), QStringLiteral("Ctrl+F"));
    QCOMPARE(search->shortcuts(), keys({"Ctrl+F"}));

    Action *cancel = definitions.actions().at(1);
    QCOMPARE(cancel->name(), QStringLiteral("cancel"));
    QCOMPARE(cancel->text(), QStringLiteral("Abbruch"));
    // The key of the cancel element goes to slot 2 and leaves slot 1 free, unlike the Suchen
    // element, which fills slot 1. Code that looks at slot 1 alone would miss Escape.
    QVERIFY(!cancel->isAcceleratorInUse(1));
    QCOMPARE(cancel->acceleratorName2(), QStringLiteral("Escape"));
    QCOMPARE(cancel->shortcuts(), keys({"Escape"}));
}

void TestActions::toolBarDocumentGivesButtonsInOrder()
{
    ToolBar toolBar;
    QCOMPARE(toolBar.objectName(), QStringLiteral("ToolBar"));
    QCOMPARE(toolBar.iconSize(), QSize(15, 15));
    toolBar.parseFile(fixture("toolbar.4tb"));

    QCOMPARE(toolBar.items().size(), 3);
    QStringList names;
    for (Action *item : toolBar.items()) {
        names << item->name();
        // Items come out of the document disabled.
        QVERIFY(!item->isEnabled());
    }
    QCOMPARE(names, QStringList({"druck", "3004", "accept"}));
    QCOMPARE(toolBar.items().at(0)->toolTip(), QStringLiteral("Liste drucken"));
    QVERIFY(!toolBar.items().at(0)->icon().isNull());
    // item() searches by the converted name, the same one that name() returns.
    QCOMPARE(toolBar.item(QStringLiteral("3004")), toolBar.items().at(1));

    // The tool bar shows the items as buttons with one separator after the first.
    const QList<QAction *> shown = toolBar.actions();
    // Three items and one separator make four entries, so positions in actions() and items()
    // differ after the separator: item 1 is entry 2.
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown.at(0), toolBar.items().at(0));
    QVERIFY(shown.at(1)->isSeparator());
    QCOMPARE(shown.at(2), toolBar.items().at(1));
    // The cast gives null if the tool bar made some other widget for the action, so it is checked
    // before the text is read.
    auto *button = qobject_cast<QToolButton *>(toolBar.widgetForAction(toolBar.items().at(1)));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Suchen"));
    QCOMPARE(toolBar.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

// The attributes are pasted into the root tag. Without buttonTextPosition the buttons show icons
// only, which is also the result for a position that is not known.
void TestActions::toolBarButtonStyle_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("beside") << "buttonTextPosition=\"beside\"" << int(Qt::ToolButtonTextBesideIcon) << false;
    QTest::newRow("under, icons hidden")
        << "buttonTextPosition=\"under\" iconHidden=\"1\"" << int(Qt::ToolButtonTextOnly) << false;
    // Hiding both would leave empty buttons, so the icons stay.
    QTest::newRow("icons and text hidden: icons win")
        << "iconHidden=\"1\" buttonTextHidden=\"1\"" << int(Qt::ToolButtonIconOnly) << false;
    QTest::newRow("not a number is 0") << "iconHidden=\"yes\"" << int(Qt::ToolButtonIconOnly) << false;
    QTest::newRow("unknown position")
        << "buttonTextPosition=\"above\"" << int(Qt::ToolButtonIconOnly) << false;
    // 2 hides the bar too, so 1 is not the only value that does.
    QTest::newRow("hidden") << "hidden=\"2\"" << int(Qt::ToolButtonIconOnly) << true;
}

void TestActions::toolBarButtonStyle()
{
    QFETCH(QString, attributes);
    QFETCH(int, style);
    QFETCH(bool, hidden);
    QWidget window;
    auto *toolBar = new ToolBar(&window);
    toolBar->parseFile(documentFromText(
        QStringLiteral("<ToolBar %1><ToolBarItem name=\"a\" text=\"A\"/></ToolBar>").arg(attributes)));
    // A child widget counts as visible only once its window is shown; before that, isVisible()
    // would be false for every row.
    window.show();
    QCOMPARE(int(toolBar->toolButtonStyle()), style);
    QCOMPARE(toolBar->isVisible(), !hidden);
    QCOMPARE(toolBar->isHiddenByDocument(), hidden);
}

void TestActions::toolBarWithOtherRootKeepsItsItems()
{
    ToolBar toolBar;
    toolBar.parseFile(documentFromText(QStringLiteral(
        "<Bar iconHidden=\"1\" hidden=\"1\"><ToolBarItem name=\"a\" text=\"A\"/><ToolBarSeparator/>"
        "<toolbaritem name=\"b\"/><ToolBarItem name=\"c\" text=\"C\"/></Bar>")));
    // The attributes of a foreign root are ignored but its children are read. Element names are
    // case-sensitive: "toolbaritem" is skipped, which leaves a and c as items and, with the
    // separator, three entries.
    QCOMPARE(toolBar.items().size(), 2);
    QCOMPARE(toolBar.actions().size(), 3);
    QCOMPARE(toolBar.toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(!toolBar.isHiddenByDocument());
}

void TestActions::buttonOfAction()
{
    QWidget window;
    auto *parentButton = new QPushButton(QStringLiteral("Parent"), &window);
    auto *carried = new QAction(QStringLiteral("carried"), parentButton);
    // The leading :: reaches the free function; inside the class the test slot of the same name
    // hides it.
    QCOMPARE(::buttonOfAction(carried), parentButton);

    auto *hidden = new QPushButton(QStringLiteral("Hidden"), &window);
    auto *visible = new QPushButton(QStringLiteral("Visible"), &window);
    QAction loose(QStringLiteral("loose"));
    // The hidden button is added first, so taking simply the first button of the action would give
    // the wrong answer.
    hidden->addAction(&loose);
    visible->addAction(&loose);
    hidden->hide();
    // Without a shown window neither button would count as visible.
    window.show();
    QCOMPARE(::buttonOfAction(&loose), visible);
    visible->hide();
    QCOMPARE(::buttonOfAction(&loose), nullptr);
    QCOMPARE(::buttonOfAction(nullptr), nullptr);
}

// Creates the QApplication that widgets need before any test runs. The moc include below it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestActions)

#include "tst_actions.moc"
