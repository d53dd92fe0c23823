// What a pick in the universal search does: programs and recent records are started by the running
// master menu on the server (its TRIGGERED EXEC reply, with the company and database of its dashboard),
// "toggle_theme" switches the theme in the client. Ctrl+K opens the popup the main window owns.

#include "../../support/stderrcapture.h"
#include "forms/fglform.h"
#include "protocol/seams/screenhandlerlist.h"
#include "screen/screenhandler.h"
#include "shell/mainframe/mainframe.h"
#include "shell/mainframe/mainframehooks.h"
#include "shell/search/universalsearchcommands.h"
#include "appearance/theme/themeflag.h"
#include "appearance/theme/thememanager.h"

#include "screenprogram.h"

#include <QApplication>
#include <QDomDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The popup as the main window sees it: three signals and the slot that shows it.
class SearchPopupStandIn : public QWidget
{
    Q_OBJECT

public:
    // Counts the calls, so a test can tell a second Ctrl+K that shows the same popup from one that
    // builds another.
    int shown = 0;

public Q_SLOTS:
    void showSearch() { ++shown; }

Q_SIGNALS:
    void commandRequested(const QString &action);
    void navigationRequested(const QString &program);
    void recentRecordSelected(const QString &program, const QString &tableName, int seriell,
                              const QString &nrKennung);
};

namespace {

// A running program with a live, armed window; its replies are recorded.
struct Program
{
    // Brings the handler into the state in which a pick can reach it: named, with an open window
    // and a form that waits for input. The id also gives the second start number, so id 2 starts
    // with 102.
    explicit Program(const QString &name, int id)
        : handler(startedScreenProgram(id, 100 + id))
    {
        handler->programm_name = name;
        openWindowWithFixtureForm(*handler, u"w_main"_s, u"f_main"_s, u"master_form.xml"_s);
        // Arms the form for a reply. A test that sends two picks to the same program sets this
        // again before the second one.
        handler->currentForm()->b_getch_swin = true;
        // Made last, so that signals emitted while the window opens are not counted as replies to
        // a pick.
        replies = std::make_unique<QSignalSpy>(handler.get(), &ScreenHandler::fglFormResponse);
    }

    // Takes the recorded replies out of the spy, so a second call returns only what came after the
    // first. A reply with ID "EXEC" and program name "fglgo p_kunde" becomes "EXEC fglgo p_kunde".
    QStringList programNames()
    {
        QStringList names;
        for (const QDomElement &reply : takeReplyElements(*replies))
            names.append(reply.attribute(u"ID"_s) + u' ' + reply.attribute(u"PROGRAMNAME"_s));
        return names;
    }

    // Declared before the spy: members go in reverse order, so the spy is destroyed while the
    // handler it watches still exists.
    std::unique_ptr<ScreenHandler> handler;
    std::unique_ptr<QSignalSpy> replies;
};

} // namespace

class TestUniversalSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void programsGoToTheOlderMasterMenu();
    void recentRecords_data();
    void recentRecords();
    void withoutMasterMenuPicksAreDropped();
    void toggleThemeSwitchesBetweenDarkAndLight();
    void ctrlKOpensThePopupAndItsPicksArrive();
};

// Qt Test runs this after every test function and every data row, after failed ones too.
void TestUniversalSearch::cleanup()
{
    // The factory set by the Ctrl+K test holds references to local variables of that test, so it
    // must not outlive it.
    NYX::MainFrameHooks::setUniversalSearchFactory({});
    deleteFormWindows();
}

// Three programs run: the one started first is no master menu, and of the two that are, the one
// with the lower id must get the pick.
void TestUniversalSearch::programsGoToTheOlderMasterMenu()
{
    Program order(u"p_auftrag"_s, 1);
    Program master(u"p_master"_s, 2);
    Program second(u"P_MASTER_2"_s, 3);
    UniversalSearchCommands commands;
    // Only the older master menu has a company here, so "01 demo" in the reply shows that the
    // source was asked about the very handler that got the pick.
    commands.setCompanySource([&](const ScreenHandler *handler) -> UniversalSearchCommands::CompanyDatabase {
        return handler == master.handler.get() ? UniversalSearchCommands::CompanyDatabase{u"01"_s, u"demo"_s}
                                               : UniversalSearchCommands::CompanyDatabase{};
    });
    commands.onUniversalSearchNavigation(u"p_kunde"_s);
    QCOMPARE(master.programNames(), QStringList{u"EXEC fglgo p_kunde 01 demo"_s});
    QVERIFY(second.programNames().isEmpty());
    QVERIFY(order.programNames().isEmpty());

    // Without company the program still goes, alone.
    commands.setCompanySource([](const ScreenHandler *) { return UniversalSearchCommands::CompanyDatabase{}; });
    // The first pick used up the armed state; without this line the second one would find a form
    // that does not wait.
    master.handler->currentForm()->b_getch_swin = true;
    commands.onUniversalSearchNavigation(u"p_kunde"_s);
    QCOMPARE(master.programNames(), QStringList{u"EXEC fglgo p_kunde"_s});

    // A master menu whose window is gone is none.
    master.handler->closeAllWindows();
    // No event loop runs at this point, so deletions put off with deleteLater have to be carried
    // out by hand before the next pick looks for a window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    commands.onUniversalSearchNavigation(u"p_lager"_s);
    // The first handler is still alive, only its window is gone. The pick moves on to
    // "P_MASTER_2", which also shows that upper case in the name does not matter.
    QCOMPARE(second.programNames(), QStringList{u"EXEC fglgo p_lager"_s});
}

void TestUniversalSearch::recentRecords_data()
{
    // An empty "sent" means that no reply may go out; "line" must then name the reason on standard
    // error.
    QTest::addColumn<QString>("firma");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("line");

    // The parts follow in this order: company, database, program, table, serial number, key. The
    // hyphen in the key is allowed.
    QTest::newRow("record") << u"01"_s << u"p_kunde"_s << u"K-4711"_s
                            << u"EXEC fglgo p_run_alles 01 demo p_kunde kunden 4711 K-4711"_s
                            << u"UniversalSearch: Sending TRIGGERED EXEC: <TRIGGERED ID=\"EXEC\" "
                               "PROGRAMNAME=\"fglgo p_run_alles 01 demo p_kunde kunden 4711 K-4711\"/>"_s;
    // Unlike a plain program pick, a record pick is not sent without a company.
    QTest::newRow("no company") << QString() << u"p_kunde"_s << u"K-4711"_s << QString()
                                << u"UniversalSearch: Could not get firma/db for record navigation"_s;
    // One row for each refused character, named after its key. A blank would split the key into
    // two arguments, and the others have a meaning in a shell.
    for (const char *key : {"K 1", "K;rm", "K&1", "K|1", "K$1", "K`1`", "K<1", "K>1", "K\\1", "K\"1", "K'1"})
        QTest::newRow(key) << u"01"_s << u"p_kunde"_s << QString::fromLatin1(key) << QString()
                           << u"UniversalSearch: Dropping record navigation with unsafe text"_s;
    // The key is harmless here, so it must be the program name that stops the pick.
    QTest::newRow("program with a blank") << u"01"_s << u"p_kunde x"_s << u"K1"_s << QString()
                                          << u"UniversalSearch: Dropping record navigation with unsafe text"_s;
}

void TestUniversalSearch::recentRecords()
{
    QFETCH(QString, firma);
    QFETCH(QString, program);
    QFETCH(QString, key);
    QFETCH(QString, sent);
    QFETCH(QString, line);
    Program master(u"p_master"_s, 1);
    UniversalSearchCommands commands;
    // The database stays "demo" even in the row without a company, so an empty company alone is
    // enough to drop the pick.
    commands.setCompanySource([firma](const ScreenHandler *) {
        return UniversalSearchCommands::CompanyDatabase{firma, u"demo"_s};
    });
    StderrCapture capture;
    commands.onUniversalSearchRecentRecord(program, u"kunden"_s, 4711, key);
    QCOMPARE(master.programNames(), sent.isEmpty() ? QStringList() : QStringList{sent});
    QCOMPARE(capture.linesContaining(line.toUtf8()).size(), 1);
}

void TestUniversalSearch::withoutMasterMenuPicksAreDropped()
{
    Program order(u"p_auftrag"_s, 1);
    UniversalSearchCommands commands;
    commands.setCompanySource([](const ScreenHandler *) {
        return UniversalSearchCommands::CompanyDatabase{u"01"_s, u"demo"_s};
    });
    StderrCapture capture;
    // The program pick reports through qDebug, the record pick on standard error, hence the two
    // ways of checking. Qt Test also fails the test if this message never comes.
    QTest::ignoreMessage(QtDebugMsg, "UniversalSearch: Could not find master menu to navigate to: p_kunde");
    commands.onUniversalSearchNavigation(u"p_kunde"_s);
    commands.onUniversalSearchRecentRecord(u"p_kunde"_s, u"kunden"_s, 1, u"K1"_s);
    QVERIFY(order.programNames().isEmpty());
    QCOMPARE(capture.linesContaining("UniversalSearch: Could not find master menu for record navigation").size(), 1);
}

void TestUniversalSearch::toggleThemeSwitchesBetweenDarkAndLight()
{
    ThemeManager::instance()->setTheme(ThemeManager::System);
    UniversalSearchCommands commands;
    QStringList toasts;
    commands.setToastSink([&toasts](const QString &text, int ms) { toasts.append(text + u' ' + QString::number(ms)); });
    commands.onUniversalSearchCommand(u"toggle_theme"_s);
    QCOMPARE(ThemeManager::instance()->theme(), ThemeManager::Dark);
    QVERIFY(themeIsDark());
    commands.onUniversalSearchCommand(u"toggle_theme"_s);
    QCOMPARE(ThemeManager::instance()->theme(), ThemeManager::Light);
    QVERIFY(!themeIsDark());
    // Action names are compared with their case: this one changes neither the theme nor the list
    // of toasts.
    commands.onUniversalSearchCommand(u"Toggle_Theme"_s);
    QCOMPARE(ThemeManager::instance()->theme(), ThemeManager::Light);
    // Each entry is the text followed by the duration in milliseconds. The outer parentheses keep
    // the macro from splitting the list at its comma.
    QCOMPARE(toasts, (QStringList{u"Theme changed to Dark 2000"_s, u"Theme changed to Light 2000"_s}));
}

void TestUniversalSearch::ctrlKOpensThePopupAndItsPicksArrive()
{
    QPointer<SearchPopupStandIn> popup;
    int made = 0;
    NYX::MainFrameHooks::setUniversalSearchFactory([&popup, &made] {
        ++made;
        popup = new SearchPopupStandIn;
        return popup.data();
    });
    MainFrame frame;
    // The form is a window of its own, so the main window sees its key presses only through a
    // filter on the application.
    qApp->installEventFilter(&frame);
    Program master(u"p_master"_s, 1);
    master.handler->currentForm()->show();
    QVERIFY(QTest::qWaitForWindowExposed(master.handler->currentForm()));

    // Two presses must call the factory once and the slot twice: the popup is kept and shown
    // again.
    QTest::keyClick(master.handler->currentForm()->windowHandle(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(master.handler->currentForm()->windowHandle(), Qt::Key_K, Qt::ControlModifier);
    QVERIFY(popup);
    QCOMPARE(made, 1);
    QCOMPARE(popup->shown, 2);

    // The signal has to travel through the main window to the master menu. No company is known
    // here, so the program goes alone.
    Q_EMIT popup->navigationRequested(u"p_kunde"_s);
    QCOMPARE(master.programNames(), QStringList{u"EXEC fglgo p_kunde"_s});
    qApp->removeEventFilter(&frame);
    delete popup.data();
}

QTEST_MAIN(TestUniversalSearch)
#include "tst_universalsearch.moc"
