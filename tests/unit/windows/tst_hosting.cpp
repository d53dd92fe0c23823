/*
 * Tests how HostingWindow holds the forms of several programs as tabs: who becomes current when a
 * tab closes, which keys switch tabs, how titles shorten, what is saved, how tabs move and which
 * logo shows. The pure rules in TabSuccessor and TabTitles are checked from tables, and the same
 * rules are then driven through real windows. Helpers build a ScreenHandler per program and a form
 * per window, and addForm ties them together with the parent program and whether that parent
 * waits. The handlers must outlive the forms that point to them. The settings ini is shared
 * between tests, so those that depend on its contents clear it first.
 */
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "windows/hosting/hostingwindow.h"
#include "windows/hosting/tabsuccessor.h"
#include "windows/hosting/tabtitles.h"
#include "windows/lifecycle/formlifecyclemanager.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;
using NYX::TabSuccessor::TabOrigin;

namespace {

// A logo picture written to the temporary folder under the name; empty when it could not be saved.
QString savedLogo(const QString &name, Qt::GlobalColor colour)
{
    // The path is fixed by the name, so a later run overwrites the picture of an earlier one.
    // QPixmap needs a running application object, so this can only be called from within a test,
    // not while static objects are set up.
    const QString path = QDir(QDir::tempPath()).filePath(name);
    QPixmap picture(90, 30);
    picture.fill(colour);
    return picture.save(path) ? path : QString();
}

// The pid is what ties tabs to a program: two forms made with the same controller count as the
// same program when a successor or the moving tabs are chosen, so tests with several programs give
// each its own number.
std::unique_ptr<ScreenHandler> makeController(int pid)
{
    auto handler = std::make_unique<ScreenHandler>();
    handler->setIdentity(pid, pid);
    return handler;
}

// Without a title the window name serves as title too, which is why the tests can compare tab
// texts with form names. The handler keeps the last form made for it as its current one, and the
// form holds a plain pointer to the handler.
FglForm *makeForm(ScreenHandler *handler, const QString &window, const QString &title = QString())
{
    auto *form = new FglForm(window);
    form->setFormName(window);
    form->windowName = window;
    form->setScreenHandler(handler);
    form->setWindowTitle(title.isEmpty() ? window : title);
    handler->setCurrForm(form);
    return form;
}

// The texts come in tab order, so comparing the list checks the order of the tabs as well as which
// ones are there.
QStringList tabTexts(const HostingWindow &window)
{
    QStringList texts;
    for (int index = 0; index < window.tabBar()->count(); ++index)
        texts.append(window.tabBar()->tabText(index));
    return texts;
}

QString currentTitle(const HostingWindow &window)
{
    return window.tabBar()->tabText(window.tabBar()->currentIndex());
}

// Counts the presses of one key that reach a widget (after the application's filters).
class KeyCounter : public QObject
{
public:
    explicit KeyCounter(int countedKey)
        : key(countedKey)
    {
    }
    const int key;
    int presses = 0;

protected:
    // The base class returns false, so counting does not swallow the key and the form still gets
    // it. Only KeyPress counts: the release that QTest::keyClick also sends would otherwise double
    // the number.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == key)
            ++presses;
        return QObject::eventFilter(watched, event);
    }
};

// A program A with two windows and two programs started from it: B by a RUN that waits, C by a RUN of
// mode 2; their windows in tab order a1, a2, b1, c1.
struct Family
{
    // Members are destroyed in reverse order and after the destructor's body, so the three
    // handlers are still alive while the window and the forms are deleted.
    std::unique_ptr<ScreenHandler> a = makeController(100);
    std::unique_ptr<ScreenHandler> b = makeController(200);
    std::unique_ptr<ScreenHandler> c = makeController(300);
    // A QPointer, because the window deletes itself when its last tab leaves; tests check for that
    // with isNull(), and the destructor then deletes a null pointer, which does nothing.
    QPointer<HostingWindow> window = new HostingWindow(false);
    QHash<QString, QPointer<FglForm>> forms;

    Family()
    {
        // The order of these calls is the tab order the tables rely on: a1 is index 0, a2 is 1, b1
        // is 2 and c1 is 3. b1 and c1 share the parent and differ in the last argument, whether
        // the parent waits.
        add(a.get(), u"a1"_s, nullptr, true);
        add(a.get(), u"a2"_s, nullptr, true);
        add(b.get(), u"b1"_s, a.get(), true);
        add(c.get(), u"c1"_s, a.get(), false);
        window->show();
    }
    ~Family()
    {
        // The window goes first and may take its hosted forms with it. Their QPointers are then
        // null, so the loop deletes just the forms that are left, such as those a test removed
        // from the window.
        delete window.data();
        for (const QPointer<FglForm> &form : std::as_const(forms))
            delete form.data();
    }
    void add(ScreenHandler *handler, const QString &name, ScreenHandler *parent, bool waits)
    {
        FglForm *form = makeForm(handler, name);
        forms.insert(name, form);
        window->addForm(form, parent, waits);
    }
};

} // namespace

class HostingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void successorChoice_data();
    void successorChoice();
    void closingTabSelectsSuccessor_data();
    void closingTabSelectsSuccessor();
    void lastTabGoneClosesWindow();
    void closingAFurtherTabShrinksTheWindowBack();
    void tabKeys_data();
    void tabKeys();
    void tabKeysNeedTwoTabsAndNoMenuWindow();
    void shortenedTitles_data();
    void shortenedTitles();
    void longTitlesShortenOnlyAsFarAsNeeded();
    void geometryIsSavedAndRestored();
    void saveAllFromAnotherThreadWaitsForTheSave();
    void removedFormStandsOnItsOwnAndLastOneClosesTheWindow();
    void dragTakesTheProgramsLaterTabsAlong_data();
    void dragTakesTheProgramsLaterTabsAlong();
    void movedTabsKeepHowTheyCameIn();
    void droppedTabTakesItsFamilyWhereItWasDropped();
    void customerLogoShowsWhenAllTabsAgree();
    void logoGivenToAHostedFormReachesTheWindow();
    void contentHigherThanTheScreenScrolls();
};

void HostingTest::successorChoice_data()
{
    QTest::addColumn<QList<TabOrigin>>("tabs");
    QTest::addColumn<int>("closing");
    QTest::addColumn<bool>("wasActive");
    QTest::addColumn<int>("expected");

    // Each entry holds the program's pid, its parent's pid (0 for none) and whether the parent
    // waits. This list has the same shape as the tabs of Family. Expected indices count in the
    // list with the closing tab still in it: closing index 0 of this list gives 1, not 0.
    const QList<TabOrigin> family{{100, 0, true}, {100, 0, true}, {200, 100, true}, {300, 100, false}};
    QTest::newRow("not current: keep") << family << 0 << false << NYX::TabSuccessor::keepActive;
    QTest::newRow("same program, last other tab") << family << 0 << true << 1;
    QTest::newRow("same program, earlier tab") << family << 1 << true << 0;
    QTest::newRow("waiting run parent's last tab") << family << 2 << true << 1;
    QTest::newRow("mode 2 child: tab bar decides") << family << 3 << true << NYX::TabSuccessor::tabBarDefault;
    // Closing index 3 (pid 200) picks index 1, the other tab of the same program, although the
    // parent's tab at index 2 is nearer. The program's own tabs are looked for before the
    // parent's.
    QTest::newRow("sibling before parent")
        << QList<TabOrigin>{{100, 0, true}, {200, 100, true}, {100, 0, true}, {200, 100, true}} << 3 << true
        << 1;
    // A pid of 0 never matches another 0: tab 2 and tab 0 both lack a pid but are not taken for
    // one program, so the choice falls to the waiting parent 100 at index 1.
    QTest::newRow("no pid: parent only")
        << QList<TabOrigin>{{0, 0, true}, {100, 0, true}, {0, 100, true}} << 2 << true << 1;
    // The waiting parent 100 has no tab in this window, and 300 is unrelated, so there is no
    // preference to give and the tab bar decides.
    QTest::newRow("parent not here") << QList<TabOrigin>{{200, 100, true}, {300, 0, true}} << 0 << true
                                     << NYX::TabSuccessor::tabBarDefault;
}

void HostingTest::successorChoice()
{
    QFETCH(QList<TabOrigin>, tabs);
    QFETCH(int, closing);
    QFETCH(bool, wasActive);
    QFETCH(int, expected);
    QCOMPARE(NYX::TabSuccessor::choose(tabs, closing, wasActive), expected);
}

void HostingTest::closingTabSelectsSuccessor_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<bool>("programCloses");
    QTest::addColumn<QString>("expected");

    // The tab bar on its own would pick the tab to the right: b1, c1, c1.
    QTest::newRow("own program's other tab") << u"a2"_s << u"a2"_s << false << u"a1"_s;
    QTest::newRow("own program's other tab, program closes") << u"a2"_s << u"a2"_s << true << u"a1"_s;
    QTest::newRow("waiting parent's last tab") << u"b1"_s << u"b1"_s << false << u"a2"_s;
    QTest::newRow("waiting parent's last tab, program closes") << u"b1"_s << u"b1"_s << true << u"a2"_s;
    // Here the closing tab is not the current one. Removing b1 shifts c1 to the left, and a1 has
    // to stay current all the same.
    QTest::newRow("closing another tab keeps the current one") << u"a1"_s << u"b1"_s << false << u"a1"_s;
}

void HostingTest::closingTabSelectsSuccessor()
{
    QFETCH(QString, current);
    QFETCH(QString, closing);
    QFETCH(bool, programCloses);
    QFETCH(QString, expected);

    Family family;
    family.window->setCurrentForm(family.forms.value(current));
    QCOMPARE(currentTitle(*family.window), current);

    FglForm *form = family.forms.value(closing);
    // A program that closes goes through the lifecycle manager before its form is deleted; the
    // successor must come out the same as for a plain delete. The form is used again just below,
    // so it has to be still alive after this call.
    if (programCloses)
        FormLifecycleManager::instance()->forceClose(form);
    delete form;

    QCOMPARE(tabTexts(*family.window).contains(closing), false);
    QCOMPARE(family.window->tabBar()->count(), 3);
    QCOMPARE(currentTitle(*family.window), expected);
    // The current tab, the active form and the window title are checked one by one, since each of
    // them could be left behind on the closed form.
    QCOMPARE(family.window->activeForm(), family.forms.value(expected).data());
    QCOMPARE(family.window->windowTitle(), expected);
}

void HostingTest::lastTabGoneClosesWindow()
{
    auto program = makeController(400);
    QPointer<HostingWindow> window = new HostingWindow(false);
    QPointer<FglForm> form = makeForm(program.get(), u"only"_s);
    window->addForm(form, nullptr, true);
    window->show();
    delete form.data();
    // QTRY_VERIFY keeps processing events while it waits, so the test also passes when the window
    // is deleted through the event loop and not within the delete of the form.
    QTRY_VERIFY(window.isNull());
}

void HostingTest::closingAFurtherTabShrinksTheWindowBack()
{
    auto program = makeController(450);
    QPointer<HostingWindow> window = new HostingWindow(false);
    window->addForm(makeForm(program.get(), u"small"_s), nullptr, true);
    window->show();
    // Pending layout work has to be done before the size is noted, or the window could still
    // change size by itself and the comparison at the end would measure that.
    QApplication::processEvents();
    const QSize before = window->size();

    FglForm *large = makeForm(program.get(), u"large"_s);
    // Being 120 pixels wider than the whole window, the second form cannot fit without the window
    // growing. After its deletion the window must return to exactly the earlier size, not merely
    // become smaller.
    large->setMinimumSize(before.width() + 120, before.height());
    window->addForm(large, nullptr, true);
    QApplication::processEvents();
    QVERIFY2(window->width() > before.width(),
             qPrintable(u"%1 -> %2"_s.arg(before.width()).arg(window->width())));

    delete large;
    QTRY_COMPARE(window->size(), before);
    delete window.data();
}

void HostingTest::tabKeys_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("reachesForm");

    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Switching wraps around at both ends: from c1, the last of four, Ctrl+Tab goes on to a1, and
    // Ctrl+Shift+Tab on a1 goes back to c1. The last column tells whether the key press still
    // arrives at the form; a press that switches tabs must not.
    QTest::newRow("Ctrl+Tab on the last tab") << u"c1"_s << int(Qt::Key_Tab) << ctrl << u"a1"_s << false;
    QTest::newRow("Ctrl+Tab") << u"a1"_s << int(Qt::Key_Tab) << ctrl << u"a2"_s << false;
    // Qt reports Shift+Tab either as Key_Backtab or as Key_Tab with the shift modifier, so both
    // forms are tried.
    QTest::newRow("Ctrl+Shift+Tab on the first tab")
        << u"a1"_s << int(Qt::Key_Backtab) << ctrlShift << u"c1"_s << false;
    QTest::newRow("Ctrl+Shift+Tab as Tab") << u"a2"_s << int(Qt::Key_Tab) << ctrlShift << u"a1"_s << false;
    QTest::newRow("keypad flag ignored")
        << u"a1"_s << int(Qt::Key_Tab) << int(ctrl | Qt::KeypadModifier) << u"a2"_s << false;
    // The digit counts from one: Ctrl+3 selects the third tab, b1 at index 2. Ctrl+5 has no tab to
    // go to with four of them, so nothing switches and the form gets the key.
    QTest::newRow("Ctrl+3") << u"a1"_s << int(Qt::Key_3) << ctrl << u"b1"_s << false;
    QTest::newRow("Ctrl+5 with four tabs") << u"a1"_s << int(Qt::Key_5) << ctrl << u"a1"_s << true;
    QTest::newRow("Alt+Ctrl+Tab") << u"a1"_s << int(Qt::Key_Tab) << int(ctrl | Qt::AltModifier) << u"a1"_s
                                  << true;
    QTest::newRow("plain Tab") << u"a1"_s << int(Qt::Key_Tab) << 0 << u"a1"_s << true;
}

void HostingTest::tabKeys()
{
    QFETCH(QString, current);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    QFETCH(bool, reachesForm);

    Family family;
    family.window->setCurrentForm(family.forms.value(current));
    // The form is taken before the key is sent, since the active form may be another one
    // afterwards; the counter has to sit on the widget that the key is sent to.
    FglForm *target = family.window->activeForm();
    KeyCounter counter(key);
    target->installEventFilter(&counter);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(currentTitle(*family.window), expected);
    QCOMPARE(counter.presses > 0, reachesForm);
}

void HostingTest::tabKeysNeedTwoTabsAndNoMenuWindow()
{
    auto program = makeController(500);
    // Two reasons for leaving Ctrl+Tab to the form: the window has one tab only, which is checked
    // for both kinds of window, or it is a menu window, where even a second tab does not turn the
    // switching on.
    for (const bool menuWindow : {false, true}) {
        QPointer<HostingWindow> window = new HostingWindow(menuWindow);
        FglForm *first = makeForm(program.get(), u"first"_s);
        window->addForm(first, nullptr, true);
        window->show();
        KeyCounter counter(Qt::Key_Tab);
        first->installEventFilter(&counter);
        QTest::keyClick(first, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(counter.presses, 1);
        if (menuWindow) {
            FglForm *second = makeForm(program.get(), u"second"_s);
            window->addForm(second, nullptr, true);
            second->installEventFilter(&counter);
            QTest::keyClick(second, Qt::Key_Tab, Qt::ControlModifier);
            // The same counter watches both forms, so the first press and this one add up to 2.
            QCOMPARE(counter.presses, 2);
            QCOMPARE(window->activeForm(), second);
        }
        first->removeEventFilter(&counter);
        delete window.data();
    }
}

void HostingTest::shortenedTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("passes");

    // Pass 0 leaves the title untouched, pass 1 cuts it at the first hyphen that has blanks around
    // it and trims the rest, and pass 2 keeps the first word of that. A title that has nothing to
    // cut stays the same from one pass to the next.
    QTest::newRow("program, company and user")
        << u"Auftragserfassung Inland - Firma 01 - Meier"_s
        << QStringList{u"Auftragserfassung Inland - Firma 01 - Meier"_s, u"Auftragserfassung Inland"_s,
                       u"Auftragserfassung"_s};
    // Pass 0 keeps even the leading blanks; trimming starts with pass 1. With a single word left,
    // pass 2 changes nothing.
    QTest::newRow("blanks around the separator")
        << u"  Kunden   - 02"_s << QStringList{u"  Kunden   - 02"_s, u"Kunden"_s, u"Kunden"_s};
    QTest::newRow("no separator") << u"Artikel Stamm"_s
                                  << QStringList{u"Artikel Stamm"_s, u"Artikel Stamm"_s, u"Artikel"_s};
    QTest::newRow("hyphen without blanks")
        << u"Lager-Liste Nord"_s
        << QStringList{u"Lager-Liste Nord"_s, u"Lager-Liste Nord"_s, u"Lager-Liste"_s};
    QTest::newRow("empty") << QString() << QStringList{QString(), QString(), QString()};
}

void HostingTest::shortenedTitles()
{
    QFETCH(QString, title);
    QFETCH(QStringList, passes);
    for (int pass = 0; pass < passes.size(); ++pass)
        QCOMPARE(NYX::TabTitles::shortened(title, pass), passes.at(pass));
}

void HostingTest::longTitlesShortenOnlyAsFarAsNeeded()
{
    auto program = makeController(600);
    QPointer<HostingWindow> window = new HostingWindow(false);
    const QString title = u"Auftragserfassung Inland Grosshandel - Firma 01 Korvel Handels GmbH - Meier"_s;
    FglForm *form = makeForm(program.get(), u"orders"_s, title);
    window->addForm(form, nullptr, true);
    window->show();

    // The width the tab needs with each text.
    QTabBar measure;
    // The measuring bar takes over the style sheet, document mode and close buttons because each
    // of them can change a tab's width; without them the widths below would not fit the real bar.
    measure.setStyleSheet(window->tabBar()->styleSheet());
    measure.setDocumentMode(true);
    measure.setTabsClosable(true);
    measure.addTab(QString());
    QList<int> needs;
    for (int pass = 0; pass <= NYX::TabTitles::lastPass; ++pass) {
        measure.setTabText(0, NYX::TabTitles::shortened(title, pass));
        needs.append(measure.sizeHint().width());
    }
    // The cases below need three different widths; with a font or style that made two of them
    // equal, they could not tell the passes apart.
    QVERIFY(needs.at(0) > needs.at(1) && needs.at(1) > needs.at(2));

    struct Case
    {
        int width;
        int pass;
    };
    const int wide = qMax(needs.at(0) + 40, window->minimumSizeHint().width());
    // With needs of 600, 300 and 200, for example, 580 is too narrow for pass 0 and gives pass 1,
    // 280 gives pass 2, and 180 is too narrow for every text but stays at pass 2, the last one.
    // The first width is raised to the window's minimum where that is larger.
    const QList<Case> cases{{wide, 0}, {needs.at(0) - 20, 1}, {needs.at(1) - 20, 2}, {needs.at(2) - 20, 2}};
    for (const Case &c : cases) {
        // setFixedWidth sets minimum and maximum together, so the width of the previous round
        // would still be the lower limit here. Events are processed afterwards so that the tab bar
        // has its new width before the texts are chosen again.
        window->setMinimumWidth(0);
        window->resize(c.width, window->height());
        window->setFixedWidth(c.width);
        QApplication::processEvents();
        window->refreshTabTexts();
        QCOMPARE(window->tabBar()->tabText(0), NYX::TabTitles::shortened(title, c.pass));
    }
    // The window title keeps the whole text.
    QCOMPARE(window->windowTitle(), title);
    delete window.data();
}

void HostingTest::geometryIsSavedAndRestored()
{
    NYX::clearSettingsIni();
    auto program = makeController(700);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // On a screen of 1920 by 1080 starting at 0,0 this is 1060 by 620 at 60,40: it lies within the
    // screen, so restoring has no reason to move or shrink it.
    const QRect saved(available.left() + 60, available.top() + 40, available.width() / 2 + 100,
                      available.height() / 2 + 80);
    {
        QPointer<HostingWindow> window = new HostingWindow(false);
        FglForm *form = makeForm(program.get(), u"f_geo"_s);
        window->addForm(form, nullptr, true);
        QCOMPARE(window->settingsKey(), u"f_geo--HostingWindow"_s);
        window->show();
        window->setGeometry(saved);
        QApplication::processEvents();
        HostingWindow::saveAll();
        delete window.data();
    }
    const QHash<QString, QString> group = NYX::readSettingsGroup(u"f_geo--HostingWindow"_s);
    // The position is compared with the client area's corner, which equals the window's position
    // only where the platform puts no frame around it.
    QCOMPARE(group.value(u"posX"_s), QString::number(saved.x()));
    QCOMPARE(group.value(u"posY"_s), QString::number(saved.y()));
    QCOMPARE(group.value(u"width"_s), QString::number(saved.width()));
    QCOMPARE(group.value(u"height"_s), QString::number(saved.height()));

    QPointer<HostingWindow> reopened = new HostingWindow(false);
    reopened->addForm(makeForm(program.get(), u"f_geo"_s), nullptr, true);
    // The rectangle is already in place before show(): adding the first form gives the window its
    // settings key, and with it the saved geometry.
    QCOMPARE(reopened->geometry(), saved);

    // A maximised window keeps its normal rectangle and the mark, and reopens maximised.
    reopened->showMaximized();
    QTRY_VERIFY(reopened->isMaximized());
    HostingWindow::saveAll();
    QCOMPARE(NYX::readSettingsFromIni(u"f_geo--HostingWindow"_s, u"windowIsMaximized"_s), u"1"_s);
    // While maximised the window is as large as the screen; the saved width must still be the
    // normal one, or leaving the maximised state after a restart would have no smaller size to
    // return to.
    QCOMPARE(NYX::readSettingsFromIni(u"f_geo--HostingWindow"_s, u"width"_s), QString::number(saved.width()));
    delete reopened.data();

    QPointer<HostingWindow> third = new HostingWindow(false);
    third->addForm(makeForm(program.get(), u"f_geo"_s), nullptr, true);
    QVERIFY(third->windowState() & Qt::WindowMaximized);
    delete third.data();
}

void HostingTest::saveAllFromAnotherThreadWaitsForTheSave()
{
    NYX::clearSettingsIni();
    auto program = makeController(800);
    QPointer<HostingWindow> window = new HostingWindow(false);
    window->addForm(makeForm(program.get(), u"f_thread"_s), nullptr, true);
    window->show();
    QApplication::processEvents();

    bool savedWhenReturned = false;
    QThread *worker = QThread::create([&savedWhenReturned] {
        // The result is read on the worker right after saveAll returns. Reading it later on the
        // main thread would not show whether the call had waited for the save.
        HostingWindow::saveAll();
        savedWhenReturned = !NYX::readSettingsFromIni(u"f_thread--HostingWindow"_s, u"width"_s).isEmpty();
    });
    worker->start();
    // The main thread must keep processing events here. With a plain wait() its event loop would
    // stand still, and a save handed over to it from the worker could never run. The flag is read
    // after wait(), so the two threads do not touch it at once.
    QTRY_VERIFY(worker->isFinished());
    worker->wait();
    delete worker;
    QVERIFY(savedWhenReturned);
    delete window.data();
}

void HostingTest::removedFormStandsOnItsOwnAndLastOneClosesTheWindow()
{
    // A form taken out of a hosting window stands on its own again; the window goes with its last form.
    Family family;
    QPointer<FglForm> c1 = family.forms.value(u"c1"_s);
    family.window->removeForm(c1);
    QVERIFY(!c1->isTabHosted());
    QVERIFY(c1->isWindow());
    QCOMPARE(tabTexts(*family.window), (QStringList{u"a1"_s, u"a2"_s, u"b1"_s}));
    // These forms belong to nobody once they are removed, so the Family destructor deletes them,
    // while the window has gone by itself.
    for (const QString &name : {u"a1"_s, u"a2"_s, u"b1"_s})
        family.window->removeForm(family.forms.value(name));
    QTRY_VERIFY(family.window.isNull());
}

void HostingTest::dragTakesTheProgramsLaterTabsAlong_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QStringList>("moving");

    // Tabs to the left never come along: dragging a2 leaves a1 behind. Whether the parent waits
    // makes no difference here, so c1 moves with its parent's tab just as b1 does.
    QTest::newRow("first tab takes every tab of its family")
        << u"a1"_s << QStringList{u"a1"_s, u"a2"_s, u"b1"_s, u"c1"_s};
    QTest::newRow("later tab takes only later ones") << u"a2"_s << QStringList{u"a2"_s, u"b1"_s, u"c1"_s};
    QTest::newRow("a child's tab leaves its sibling") << u"b1"_s << QStringList{u"b1"_s};
    QTest::newRow("last tab") << u"c1"_s << QStringList{u"c1"_s};
}

void HostingTest::dragTakesTheProgramsLaterTabsAlong()
{
    QFETCH(QString, dragged);
    QFETCH(QStringList, moving);
    Family family;
    QStringList names;
    for (const FglForm *form : family.window->formsToMove(family.forms.value(dragged)))
        names.append(form->windowName);
    QCOMPARE(names, moving);
}

void HostingTest::movedTabsKeepHowTheyCameIn()
{
    Family family;
    QPointer<HostingWindow> target = new HostingWindow(false);
    auto other = makeController(900);
    target->addForm(makeForm(other.get(), u"x1"_s), nullptr, true);
    target->show();

    family.window->moveForms(family.window->formsToMove(family.forms.value(u"a2"_s)), target);
    QCOMPARE(tabTexts(*family.window), QStringList{u"a1"_s});
    QCOMPARE(tabTexts(*target), (QStringList{u"x1"_s, u"a2"_s, u"b1"_s, u"c1"_s}));
    QCOMPARE(HostingWindow::hostOf(family.forms.value(u"b1"_s)), target.data());

    // b1 still knows its waiting parent: closing it returns to the parent's tab.
    target->setCurrentForm(family.forms.value(u"b1"_s));
    // The tab bar alone would go right to c1. Getting a2 shows that b1's parent and waiting mark
    // moved with it, and that the parent's last tab is looked for in the new window.
    delete family.forms.value(u"b1"_s).data();
    QCOMPARE(currentTitle(*target), u"a2"_s);
    delete target.data();
}

// Where a dragged tab lands: outside every strip into a new window at the cursor, with the later tabs of
// its program and the programs run from it; onto another window's strip into that window; nowhere when it
// is dropped on its own strip or would take every tab of its window out.
void HostingTest::droppedTabTakesItsFamilyWhereItWasDropped()
{
    Family family;
    const QPoint cursor(140, 90);
    // The second argument is the window whose strip the tab was dropped on, null for none. The
    // result is the window that received the tabs, or null when nothing moved.
    QPointer<HostingWindow> detached =
        family.window->finishTabDrag(family.forms.value(u"a2"_s), nullptr, cursor);
    QVERIFY(detached);
    QVERIFY(detached != family.window);
    QCOMPARE(tabTexts(*family.window), QStringList{u"a1"_s});
    QCOMPARE(tabTexts(*detached), (QStringList{u"a2"_s, u"b1"_s, u"c1"_s}));
    QVERIFY(detached->isVisible());
    // The new window is placed so that the cursor lies a little inside it: 140,90 less 40,10 gives
    // 100,80.
    QCOMPARE(detached->pos(), cursor - QPoint(40, 10));

    // Three drops that move nothing: b1 on its own strip, a1 as the only tab of its window with no
    // target, and b1 asked of a window that no longer hosts it. The texts compared afterwards show
    // that both windows are unchanged.
    QVERIFY(!detached->finishTabDrag(family.forms.value(u"b1"_s), detached, cursor));
    QVERIFY(!family.window->finishTabDrag(family.forms.value(u"a1"_s), nullptr, cursor));
    QVERIFY(!family.window->finishTabDrag(family.forms.value(u"b1"_s), nullptr, cursor));
    QCOMPARE(tabTexts(*family.window), QStringList{u"a1"_s});
    QCOMPARE(tabTexts(*detached), (QStringList{u"a2"_s, u"b1"_s, u"c1"_s}));

    // Onto another window even the last tab goes, and its empty window with it.
    QCOMPARE(family.window->finishTabDrag(family.forms.value(u"a1"_s), detached, cursor), detached.data());
    QCOMPARE(tabTexts(*detached), (QStringList{u"a2"_s, u"b1"_s, u"c1"_s, u"a1"_s}));
    QCOMPARE(detached->activeForm(), family.forms.value(u"a1"_s).data());
    QTRY_VERIFY(family.window.isNull());
    delete detached.data();
}

void HostingTest::customerLogoShowsWhenAllTabsAgree()
{
    const QString logo = savedLogo(u"kunde_logo.png"_s, Qt::darkBlue);
    QVERIFY(!logo.isEmpty());

    auto first = makeController(1000);
    auto second = makeController(1001);
    // The third argument is what the logo rule compares between the tabs: 01 for both of these
    // programs, 02 for the third one further down.
    first->setWindowContext(QString(), QString(), u"01"_s);
    second->setWindowContext(QString(), QString(), u"01"_s);
    QPointer<HostingWindow> window = new HostingWindow(false);
    FglForm *withLogo = makeForm(first.get(), u"l1"_s);
    withLogo->setLogo(logo);
    QCOMPARE(withLogo->customerLogoPath(), logo);
    window->addForm(withLogo, nullptr, true);
    QCOMPARE(window->currentLogo(), logo);
    // A tab of the same company without a logo of its own keeps the company's.
    window->addForm(makeForm(second.get(), u"l2"_s), first.get(), true);
    QCOMPARE(window->currentLogo(), logo);

    // Another company's tab: nobody's logo is right, the default shows.
    auto foreign = makeController(1002);
    foreign->setWindowContext(QString(), QString(), u"02"_s);
    window->addForm(makeForm(foreign.get(), u"l3"_s), nullptr, true);
    QCOMPARE(window->currentLogo(), QString());
    delete window.data();
}

// A program usually names its logo after the window is open: the tab's header is hidden, so the hosting
// window's header has to follow.
void HostingTest::logoGivenToAHostedFormReachesTheWindow()
{
    const QString logo = savedLogo(u"spaet_logo.png"_s, Qt::darkGreen);
    QVERIFY(!logo.isEmpty());

    auto program = makeController(1010);
    QPointer<HostingWindow> window = new HostingWindow(false);
    FglForm *form = makeForm(program.get(), u"spaet"_s);
    window->addForm(form, nullptr, true);
    QCOMPARE(window->currentLogo(), QString());
    form->setLogo(logo);
    // Compared at once, without processing events: the form passes its logo on to the window
    // within the setLogo call.
    QCOMPARE(window->currentLogo(), logo);

    // A form standing on its own has no hosting window to tell.
    window->removeForm(form);
    form->setLogo(logo);
    QCOMPARE(form->customerLogoPath(), logo);
    delete form;
}

// Content higher than the screen scrolls vertically: the window keeps within the screen's height while
// further tabs come in, and a form that grows widens it only.
void HostingTest::contentHigherThanTheScreenScrolls()
{
    NYX::clearSettingsIni();
    auto program = makeController(460);
    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    QPointer<HostingWindow> window = new HostingWindow(false);
    FglForm *tall = makeForm(program.get(), u"hoch"_s);
    // At a screen height of 1080 the form asks for 1280, more than the window may have, while its
    // width of a third leaves room for the widening checked at the end.
    tall->setMinimumSize(available.width() / 3, available.height() + 200);
    window->addForm(tall, nullptr, true);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();

    auto *page = window->findChild<QScrollArea *>();
    QVERIFY(page);
    QCOMPARE(page->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // With no horizontal scroll bar, a form that is too wide can only be shown by widening the
    // window; height is the one direction that scrolls.
    QCOMPARE(page->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY2(window->height() <= available.height(),
             qPrintable(u"%1 of %2"_s.arg(window->height()).arg(available.height())));
    const int height = window->height();

    window->addForm(makeForm(program.get(), u"niedrig"_s), nullptr, true);
    QApplication::processEvents();
    QCOMPARE(window->height(), height);

    const int width = window->width();
    // A precondition of the next step: if 40 more pixels did not fit on the screen, the widening
    // could be cut short for a reason that this test is not about.
    QVERIFY(width + 40 <= available.width());
    window->growBy(QSize(40, 60));
    QApplication::processEvents();
    // Of the requested 40 by 60 only the width arrives, because the window is already as high as
    // the screen lets it be.
    QCOMPARE(window->size(), QSize(width + 40, height));
    delete window.data();
}

QTEST_MAIN(HostingTest)
#include "tst_hosting.moc"
