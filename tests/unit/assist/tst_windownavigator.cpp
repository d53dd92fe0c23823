/*
 * Opens real forms under real screen handlers and compares the navigator's tree with them: which
 * area a window name gives, how entries are grouped, and what clicks and time do to them. A
 * navigator fills its tree on construction, so the tests open their windows first. Later changes
 * reach the tree through refresh(), called by hand or by the timer that runs while the navigator
 * is visible. The click handlers are called directly with items looked up in the tree, so no mouse
 * events or item positions are involved.
 */
#include "assist/navigator/windowarea.h"
#include "assist/navigator/windownavigator.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A program with shown windows of the given window names.
struct Program
{
    // An empty name leaves the handler's program name unset. Windows without an area then have no
    // program to be grouped under and land in "Other".
    explicit Program(const QString &name = QString())
    {
        if (!name.isEmpty())
            handler->setProgramName(name);
    }
    // The window name doubles as the form name, and the form is made current before it is shown.
    // The returned pointer does not own the form: it dangles once the matching slot in forms is
    // reset.
    FglForm *open(const QString &windowName, const QString &title = QString())
    {
        auto form = std::make_unique<FglForm>(windowName);
        form->setFormName(windowName);
        form->setWindowTitle(title);
        handler->setCurrForm(form.get());
        form->show();
        forms.push_back(std::move(form));
        return forms.back().get();
    }
    // Declared before forms, so the forms are destroyed first, while their handler is still alive.
    std::unique_ptr<ScreenHandler> handler = std::make_unique<ScreenHandler>();
    // Tests close a window by resetting its slot instead of erasing it, so the indexes of the
    // other windows stay the same.
    std::vector<std::unique_ptr<FglForm>> forms;
};

// Group texts carry their count, as in "Verkauf (2)", so one list comparison checks names, order
// and number of windows together.
QStringList topLevelTexts(const QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// Windows are children of the groups, so the search has to be recursive. Null means no such entry,
// which the tests also use to prove that a window is gone.
QTreeWidgetItem *entry(const QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class TestWindowNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowNameGivesTheArea_data();
    void windowNameGivesTheArea();
    void windowsAreGroupedByAreaElseByProgram();
    void treeFollowsClosedHiddenAndRetitledWindowsAtTheNextRefresh();
    void clickActivatesAWindowAndNeverTouchesAClosedOne();
    void groupsAreNotChosenButFoldOnDoubleClick();
    void refreshRunsOnlyWhileShown();
};

void TestWindowNavigator::windowNameGivesTheArea_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("area");
    QTest::newRow("m_ prefix") << u"m_auftrag"_s << u"#a26935"_s << u"Verkauf"_s;
    QTest::newRow("prefix is case-sensitive") << u"M_auftrag"_s << QString() << QString();
    // Unlike the m_ prefix, this word is found anywhere in the name and in either case.
    QTest::newRow("verkauf inside") << u"w_VERKAUF_liste"_s << u"#a26935"_s << u"Verkauf"_s;
    QTest::newRow("a_ prefix") << u"a_kunde"_s << u"#7f6276"_s << u"Stammdaten"_s;
    QTest::newRow("stamm in capitals") << u"KUNDENSTAMM"_s << u"#7f6276"_s << u"Stammdaten"_s;
    QTest::newRow("einkauf") << u"bestellung_einkauf"_s << u"#557563"_s << u"Einkauf"_s;
    QTest::newRow("fibu") << u"Fibu_buchung"_s << u"#6a3332"_s << u"Finanzen"_s;
    QTest::newRow("lager") << u"lager_x"_s << u"#407778"_s << u"Schnittstellen"_s;
    QTest::newRow("auswertung") << u"auswertung_1"_s << u"#414e61"_s << u"Reports"_s;
    // The name fits both the m_ rule and the lager rule, so this row pins the order in which the
    // rules are tried.
    QTest::newRow("first rule wins") << u"m_lager"_s << u"#a26935"_s << u"Verkauf"_s;
    QTest::newRow("no rule") << u"foo"_s << QString() << QString();
}

void TestWindowNavigator::windowNameGivesTheArea()
{
    QFETCH(QString, windowName);
    QFETCH(QString, colour);
    QFETCH(QString, area);
    // An invalid QColor still gives "#000000" as its name, so "no colour" has to be turned into an
    // empty string before comparing. The invalid colour must also map to an empty area name.
    const QColor found = WindowArea::colourOf(windowName);
    QCOMPARE(found.isValid() ? found.name() : QString(), colour);
    QCOMPARE(WindowArea::nameOf(found), area);
}

void TestWindowNavigator::windowsAreGroupedByAreaElseByProgram()
{
    Program p1(u"p1"_s);
    FglForm *order = p1.open(u"m_auftrag"_s, u"Aufträge"_s);
    p1.open(u"KUNDENSTAMM"_s);
    p1.open(u"lager_x"_s);
    p1.open(u"foo"_s);
    // Neither area, program name, title nor window name: this one window covers both the "Other"
    // group and the "Untitled" entry.
    Program anonymous;
    anonymous.open(QString());

    WindowNavigator navigator;
    QTreeWidget *tree = navigator.tree();
    QCOMPARE(topLevelTexts(tree), (QStringList{u"Verkauf (1)"_s, u"Stammdaten (1)"_s, u"Schnittstellen (1)"_s,
                                               u"p1 (1)"_s, u"Other (1)"_s}));
    QCOMPARE(tree->topLevelItem(4)->child(0)->text(0), u"Untitled"_s);
    // The title first, else the window name.
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), u"Aufträge"_s);
    QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), u"KUNDENSTAMM"_s);

    QTreeWidgetItem *item = tree->topLevelItem(0)->child(0);
    // The item carries its form in UserRole and the handler in the role after it, both stored as
    // QObject pointers, so they must be read back as that type.
    QCOMPARE(item->data(0, Qt::UserRole).value<QObject *>(), order);
    QCOMPARE(item->data(0, Qt::UserRole + 1).value<QObject *>(), p1.handler.get());
    QCOMPARE(item->toolTip(0), u"Click to activate, double-click to close"_s);
    // The area's colour square; none for a program's or the "Other" group.
    const QImage square = tree->topLevelItem(0)->icon(0).pixmap(12, 12).toImage();
    // Sampled inside the 12 by 12 icon, away from its edges.
    QCOMPARE(square.pixelColor(6, 6).name(), u"#a26935"_s);
    QVERIFY(tree->topLevelItem(3)->icon(0).isNull());
    QVERIFY(tree->topLevelItem(4)->icon(0).isNull());
    QVERIFY(tree->topLevelItem(0)->isExpanded());
    QVERIFY(tree->topLevelItem(0)->font(0).bold());
}

void TestWindowNavigator::treeFollowsClosedHiddenAndRetitledWindowsAtTheNextRefresh()
{
    Program program(u"p1"_s);
    FglForm *first = program.open(u"m_auftrag"_s, u"Auftrag 1"_s);
    FglForm *second = program.open(u"m_angebot"_s, u"Angebot"_s);
    program.open(u"m_rechnung"_s, u"Rechnung"_s);
    program.open(u"foo"_s, u"Foo"_s);
    WindowNavigator navigator;
    QTreeWidget *tree = navigator.tree();
    QCOMPARE(topLevelTexts(tree), (QStringList{u"Verkauf (3)"_s, u"p1 (1)"_s}));

    // Neither change reaches the tree by itself. After refresh() the retitled window still counts
    // and the hidden one does not, so 3 becomes 2.
    first->setWindowTitle(u"Auftrag 4711"_s);
    second->hide();
    navigator.refresh();
    QCOMPARE(topLevelTexts(tree), (QStringList{u"Verkauf (2)"_s, u"p1 (1)"_s}));
    QVERIFY(entry(tree, u"Auftrag 4711"_s));
    QVERIFY(!entry(tree, u"Angebot"_s));

    // All sales windows gone: the group goes at the next refresh.
    program.forms.at(0).reset();
    // Slot 1 still holds the hidden form. It is alive but not listed, so it does not keep the
    // group.
    program.forms.at(2).reset();
    navigator.refresh();
    QCOMPARE(topLevelTexts(tree), QStringList{u"p1 (1)"_s});
}

void TestWindowNavigator::clickActivatesAWindowAndNeverTouchesAClosedOne()
{
    Program program(u"p1"_s);
    FglForm *order = program.open(u"m_auftrag"_s, u"Auftrag"_s);
    program.open(u"a_kunde"_s, u"Kunde"_s);
    WindowNavigator navigator;
    QSignalSpy activated(&navigator, &WindowNavigator::windowActivateRequested);
    navigator.onItemClicked(entry(navigator.tree(), u"Auftrag"_s), 0);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.first().first().value<QWidget *>(), order);
    // The window system may activate the window only after the call has returned, so this polls.
    QTRY_VERIFY(order->isActiveWindow());

    // Closed after the last pass: the click refreshes instead of reaching it.
    QTreeWidgetItem *stale = entry(navigator.tree(), u"Kunde"_s);
    program.forms.at(1).reset();
    // The refresh inside this call may delete the item, so stale must not be used afterwards.
    navigator.onItemClicked(stale, 0);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(topLevelTexts(navigator.tree()), QStringList{u"Verkauf (1)"_s});
}

void TestWindowNavigator::groupsAreNotChosenButFoldOnDoubleClick()
{
    Program program(u"p1"_s);
    program.open(u"m_auftrag"_s, u"Auftrag"_s);
    WindowNavigator navigator;
    QSignalSpy activated(&navigator, &WindowNavigator::windowActivateRequested);
    QTreeWidgetItem *group = navigator.tree()->topLevelItem(0);
    QVERIFY(!(group->flags() & Qt::ItemIsSelectable));
    navigator.onItemClicked(group, 0);
    QVERIFY(group->isExpanded());
    // Each double click on a group toggles it: open, closed, open again. None of them may request
    // an activation.
    navigator.onItemDoubleClicked(group, 0);
    QVERIFY(!group->isExpanded());
    navigator.onItemDoubleClicked(group, 0);
    QVERIFY(group->isExpanded());
    QVERIFY(activated.isEmpty());
    // On a window entry, the double click handler requests activation itself, without a click
    // handled before it.
    navigator.onItemDoubleClicked(group->child(0), 0);
    QCOMPARE(activated.size(), 1);
}

void TestWindowNavigator::refreshRunsOnlyWhileShown()
{
    Program program(u"p1"_s);
    program.open(u"m_auftrag"_s, u"Auftrag"_s);
    WindowNavigator navigator;
    QVERIFY(!navigator.refreshTimerActive());
    navigator.show();
    QVERIFY(navigator.refreshTimerActive());
    program.open(u"a_kunde"_s, u"Kunde"_s);
    // The test never calls refresh() here, so the new entry can only come from the timer. Five
    // seconds is the upper limit, not a fixed wait.
    QTRY_VERIFY_WITH_TIMEOUT(entry(navigator.tree(), u"Kunde"_s), 5000);
    navigator.hide();
    QVERIFY(!navigator.refreshTimerActive());
}

QTEST_MAIN(TestWindowNavigator)
#include "tst_windownavigator.moc"
