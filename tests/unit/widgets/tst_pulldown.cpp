/*
 * Exercises a RingMenuPulldown popup through simulated keys and clicks and through direct calls:
 * position keys, leaving without a choice, hiding options and placement on the screen. Each test
 * builds its own PulldownUnderTest and fills it with add(); a triggered action then appends its
 * name to the list fired, which the tests compare as a whole, so an extra or repeated choice shows
 * up too. The exit option can fire after the popup has closed, so those checks poll or wait. The
 * placement tests rely on the screen layout that main() selects before the application object
 * exists.
 */
#include "widgets/actions/action.h"
#include "widgets/menu/ringmenupulldown.h"

#include "fakeform.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// A pulldown whose option actions report their names when they fire.
struct PulldownUnderTest
{
    // The title is passed with a blank on either side so that a test can check that the window
    // title is trimmed.
    explicit PulldownUnderTest(QWidget *parent = nullptr)
        : popup(new RingMenuPulldown(QStringLiteral(" Auswahl "), QString(), QStringLiteral("pulldown"),
                                     QString(), parent))
    {
    }
    // A parent may have deleted the popup already; the QPointer is then null and the delete does
    // nothing. The popup goes before the member fired is destroyed, so its actions cannot write to
    // a dead list.
    ~PulldownUnderTest() { delete popup.data(); }

    // Appends options in the given order. Equal texts give equal names, so the lookup by name
    // cannot tell such options apart.
    void add(const QStringList &texts)
    {
        for (const QString &text : texts) {
            // Ids continue from the options already there: the first gets 1, and a second call
            // after three options starts at 4.
            const int id = int(popup->buttons().size()) + 1;
            popup->createButton(id, text, QStringLiteral("Beschreibung ") + text);
            // Actions are looked up by the lower-cased text, blanks and ampersands included, so
            // "&Abbruch" is found as "&abbruch".
            Action *action = popup->getAction(text.toLower());
            QObject::connect(action, &QAction::triggered, popup, [this, action] { fired << action->name(); });
        }
    }

    // False means the window was not exposed in time, so callers wrap the call in QVERIFY before
    // they send any input.
    bool show()
    {
        popup->show();
        return QTest::qWaitForWindowExposed(popup);
    }

    // The index counts hidden options as well, so it stays the same when an option is hidden. It
    // must be below the number of options.
    QPushButton *option(int index) const { return popup->buttons().at(index); }

    QPointer<RingMenuPulldown> popup;
    QStringList fired;
};

// Counting starts at 1 so that the number in the text equals the id from add() and, up to 9, the
// digit key of the option. A count of 0 gives an empty list.
QStringList numbered(int count)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts << QStringLiteral("Option %1").arg(i);
    return texts;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name without that ending, which
// then runs once per row.
class TestPulldown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void optionsCarryPositionKeys();
    void keysChoose_data();
    void keysChoose();
    void returnAndDownOnOptions();
    void closingWithoutChoiceTakesTheExit_data();
    void closingWithoutChoiceTakesTheExit();
    void clickOutsideTakesTheExit();
    void onlyTheFirstChoiceCounts();
    void hideFirstShowEvery();
    void getActionMissIsInert();
    void besideTheAnchor_data();
    void besideTheAnchor();
    void goneOrHiddenAnchorFails();
    void placeAtStaysInsideTheScreen();
    void containerFormKeepsThePopupInItsWindow();
};

// Eleven options cover the change from digits to letters: indexes 0 to 8 take 1 to 9, index 9
// takes a and index 10 takes b.
void TestPulldown::optionsCarryPositionKeys()
{
    PulldownUnderTest pulldown;
    QCOMPARE(pulldown.popup->windowTitle(), QStringLiteral("Auswahl"));
    QStringList texts = numbered(9);
    texts << QStringLiteral("fgl_exit_menu") << QStringLiteral(" &Ende ");
    pulldown.add(texts);

    QCOMPARE(pulldown.option(0)->shortcut(), QKeySequence(QStringLiteral("1")));
    QCOMPARE(pulldown.option(8)->shortcut(), QKeySequence(QStringLiteral("9")));
    // The hidden exit option still takes its position key.
    QVERIFY(pulldown.option(9)->isHidden());
    QCOMPARE(pulldown.option(9)->shortcut(), QKeySequence(QStringLiteral("a")));
    QCOMPARE(pulldown.option(10)->shortcut(), QKeySequence(QStringLiteral("b")));
    // The caption loses its outer blanks and its ampersand, while the tooltip below keeps the
    // description as given, hence the two blanks before "&Ende".
    QCOMPARE(pulldown.option(10)->text(), QStringLiteral("Ende"));
    QCOMPARE(pulldown.option(10)->toolTip(), QStringLiteral("Beschreibung  &Ende "));
    QCOMPARE(pulldown.popup->actions().size(), 11);
}

void TestPulldown::keysChoose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("fired");
    QTest::addColumn<bool>("pending");
    QTest::newRow("digit 1 is the first option") << int(Qt::Key_1) << QStringList{"option 1"} << false;
    QTest::newRow("digit 9 is the ninth") << int(Qt::Key_9) << QStringList{"option 9"} << false;
    QTest::newRow("A is the tenth") << int(Qt::Key_A) << QStringList{"option 10"} << false;
    // The test adds ten options, so A is the last key in use and B the first without an option.
    QTest::newRow("B is beyond the options") << int(Qt::Key_B) << QStringList() << true;
    QTest::newRow("space does nothing") << int(Qt::Key_Space) << QStringList() << true;
    QTest::newRow("zero does nothing") << int(Qt::Key_0) << QStringList() << true;
}

void TestPulldown::keysChoose()
{
    QFETCH(int, key);
    QFETCH(QStringList, fired);
    QFETCH(bool, pending);

    PulldownUnderTest pulldown;
    pulldown.add(numbered(10));
    QVERIFY(pulldown.show());
    // The focus sits on the second option, so a position key has to win over the focused button.
    // It also makes the space row meaningful, as a focused QPushButton would normally be clicked
    // by space.
    pulldown.option(1)->setFocus();
    QTest::keyClick(pulldown.option(1), Qt::Key(key));
    QCOMPARE(pulldown.fired, fired);
    QCOMPARE(pulldown.popup->isChoicePending(), pending);
    // Choosing does not close the popup; it is still visible after the action has fired.
    QVERIFY(pulldown.popup->isVisible());
}

void TestPulldown::returnAndDownOnOptions()
{
    PulldownUnderTest pulldown;
    pulldown.add({QStringLiteral("Kunde"), QStringLiteral("Lieferant"), QStringLiteral("Artikel")});
    // With index 1 hidden the arrow keys move between 0 and 2: Down goes from 0 to 2, Down again
    // wraps to 0, and Up wraps back to 2.
    pulldown.popup->hideButton(QStringLiteral("Lieferant"));
    QVERIFY(pulldown.show());
    pulldown.popup->selectButton();
    QTRY_VERIFY(pulldown.option(0)->hasFocus());

    QTest::keyClick(pulldown.option(0), Qt::Key_Down);
    QTRY_VERIFY(pulldown.option(2)->hasFocus());
    QTest::keyClick(pulldown.option(2), Qt::Key_Down);
    QTRY_VERIFY(pulldown.option(0)->hasFocus());
    QTest::keyClick(pulldown.option(0), Qt::Key_Up);
    QTRY_VERIFY(pulldown.option(2)->hasFocus());

    QTest::keyClick(pulldown.option(2), Qt::Key_Return);
    QCOMPARE(pulldown.fired, QStringList{QStringLiteral("artikel")});
    QVERIFY(!pulldown.popup->isChoicePending());
}

void TestPulldown::closingWithoutChoiceTakesTheExit_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("fired");
    // Both "ENDE" and "&Abbruch" count as exits whatever their case or ampersand; the later one is
    // taken, and "Drucken" after it is passed over.
    QTest::newRow("the last exit-like caption wins")
        << QStringList{"Suchen", "ENDE", "Neu", "&Abbruch", "Drucken"} << QStringList{"&abbruch"};
    QTest::newRow("the hidden exit option")
        << QStringList{"Suchen", "fgl_exit_menu", "Neu"} << QStringList{"fgl_exit_menu"};
    // Without an exit option the popup still closes on Escape, but no action fires.
    QTest::newRow("nothing to leave by") << QStringList{"Suchen", "Neu"} << QStringList();
}

void TestPulldown::closingWithoutChoiceTakesTheExit()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, fired);

    PulldownUnderTest pulldown;
    pulldown.add(texts);
    QVERIFY(pulldown.show());
    pulldown.popup->selectButton();
    QTRY_VERIFY(pulldown.option(0)->hasFocus());
    QTest::keyClick(pulldown.option(0), Qt::Key_Escape);
    QVERIFY(!pulldown.popup->isVisible());
    QTRY_COMPARE(pulldown.fired, fired);
    // The comparison above passes at once when no action is expected, so this pause leaves time
    // for a late or second firing to be caught by the repeated check.
    QTest::qWait(150);
    QCOMPARE(pulldown.fired, fired);
}

void TestPulldown::clickOutsideTakesTheExit()
{
    PulldownUnderTest pulldown;
    pulldown.add({QStringLiteral("Suchen"), QStringLiteral("Ende")});
    // From here the click at (-50, -50) relative to the popup lands at (50, 50), outside the popup
    // but still on the screen.
    pulldown.popup->move(100, 100);
    QVERIFY(pulldown.show());
    QTest::mouseClick(pulldown.popup->windowHandle(), Qt::LeftButton, {}, QPoint(-50, -50));
    QTRY_VERIFY(!pulldown.popup->isVisible());
    QTRY_COMPARE(pulldown.fired, QStringList{QStringLiteral("ende")});
}

void TestPulldown::onlyTheFirstChoiceCounts()
{
    PulldownUnderTest pulldown;
    pulldown.add({QStringLiteral("Suchen"), QStringLiteral("Ende")});
    QVERIFY(pulldown.show());
    QTest::mouseClick(pulldown.option(0), Qt::LeftButton);
    QCOMPARE(pulldown.fired, QStringList{QStringLiteral("suchen")});
    // Closing after a choice must not take the exit as well; "ende" would otherwise follow
    // "suchen" in the list.
    pulldown.popup->close();
    QTest::qWait(150);
    QCOMPARE(pulldown.fired, QStringList{QStringLiteral("suchen")});

    // Shown again later, the popup closes without choosing anything.
    QVERIFY(pulldown.show());
    QTest::keyClick(pulldown.popup, Qt::Key_Escape);
    QTest::qWait(150);
    QCOMPARE(pulldown.fired, QStringList{QStringLiteral("suchen")});
}

// Duplicate captions are treated differently by the two calls: hideButton() hides the first match,
// showButton() shows all of them. Both compare the caption exactly, so "ende" leaves "Ende"
// visible.
void TestPulldown::hideFirstShowEvery()
{
    PulldownUnderTest pulldown;
    pulldown.add({QStringLiteral("Drucken"), QStringLiteral("Drucken"), QStringLiteral("Ende")});
    pulldown.popup->hideButton(QStringLiteral("Drucken"));
    QVERIFY(pulldown.option(0)->isHidden());
    QVERIFY(!pulldown.option(1)->isHidden());
    // Hidden directly, because hideButton() by name has just been shown to reach the first
    // duplicate and not this one.
    pulldown.option(1)->hide();
    pulldown.popup->showButton(QStringLiteral("Drucken"));
    QVERIFY(!pulldown.option(0)->isHidden());
    QVERIFY(!pulldown.option(1)->isHidden());
    pulldown.popup->hideButton(QStringLiteral("ende"));
    QVERIFY(!pulldown.option(2)->isHidden());
}

void TestPulldown::getActionMissIsInert()
{
    PulldownUnderTest pulldown;
    pulldown.add({QStringLiteral("Suchen")});
    // The expected warning has to be announced before the call that logs it, and the test fails if
    // it never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no option .* 'Suchen'")));
    Action *miss = pulldown.popup->getAction(QStringLiteral("Suchen"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no option .* 'neu'")));
    // Every miss here returns the same disabled action instead of null, so a caller can use the
    // result without a check.
    QCOMPARE(pulldown.popup->getAction(QStringLiteral("neu")), miss);
    QVERIFY(!miss->isEnabled());
    QVERIFY(!pulldown.popup->actions().contains(miss));
}

void TestPulldown::besideTheAnchor_data()
{
    QTest::addColumn<int>("anchorX");
    QTest::addColumn<QString>("side");
    // An anchor at 900 leaves space to its left for the popup; at 0 there is none, so the popup
    // moves to the other side.
    QTest::newRow("room on the left") << 900 << "left";
    QTest::newRow("at the left edge opens to the right") << 0 << "right";
}

void TestPulldown::besideTheAnchor()
{
    QFETCH(int, anchorX);
    QFETCH(QString, side);

    QWidget window;
    window.setGeometry(QRect(0, 0, 1280, 900));
    auto *anchor = new QPushButton(QStringLiteral("Neu"), &window);
    anchor->setGeometry(anchorX, 300, 120, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Declared after the window, so the popup is deleted before its parent.
    PulldownUnderTest pulldown(&window);
    pulldown.add({QStringLiteral("Kunde"), QStringLiteral("Lieferant")});
    pulldown.popup->setAnchor(anchor);
    QVERIFY(pulldown.popup->placeBesideAnchor());

    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QRect popupRect = pulldown.popup->geometry();
    // QRect::right() is the last column inside the rectangle, hence the extra 1. For an anchor
    // starting at 900 and a gap g the popup ends at 899 - g, which leaves exactly g free columns.
    if (side == QLatin1String("left"))
        QCOMPARE(popupRect.right(), anchorRect.left() - RingMenuPulldown::anchorGap - 1);
    else
        QCOMPARE(popupRect.left(), anchorRect.right() + RingMenuPulldown::anchorGap + 1);
    // The first option sits level with the anchor.
    const QRect first = pulldown.option(0)->geometry().translated(popupRect.topLeft());
    // The centres are whole numbers, so rounding can put them one pixel apart when the heights
    // differ.
    QVERIFY(qAbs(first.center().y() - anchorRect.center().y()) <= 1);
}

void TestPulldown::goneOrHiddenAnchorFails()
{
    QWidget window;
    auto *anchor = new QPushButton(QStringLiteral("Neu"), &window);
    window.show();
    PulldownUnderTest pulldown(&window);
    pulldown.add({QStringLiteral("Kunde")});
    // A known position, compared at the end, shows that no failed placement moves the popup.
    pulldown.popup->move(10, 20);
    QVERIFY(!pulldown.popup->placeBesideAnchor());

    pulldown.popup->setAnchor(anchor);
    anchor->hide();
    QVERIFY(!pulldown.popup->placeBesideAnchor());
    // The popup does not own its anchor and notices the deletion: anchor() turns null instead of
    // dangling.
    delete anchor;
    QVERIFY(!pulldown.popup->anchor());
    QVERIFY(!pulldown.popup->placeBesideAnchor());
    QCOMPARE(pulldown.popup->pos(), QPoint(10, 20));
}

void TestPulldown::placeAtStaysInsideTheScreen()
{
    PulldownUnderTest pulldown;
    pulldown.add(numbered(3));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // This point lies 500 pixels past the right edge and 40 above the origin. The popup is pushed
    // back until it touches the right and top edges, while the point (200, 300) below fits and is
    // used unchanged.
    pulldown.popup->placeAt(QPoint(screen.right() + 500, -40));
    QCOMPARE(pulldown.popup->geometry().right(), screen.right());
    QCOMPARE(pulldown.popup->y(), screen.top());
    pulldown.popup->placeAt(QPoint(200, 300));
    QCOMPARE(pulldown.popup->pos(), QPoint(200, 300));
}

void TestPulldown::containerFormKeepsThePopupInItsWindow()
{
    QList<QScreen *> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    // A module container on the right screen holds the form.
    QWidget container;
    // An x of 1400 is past the 1280 columns of the left screen, so the container lies on the right
    // one.
    container.setGeometry(QRect(1400, 100, 600, 500));
    auto *form = new FakeForm(QStringLiteral("kunde"), &container);
    form->setGeometry(0, 0, 600, 500);
    form->inContainer = true;
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    QCOMPARE(container.screen(), screens.at(1));

    PulldownUnderTest pulldown(form);
    pulldown.add(numbered(3));
    // The point (50, 50) is on the left screen, yet the area returned is the container's window:
    // for a form in a container the point does not select the screen.
    const QRect area = pulldown.popup->availableAreaAt(QPoint(50, 50));
    QCOMPARE(area, QRect(container.mapToGlobal(QPoint(0, 0)), container.size()));
    pulldown.popup->placeAt(QPoint(50, 50));
    QVERIFY(area.contains(pulldown.popup->geometry()));

    // The flag is read on each call. Once it is off, the screen under the point counts again,
    // although the form still sits in the container.
    form->inContainer = false;
    QCOMPARE(pulldown.popup->availableAreaAt(QPoint(50, 50)), screens.at(0)->availableGeometry());
}

int main(int argc, char **argv)
{
    // Two screens side by side: 1280 x 1024 and 1024 x 768.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=") +
                                   QByteArray(NYX_TEST_FIXTURES_DIR "/menus/twoscreens.json"));
    // The platform plugin is loaded in this constructor, so the environment variable has to be set
    // before it.
    QApplication app(argc, argv);
    TestPulldown test;
    // qExec() returns the number of failed tests, so the process exits with 0 when all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pulldown.moc"
