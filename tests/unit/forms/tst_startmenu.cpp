// The start menu of a master program: the catalogue of groups and commands becomes a tree beside the
// form or the form's menu bar; a chosen command sends its exec text, a group sends nothing; the tree's
// expanded groups are remembered per company and form; the commands are offered to the universal search.

#include "core/settings/localsettings.h"
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "forms/startmenu/startmenunavigation.h"
#include "forms/startmenu/xml2menu.h"
#include "screen/screenhandler.h"

#include "screenprogram.h"

#include <QApplication>
#include <QDomDocument>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Stammdaten holds a subgroup before its command; a command outside every group stands between.
const char kCatalogue[] = R"(<StartMenu>
  <StartMenuGroup text="Stammdaten">
    <StartMenuGroup text="Preise">
      <StartMenuCommand text="Preisliste" exec="p_preis"/>
      <StartMenuGroup text="Staffeln">
        <StartMenuGroup text="Tief">
          <StartMenuCommand text="Ganz tief" exec="p_tief"/>
        </StartMenuGroup>
      </StartMenuGroup>
    </StartMenuGroup>
    <StartMenuCommand text="Kunden" exec="p_kunde"/>
  </StartMenuGroup>
  <StartMenuCommand text="Hilfe" exec="p_hilfe"/>
  <Other><StartMenuGroup text="Verkauf">
    <StartMenuCommand text="Angebot" exec="p_angebot &amp; &quot;neu&quot;"/>
    <StartMenuCommand exec="p_leer"/>
  </StartMenuGroup></Other>
</StartMenu>)";

// Parses the text anew on each call, so no two tests work on the same nodes; copies of a
// QDomDocument would share them. The parser resolves the entities, which turns the exec text of
// Angebot into p_angebot & "neu". Verkauf sits inside an element that is neither group nor
// command, and one of its commands has no text.
QDomDocument catalogue()
{
    QDomDocument document;
    document.setContent(QByteArray(kCatalogue));
    return document;
}

// Direct children only, in display order; deeper levels need a call of their own. The item must
// not be null.
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts.append(item->child(i)->text(0));
    return texts;
}

// Compares the text exactly and takes the first match. A null result means that no such group or
// command exists at the top level.
QTreeWidgetItem *topItem(QTreeWidget *tree, const QString &text)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == text)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

} // namespace

// The universal search as the start menu reaches it.
class SearchStandIn : public QObject
{
    Q_OBJECT

public:
    // One line for each entry offered, with a bar between the parts, so that order and content can
    // be compared in one step.
    QStringList items;
    int clears = 0;

    // The class shares nothing but QObject with the real search, so the start menu can only reach
    // these two methods by name through the meta-object. Their names and parameter types are
    // therefore part of what is tested.
    Q_INVOKABLE void clearNavigationItems()
    {
        ++clears;
        items.clear();
    }
    Q_INVOKABLE void addNavigationItem(const QString &exec, const QString &text, const QString &group)
    {
        // The empty fourth part puts a bar at the end: Kunden becomes
        // "p_kunde|Kunden|Stammdaten|", and a command without text leaves two bars side by side,
        // "p_leer||Verkauf|".
        items.append(QStringList{exec, text, group, QString()}.join(u'|'));
    }
};

class TestStartMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void treeFollowsTheCatalogue();
    void doubleClickSendsTheCommandOnly();
    void menuBarPresentation();
    void expandedGroupsAreRemembered();
    void rememberingSwitchedOff();
    void formShowsTheTreeBesideItself();
};

// Runs before every test. The settings live outside the test object, so a menu position or a
// switched-off memory written by one test would otherwise change the presentation in the next.
void TestStartMenu::init()
{
    NYX::clearSettingsIni();
    NYX::removeLocalSetting(QString(), u"rememberMainMenu"_s);
    NYX::removeLocalSetting(QString(), u"startMenuPosition"_s);
}

void TestStartMenu::treeFollowsTheCatalogue()
{
    SearchStandIn search;
    // An entry from an earlier menu. It has to vanish, which shows that the list is cleared before
    // the new commands are added.
    search.items << u"stale"_s;
    NYX::StartMenuNavigation::setTarget(&search);
    XML2Menu builder(u"-1"_s, u"f_main"_s);
    builder.readXML(catalogue());
    NYX::StartMenuNavigation::setTarget(nullptr);
    QTreeWidget *tree = builder.tree();
    QVERIFY(tree);
    QCOMPARE(builder.widget(), tree);

    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top.append(tree->topLevelItem(i)->text(0));
    // Verkauf appears at the top level although it is nested in the XML: the unknown element
    // around it adds no level and does not hide its content.
    QCOMPARE(top, (QStringList{u"Stammdaten"_s, u"Hilfe"_s, u"Verkauf"_s}));
    QTreeWidgetItem *stammdaten = topItem(tree, u"Stammdaten"_s);
    // The subgroup comes first, the command after it, both inside Stammdaten.
    QCOMPARE(childTexts(stammdaten), (QStringList{u"Preise"_s, u"Kunden"_s}));
    QCOMPARE(stammdaten->child(1)->toolTip(0), u"Kunden"_s);
    QCOMPARE(childTexts(topItem(tree, u"Verkauf"_s)), (QStringList{u"Angebot"_s, QString()}));
    // Depth first, in document order: the commands of the nested groups, p_preis and p_tief, come
    // before p_kunde, which follows them in Stammdaten. The command without text is listed too.
    QCOMPARE(builder.execTexts(), (QStringList{u"p_preis"_s, u"p_tief"_s, u"p_kunde"_s, u"p_hilfe"_s,
                                               u"p_angebot & \"neu\""_s, u"p_leer"_s}));
    QCOMPARE(search.clears, 1);
    // The group given is the nearest one around the command, so Ganz tief belongs to Tief and not
    // to Stammdaten. Hilfe lies outside every group and has an empty one.
    QCOMPARE(search.items, (QStringList{u"p_preis|Preisliste|Preise|"_s, u"p_tief|Ganz tief|Tief|"_s,
                                        u"p_kunde|Kunden|Stammdaten|"_s, u"p_hilfe|Hilfe||"_s,
                                        u"p_angebot & \"neu\"|Angebot|Verkauf|"_s, u"p_leer||Verkauf|"_s}));

    // A popup first opened after the catalogue arrived offers the same programs.
    SearchStandIn later;
    // Setting a target is enough to fill it; the catalogue is not read again.
    NYX::StartMenuNavigation::setTarget(&later);
    NYX::StartMenuNavigation::setTarget(nullptr);
    QCOMPARE(later.items, search.items);
}

void TestStartMenu::doubleClickSendsTheCommandOnly()
{
    XML2Menu builder(u"tree"_s, u"f_main"_s);
    builder.readXML(catalogue());
    QTreeWidget *tree = builder.tree();
    tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(tree));
    QSignalSpy sent(&builder, &XML2Menu::sendMenuCommand);
    // An item inside a collapsed group has no rectangle to click on, so everything is opened
    // first.
    tree->expandAll();

    // Pending events are handled first so that the rectangle matches the current layout. The plain
    // click is needed because the item view reports a double click only for the item that got the
    // press before it.
    const auto doubleClick = [tree](QTreeWidgetItem *item) {
        QApplication::processEvents();
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(topItem(tree, u"Stammdaten"_s)->child(1));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first().toString(), u"p_kunde"_s);
    doubleClick(topItem(tree, u"Stammdaten"_s));
    doubleClick(topItem(tree, u"Stammdaten"_s)->child(0));
    // Still the one command from above: the double clicks on the two groups have added nothing.
    QCOMPARE(sent.size(), 1);
}

void TestStartMenu::menuBarPresentation()
{
    SearchStandIn search;
    NYX::StartMenuNavigation::setTarget(&search);
    // Written to the settings as well as passed to the builder, so both sources agree on the menu
    // bar.
    NYX::writeLocalSetting(QString(), u"startMenuPosition"_s, u"menu"_s);
    XML2Menu builder(u"menu"_s, u"f_main"_s);
    builder.readXML(catalogue());
    NYX::StartMenuNavigation::setTarget(nullptr);
    QMenuBar *bar = builder.menuBar();
    QVERIFY(bar);
    // Only one of the two presentations exists at a time, and widget() returns whichever was made.
    QVERIFY(!builder.tree());
    QCOMPARE(builder.widget(), bar);
    QStringList titles;
    for (QAction *action : bar->actions())
        titles.append(action->text());
    // The ampersand marks the keyboard shortcut. Hilfe, a command outside every group, is an entry
    // of the bar itself and has no menu.
    QCOMPARE(titles, (QStringList{u"&Stammdaten"_s, u"&Hilfe"_s, u"&Verkauf"_s}));
    // The search gets the group's text without its ampersand.
    QVERIFY(search.items.contains(u"p_kunde|Kunden|Stammdaten|"_s));

    QSignalSpy sent(&builder, &XML2Menu::sendMenuCommand);
    QMenu *stammdaten = bar->actions().first()->menu();
    QStringList entries;
    for (QAction *action : stammdaten->actions())
        entries.append(action->text());
    QCOMPARE(entries, (QStringList{u"&Preise"_s, u"&Kunden"_s}));
    // Index 1 is Kunden, after the submenu Preise; index 1 of the bar is Hilfe. Both levels have
    // to send their exec text through the same signal.
    stammdaten->actions().at(1)->trigger();
    bar->actions().at(1)->trigger();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).first().toString(), u"p_kunde"_s);
    QCOMPARE(sent.at(1).first().toString(), u"p_hilfe"_s);
}

void TestStartMenu::expandedGroupsAreRemembered()
{
    // Without a company nothing is remembered.
    XML2Menu orphan(u"tree"_s, u"f_main"_s);
    QVERIFY(orphan.settingsGroup().isEmpty());

    auto handler = startedScreenProgram(1, 100);
    // The third argument is the window's company id, which becomes the first part of the settings
    // group: 01, two hyphens, then the form name.
    handler->setWindowContext(QString(), QString(), u"01"_s);
    FglForm form(u"w_main"_s);
    form.setFormName(u"f_main"_s);
    form.setScreenHandler(handler.get());
    const QString group = u"01--f_main"_s;
    // Stored state with three special cases: Preise has no key of its own, the path to Staffeln
    // has a doubled slash, and Tief lies on the fourth level.
    NYX::writeSettingsGroup(group, {{u"Stammdaten/setAutoExpanded"_s, u"1"_s},
                                    {u"Stammdaten//Preise/Staffeln/setAutoExpanded"_s, u"1"_s},
                                    {u"Stammdaten/Preise/Staffeln/Tief/setAutoExpanded"_s, u"1"_s}});
    XML2Menu builder(u"tree"_s, u"f_main"_s);
    // The form gives access to the company and the form name, so it has to be set before the group
    // name is asked for or the state restored.
    builder.setForm(&form);
    QCOMPARE(builder.settingsGroup(), group);
    builder.readXML(catalogue());
    QTreeWidget *tree = builder.tree();
    tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(tree));
    builder.restoreExpanded();
    QTreeWidgetItem *stammdaten = topItem(tree, u"Stammdaten"_s);
    QTreeWidgetItem *preise = stammdaten->child(0);
    QTreeWidgetItem *staffeln = preise->child(1);
    // Each group follows its own key. Staffeln is expanded although Preise around it is not, and
    // its key is found in spite of the doubled slash.
    QVERIFY(stammdaten->isExpanded());
    QVERIFY(!preise->isExpanded());
    QVERIFY(staffeln->isExpanded());
    // The fourth level is never remembered.
    QVERIFY(!staffeln->child(0)->isExpanded());
    // Restoring wrote nothing back.
    QCOMPARE(NYX::readSettingsFromIni(group, u"Stammdaten/Preise/setAutoExpanded"_s), QString());

    // A single change saves the state of the other groups as well: Verkauf, never touched, is
    // stored as 0, and the key of Staffeln now has its path with single slashes.
    preise->setExpanded(true);
    const QHash<QString, QString> stored = NYX::readSettingsGroup(group);
    QCOMPARE(stored.value(u"Stammdaten/setAutoExpanded"_s), u"1"_s);
    QCOMPARE(stored.value(u"Stammdaten/Preise/setAutoExpanded"_s), u"1"_s);
    QCOMPARE(stored.value(u"Stammdaten/Preise/Staffeln/setAutoExpanded"_s), u"1"_s);
    QCOMPARE(stored.value(u"Verkauf/setAutoExpanded"_s), u"0"_s);
    // This key was written at the start of the test, so its absence shows that saving also removes
    // old entries from the group.
    QVERIFY(!stored.contains(u"Stammdaten/Preise/Staffeln/Tief/setAutoExpanded"_s));

    // The company the program set wins over the window's company id.
    handler->setFirmaAndDatabase(u"K 1"_s, u"demo"_s);
    // The space in the company name becomes an underscore in the group name. Polled, because the
    // change may take the event loop to arrive.
    QTRY_COMPARE(builder.settingsGroup(), u"K_1--f_main"_s);
}

void TestStartMenu::rememberingSwitchedOff()
{
    NYX::writeLocalSetting(QString(), u"rememberMainMenu"_s, u"2"_s);
    XML2Menu builder(u"tree"_s, u"f_main"_s);
    builder.readXML(catalogue());
    builder.tree()->show();
    topItem(builder.tree(), u"Stammdaten"_s)->setExpanded(true);
    QVERIFY(NYX::settingsGroupKeys(u"--f_main"_s).isEmpty());
}

void TestStartMenu::formShowsTheTreeBesideItself()
{
    FglForm form(u"w_main"_s);
    form.setFormName(u"f_main"_s);
    // An empty catalogue must not produce an empty tree beside the form.
    form.setStartMenu(QDomDocument());
    QVERIFY(!form.findChild<QTreeWidget *>());
    form.setStartMenu(catalogue());
    auto *tree = form.findChild<QTreeWidget *>();
    QVERIFY(tree);
    QCOMPARE(tree->minimumSize(), QSize(224, 200));
    QCOMPARE(tree->maximumWidth(), 321);
    QVERIFY(tree->styleSheet().contains(u"font-family: '%1'"_s.arg(QApplication::font().family())));
    QSignalSpy replies(&form, &FglForm::sendDirect);
    tree->setCurrentItem(topItem(tree, u"Hilfe"_s));
    // Emits the signal by name, so neither a visible tree nor a mouse position is needed; the path
    // from the tree through the form to the reply is the same.
    QMetaObject::invokeMethod(tree, "itemDoubleClicked", Q_ARG(QTreeWidgetItem *, tree->currentItem()),
                              Q_ARG(int, 0));
    QCOMPARE(replies.size(), 1);
    // The form wraps the exec text in a reply to the program, as the value of PROGRAMNAME.
    QCOMPARE(replies.first().first().toString(), u"<TRIGGERED ID=\"EXEC\" PROGRAMNAME=\"p_hilfe\"/>"_s);

    // Changed after the form was made: the builder reads the setting again and makes a menu bar, which
    // this form (made for a tree) does not show; its programs still reach the search. The next form
    // shows the menu bar.
    NYX::writeLocalSetting(QString(), u"startMenuPosition"_s, u"menu"_s);
    SearchStandIn search;
    NYX::StartMenuNavigation::setTarget(&search);
    form.setStartMenu(catalogue());
    NYX::StartMenuNavigation::setTarget(nullptr);
    // Polled because the old tree need not be gone yet when setStartMenu returns.
    QTRY_VERIFY(!form.findChild<QTreeWidget *>());
    QVERIFY(form.menuBar()->actions().isEmpty());
    QVERIFY(search.items.contains(u"p_kunde|Kunden|Stammdaten|"_s));

    FglForm next(u"w_next"_s);
    next.setStartMenu(catalogue());
    QVERIFY(!next.findChild<QTreeWidget *>());
    // One entry for each top-level item: Stammdaten, Hilfe and Verkauf.
    QCOMPARE(next.menuBar()->actions().size(), 3);

    // And back: a form made for a menu bar shows no tree either.
    NYX::writeLocalSetting(QString(), u"startMenuPosition"_s, u"tree"_s);
    next.setStartMenu(catalogue());
    QTRY_VERIFY(next.menuBar()->actions().isEmpty());
    QVERIFY(!next.findChild<QTreeWidget *>());
}

QTEST_MAIN(TestStartMenu)
#include "tst_startmenu.moc"
