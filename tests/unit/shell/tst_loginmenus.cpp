// The login panel's Options and Help menus: check marks from the stored settings, the display settings
// picks and their toasts, the office window's keys and the entries of the Help menu.
#include "assist/toast/notificationmanager.h"
#include "assist/toast/toastwidget.h"
#include "core/platform/credentialstore.h"
#include "core/settings/displaysettings.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsdir.h"
#include "screen/desktop/officechoicewindow.h"
#include "shell/debug/debugwindow.h"
#include "shell/login/loginform.h"
#include "shell/menus/displaysettingsmenu.h"
#include "shell/menus/loginmenubar.h"
#include "windows/containers/containermanager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

// This is an upper limit and not a fixed pause: the wait polls and goes on as soon as the toast is
// there. It has to stay above LoginForm::sliderToastDelayMs, because a toast appears only after
// that delay.
constexpr int toastWaitMs = 3000;

// Looks only at the direct entries of the menu. The title is compared with the raw action text, so
// it has to carry the mnemonic mark, as in "&Number Format". Without a match the result is null.
QMenu *submenu(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// Matches the raw text as submenu does, mnemonic mark included, and gives the first match. Callers
// trigger the action directly, which runs the same slot as a click without opening the menu.
QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Keeps the menu's order and does not stop at the first hit. A group that wrongly shows two checks
// therefore gives two texts and fails the comparison, and a menu without a check gives an empty
// list.
QStringList checkedEntries(QMenu *menu)
{
    QStringList checked;
    for (QAction *action : menu->actions()) {
        if (action->isChecked())
            checked << action->text();
    }
    return checked;
}

// Turns the argument order of readLocalSetting round, so that the many keys without a group can be
// read with the key alone.
QString local(const QString &key, const QString &group = QString())
{
    return NYX::readLocalSetting(group, key);
}

// The texts of the toasts on screen now.
QStringList toastTexts()
{
    QStringList texts;
    for (ToastWidget *toast : NotificationManager::instance()->toasts()) {
        // A toast that is fading out is still in the manager's list but no longer counts as shown.
        if (toast->isFadingOut())
            continue;
        for (QLabel *label : toast->findChildren<QLabel *>()) {
            // The space tells messages from the toast's other labels: a sentence has one, while an
            // empty or one-word label does not.
            if (label->text().contains(u' '))
                texts << label->text();
        }
    }
    return texts;
}

// The menu entry hands back no pointer, so the window is searched among the top-level widgets. The
// visibility test passes over one that is closed but not yet deleted.
OfficeChoiceWindow *officeWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<OfficeChoiceWindow *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// The panel in a main window of its own, with the menu bar it fills.
struct Panel
{
    // The order of these two members matters. The window is built first because the form takes it
    // as parent, and the form is destroyed first, which takes it out of the window's children
    // before the window deletes those that remain.
    QMainWindow window;
    std::unique_ptr<LoginForm> form{new LoginForm(&window)};

    QMenu *options() const { return form->menus()->optionsMenu(); }
    QMenu *display() const { return form->menus()->displaySettings()->menu(); }
    QMenu *displayValues(const QString &title) const
    {
        QMenu *menu = submenu(display(), title);
        // The check marks are brought up to date here, after the settings were written and before
        // the caller reads them. The menu found above is still used afterwards, so refresh has to
        // change its entries and not replace the menu.
        form->menus()->displaySettings()->refresh();
        return menu;
    }
};

} // namespace

// Settings that a test depends on are written before its Panel is built, so that the form and its
// menus see them from the start. The tests then trigger actions directly and read the stored
// values back.
class TestLoginMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void numberFormatChecks_data();
    void numberFormatChecks();
    void mainMenuStyleChecks_data();
    void mainMenuStyleChecks();
    void displaySettingsChecks_data();
    void displaySettingsChecks();
    void fontSizeStoresButtonScale_data();
    void fontSizeStoresButtonScale();
    void quickPicksGiveOneToast();
    void windowAnimationFollowsMdiMode();
    void officeWindowKeys_data();
    void officeWindowKeys();
    void helpMenuWithoutOlderClient();
    void debugEntryShowsTheDebugWindow();
    void templateSwitches();
};

// The names come first because Qt derives settings and data locations from them. The credential
// store is put in place before the first LoginForm is created, so no form meets another one.
void TestLoginMenus::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    NYX::Platform::setCredentialStore(std::make_unique<NYX::Platform::MemoryCredentialStore>());
}

void TestLoginMenus::init()
{
    QFile::remove(NYX::localSettingsPath());
    QFile::remove(NYX::displayIniPath());
    // This store is named explicitly because its application name differs from the one set in
    // initTestCase; a default QSettings would clear a different place.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KORVEL"), QStringLiteral("NYX"))
        .clear();
    // A factor inherited from the shell that started the tests would change the scale check of the
    // rows that expect none.
    qunsetenv("QT_SCALE_FACTOR");
}

// The picture and the separator together decide which entry is checked. A grouped picture with "."
// checks "1,234.56", while the same picture without a separator checks nothing. The plain picture
// "--" checks "1234.56" even with "," stored.
void TestLoginMenus::numberFormatChecks_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("checked");
    const QString grouped = QStringLiteral("##,###,###,###,##&.&&&&&&&&&&&&&&&&");
    QTest::newRow("grouped, point") << grouped << QStringLiteral(".")
                                    << QStringList{QStringLiteral("1,234.56")};
    QTest::newRow("grouped without separator") << grouped << QString() << QStringList();
    QTest::newRow("plain pictures ignore the separator")
        << QStringLiteral("--") << QStringLiteral(",") << QStringList{QStringLiteral("1234.56")};
    QTest::newRow("unknown picture") << QStringLiteral("###.##") << QStringLiteral(",") << QStringList();
}

void TestLoginMenus::numberFormatChecks()
{
    QFETCH(QString, picture);
    QFETCH(QString, separator);
    QFETCH(QStringList, checked);
    NYX::writeLocalSetting(QString(), QStringLiteral("screenFormat"), picture);
    // An empty column means that the key is not written at all, so the row tests a missing
    // separator and not an empty one.
    if (!separator.isEmpty())
        NYX::writeLocalSetting(QString(), QStringLiteral("setDBMONEY"), separator);
    Panel panel;
    QCOMPARE(checkedEntries(submenu(panel.options(), QStringLiteral("&Number Format"))), checked);
    // Building the menus only reads the setting. A picture that matches no entry has to survive
    // unchanged instead of being replaced by a default.
    QCOMPARE(local(QStringLiteral("screenFormat")), picture);
}

// Only a missing position falls back to the tree style. A stored text that is unknown, such as
// "ribbon", checks no entry and hides the remember entry just as "menu" does.
void TestLoginMenus::mainMenuStyleChecks_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<bool>("rememberShown");
    QTest::newRow("missing") << QString() << QStringList{QStringLiteral("&Explorer (Tree)")} << true;
    QTest::newRow("menu") << QStringLiteral("menu") << QStringList{QStringLiteral("&Pulldown (Menu Bar)")}
                          << false;
    QTest::newRow("other text") << QStringLiteral("ribbon") << QStringList() << false;
}

void TestLoginMenus::mainMenuStyleChecks()
{
    QFETCH(QString, position);
    QFETCH(QStringList, checked);
    QFETCH(bool, rememberShown);
    if (!position.isEmpty())
        NYX::writeLocalSetting(QString(), QStringLiteral("startMenuPosition"), position);
    Panel panel;
    QMenu *style = submenu(panel.options(), QStringLiteral("&Main Menu Style"));
    QCOMPARE(checkedEntries(style), checked);
    QCOMPARE(panel.form->menus()->rememberMenu()->isVisible(), rememberShown);

    // Choosing the tree style brings the remember entry back.
    entry(style, QStringLiteral("&Explorer (Tree)"))->trigger();
    // In the row without a stored position the tree entry is already checked, and triggering it
    // still has to write "tree".
    QCOMPARE(local(QStringLiteral("startMenuPosition")), QStringLiteral("tree"));
    QCOMPARE(checkedEntries(style), QStringList{QStringLiteral("&Explorer (Tree)")});
    QVERIFY(panel.form->menus()->rememberMenu()->isVisible());
}

// The expected list has one text for each submenu, in the order of the titles in
// displaySettingsChecks. An empty text stands for a submenu without a check.
void TestLoginMenus::displaySettingsChecks_data()
{
    QTest::addColumn<QString>("scaleSetting");
    QTest::addColumn<QByteArray>("scaleEnvironment");
    QTest::addColumn<QString>("animation");
    QTest::addColumn<QStringList>("checked"); // scale, field width, font, button, animation

    QTest::newRow("fresh") << QString() << QByteArray() << QString()
                           << QStringList{QStringLiteral("1.00"), QStringLiteral("1.10"),
                                          QStringLiteral("10"), QStringLiteral("100%"),
                                          QStringLiteral("From the &right")};
    // The setting "auto" takes the factor from the environment. Since 1.25 is not among the
    // entries, no scale is checked, and the nearest one is not chosen in its place.
    QTest::newRow("auto with an environment factor off the grid")
        << QStringLiteral("auto") << QByteArray("1.25") << QStringLiteral("2")
        << QStringList{QString(), QStringLiteral("1.10"), QStringLiteral("10"), QStringLiteral("100%"),
                       QStringLiteral("From the &bottom")};
    // The stored 0.8 is found as the entry "0.80", so numbers and not texts have to match.
    // Animation 7 gives the same check as a missing value.
    QTest::newRow("stored factor wins, animation out of range")
        << QStringLiteral("0.8") << QByteArray("1.25") << QStringLiteral("7")
        << QStringList{QStringLiteral("0.80"), QStringLiteral("1.10"), QStringLiteral("10"),
                       QStringLiteral("100%"), QStringLiteral("From the &right")};
}

void TestLoginMenus::displaySettingsChecks()
{
    QFETCH(QString, scaleSetting);
    QFETCH(QByteArray, scaleEnvironment);
    QFETCH(QString, animation);
    QFETCH(QStringList, checked);
    if (!scaleSetting.isEmpty())
        NYX::writeDisplaySetting(QStringLiteral("Display/scaleFactor"), scaleSetting);
    // Qt reads this variable when the application object is created, so setting it now does not
    // scale the running test; only the menu sees it.
    if (!scaleEnvironment.isEmpty())
        qputenv("QT_SCALE_FACTOR", scaleEnvironment);
    if (!animation.isEmpty())
        NYX::writeLocalSetting(QStringLiteral("NYX"), QStringLiteral("windowAnimation"), animation);

    Panel panel;
    const QStringList titles = {QStringLiteral("&Scale Factor"), QStringLiteral("&Field Width"),
                                QStringLiteral("F&ont Size"), QStringLiteral("&Button Size"),
                                QStringLiteral("&Window Animation")};
    QStringList found;
    // Joining keeps one text for each title even when nothing is checked. Two checks in one menu
    // would show up as "1.00+1.10".
    for (const QString &title : titles)
        found << checkedEntries(panel.displayValues(title)).join(u'+');
    // The variable is removed before the comparison, because a failing QCOMPARE leaves the
    // function at once and the factor would stay set.
    qunsetenv("QT_SCALE_FACTOR");
    QCOMPARE(found, checked);
}

void TestLoginMenus::fontSizeStoresButtonScale_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<double>("buttonScale");
    QTest::newRow("16 is capped") << 16 << 1.5;
    QTest::newRow("6") << 6 << 0.6;
}

void TestLoginMenus::fontSizeStoresButtonScale()
{
    QFETCH(int, fontSize);
    QFETCH(double, buttonScale);
    // The pick changes the font of the whole application, which outlives the panel, so the old one
    // is kept for the tests that follow.
    const QFont before = QApplication::font();
    Panel panel;
    entry(panel.displayValues(QStringLiteral("F&ont Size")), QString::number(fontSize))->trigger();
    QCOMPARE(NYX::readDisplaySetting(QStringLiteral("Display/fontSize")).toInt(), fontSize);
    QCOMPARE(NYX::readDisplaySetting(QStringLiteral("Display/buttonScale")).toDouble(), buttonScale);
    QCOMPARE(QApplication::font().pointSize(), fontSize);
    // A widget with a font of its own does not follow the application font, so one field of the
    // form is checked separately.
    QCOMPARE(panel.form->findChild<QWidget *>(QStringLiteral("user"))->font().pointSize(), fontSize);
    QApplication::setFont(before);
}

void TestLoginMenus::quickPicksGiveOneToast()
{
    Panel panel;
    QMenu *buttons = panel.displayValues(QStringLiteral("&Button Size"));
    // The manager is shared by the whole process and may still hold toasts of earlier tests, so
    // the counts below are compared with this starting value.
    const int before = NotificationManager::instance()->toasts().size();

    // The stored size again is no change.
    entry(buttons, QStringLiteral("100%"))->trigger();
    // That no toast comes can be told only after the delay has passed, with some time to spare.
    QTest::qWait(LoginForm::sliderToastDelayMs + 200);
    QCOMPARE(NotificationManager::instance()->toasts().size(), before);

    // Both picks fall within one delay, so they have to end in a single toast that names the last
    // value, 80%.
    entry(buttons, QStringLiteral("120%"))->trigger();
    entry(buttons, QStringLiteral("80%"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(NotificationManager::instance()->toasts().size(), before + 1, toastWaitMs);
    QVERIFY(toastTexts().contains(QStringLiteral("Button size set to 80%. Please log in again to apply.")));
    // Waits through another full delay, so that a late second toast for the 120% pick would be
    // counted.
    QTest::qWait(LoginForm::sliderToastDelayMs + 200);
    QCOMPARE(NotificationManager::instance()->toasts().size(), before + 1);
    QCOMPARE(NYX::readDisplaySetting(QStringLiteral("Display/buttonScale")).toDouble(), 0.8);
}

void TestLoginMenus::windowAnimationFollowsMdiMode()
{
    ContainerManager *manager = ContainerManager::instance();
    // The container manager outlives the panels, so the mode is set here and not taken over from
    // whatever ran before.
    manager->setMdiEnabled(false);
    Panel panel;
    QMenu *grouping = submenu(panel.options(), QStringLiteral("&Window Grouping Mode"));
    QCOMPARE(checkedEntries(grouping), QStringList{QStringLiteral("&Tabs")});
    panel.form->menus()->displaySettings()->refresh();
    // The visibility of the menu's action is asked, because a QMenu itself counts as visible only
    // while it is popped up.
    QVERIFY(!panel.form->menus()->displaySettings()->windowAnimationMenu()->menuAction()->isVisible());

    entry(grouping, QStringLiteral("&Container"))->trigger();
    QVERIFY(manager->isMdiEnabled());
    QCOMPARE(checkedEntries(grouping), QStringList{QStringLiteral("&Container")});
    panel.form->menus()->displaySettings()->refresh();
    QVERIFY(panel.form->menus()->displaySettings()->windowAnimationMenu()->menuAction()->isVisible());

    // A change made elsewhere moves the checks too.
    manager->setMdiEnabled(false);
    // There is no refresh call before this check: the grouping entries have to follow the manager
    // on their own, unlike the display settings above.
    QCOMPARE(checkedEntries(grouping), QStringList{QStringLiteral("&Tabs")});
}

// Enter on the keypad and Return are different keys in Qt, so each has its row. The enum values
// travel as int and are cast back when the key is sent.
void TestLoginMenus::officeWindowKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("stores");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    QTest::newRow("Alt+Q") << int(Qt::Key_Q) << int(Qt::AltModifier) << false;
    QTest::newRow("F12") << int(Qt::Key_F12) << int(Qt::NoModifier) << true;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
}

void TestLoginMenus::officeWindowKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, stores);
    NYX::writeLocalSetting(QString(), QStringLiteral("stdDocumentProg"), QStringLiteral("1"));
    Panel panel;
    entry(panel.options(), QStringLiteral("&Change Default Office Software"))->trigger();
    // The pointer turns null when the window is deleted. The test relies on that below to see that
    // the key not only hid the window but also got rid of it.
    QPointer<OfficeChoiceWindow> window = officeWindow();
    QVERIFY(window);
    // The stored "1" selects index 1, and the table setting, which was not written, selects index
    // 0. Both are then moved, so that a key that stores has to change both settings.
    QCOMPARE(window->documentChooser()->currentIndex(), 1);
    QCOMPARE(window->tableChooser()->currentIndex(), 0);
    window->documentChooser()->setCurrentIndex(2);
    window->tableChooser()->setCurrentIndex(1);
    window->activateWindow();
    // Shortcuts bound to a window react only while it is active, so the key must not be sent
    // earlier.
    QVERIFY(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!window);
    QCOMPARE(local(QStringLiteral("stdDocumentProg")), stores ? QStringLiteral("2") : QStringLiteral("1"));
    // After a cancelled choice the table setting reads "-1", not the 0 that the chooser showed.
    QCOMPARE(local(QStringLiteral("stdTableProg")), stores ? QStringLiteral("1") : QStringLiteral("-1"));
}

void TestLoginMenus::helpMenuWithoutOlderClient()
{
    // The expected list holds only while there is no file of this name beside the test program.
    // Checking that first makes a wrong setup fail here and not in the long comparison.
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QLatin1String("/NYX")));
    Panel panel;
    QStringList entries;
    // Separators become "-", so their number and places are compared together with the entries.
    for (QAction *action : panel.form->menus()->helpMenu()->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(entries, (QStringList{QStringLiteral("&Documentation"), QStringLiteral("-"),
                                   QStringLiteral("&Toggle Debug"), QStringLiteral("-"),
                                   QStringLiteral("Send &Message to KORVEL"), QStringLiteral("&QuickSupport"),
                                   QStringLiteral("-"), QStringLiteral("&Collect Support Informations"),
                                   QStringLiteral("-"), QStringLiteral("&Search for Update"),
                                   QStringLiteral("-"), QStringLiteral("&About NYX")}));
    QCOMPARE(panel.window.menuBar()->actions().size(), 2);
}

void TestLoginMenus::debugEntryShowsTheDebugWindow()
{
    Panel panel;
    // The debug window exists before the entry is used, and creating it must not check the entry.
    DebugWindow *debug = DebugWindow::createFor(&panel.window, false);
    QAction *toggle = panel.form->menus()->toggleDebug();
    QVERIFY(!toggle->isChecked());
    toggle->trigger();
    QVERIFY(debug->isVisible());
    // The main window reports the debug window closed: the entry is unchecked and the window stays hidden.
    debug->close();
    // The panel sits in a plain QMainWindow here, so the call that the real main window makes is
    // made by hand.
    panel.form->debugCheck();
    QVERIFY(!toggle->isChecked());
    QVERIFY(!debug->isVisible());
}

void TestLoginMenus::templateSwitches()
{
    // Only one of the two switches is stored, so the form shows a missing value and an explicit
    // "0" side by side.
    NYX::writeLocalSetting(QString(), QStringLiteral("dgTemplates"), QStringLiteral("0"));
    Panel panel;
    auto *repgen = panel.form->findChild<QCheckBox *>(QStringLiteral("repgen"));
    auto *dokgen = panel.form->findChild<QCheckBox *>(QStringLiteral("dokgen"));
    QVERIFY(repgen->isChecked()); // missing counts as on
    QVERIFY(!dokgen->isChecked());
    // Each click is followed by a look at both keys, because one switch must not rewrite the
    // other. The keys go from missing and "0" to "0" and "0", then to "0" and "1".
    repgen->click();
    QCOMPARE(local(QStringLiteral("rpgTemplates")), QStringLiteral("0"));
    QCOMPARE(local(QStringLiteral("dgTemplates")), QStringLiteral("0"));
    dokgen->click();
    QCOMPARE(local(QStringLiteral("rpgTemplates")), QStringLiteral("0"));
    QCOMPARE(local(QStringLiteral("dgTemplates")), QStringLiteral("1"));
}

// The generated main creates the QApplication before the first test function runs, which the
// widgets need.
QTEST_MAIN(TestLoginMenus)
#include "tst_loginmenus.moc"
