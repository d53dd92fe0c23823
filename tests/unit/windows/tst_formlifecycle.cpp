#include "forms/fglform.h"
#include "screen/lifecycle/programquit.h"
#include "screen/screenhandler.h"
#include "widgets/events/fglevent.h"
#include "widgets/mdimodequery.h"
#include "widgets/menu/ringmenu.h"
#include "windows/containers/container.h"
#include "windows/hosting/hostingwindow.h"
#include "windows/lifecycle/formlifecyclemanager.h"
#include "windows/lifecycle/lifecycleclock.h"

#include "formevents.h"
#include "support/stderrcapture.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

using Reason = FormLifecycleManager::CloseReason;
using Decision = FormLifecycleManager::CloseAction;

namespace {

const QString kPlaceholder = u"dummy_korvel"_s;
constexpr int kExitOptionId = 7;

// A program as the protocol engine starts it: the placeholder window first.
std::unique_ptr<ScreenHandler> startProgram(int id, const QString &programName)
{
    auto handler = std::make_unique<ScreenHandler>();
    handler->setIdentity(id, id * 100);
    handler->programm_name = programName;
    handler->createWindow(kPlaceholder, QString(), 0, 0, 100, 100, QString(), QString::number(id));
    return handler;
}

FglForm *openWindow(ScreenHandler &handler, const QString &name)
{
    handler.createWindow(name, QString(), 0, 0, 100, 100, QString(), QString::number(handler.id()));
    return handler.currentForm();
}

// A MENU on the form whose options carry the captions given; the first one is the menu's exit option
// when its caption is an exit caption.
RingMenu *enterMenu(FglForm *form, const QStringList &captions)
{
    form->pushInteractionState(FglForm::MenuState);
    auto *menu = new RingMenu(u"Kunden"_s, form, QString(), form);
    int id = kExitOptionId;
    // The caption exactly as given (the menu would give a caption without one a mnemonic).
    for (const QString &caption : captions)
        menu->createButton(id++, caption, QString())->setText(caption);
    menu->setEnabled(true);
    form->ringMenus.append(menu);
    return menu;
}

// The form waits for the user's input; what it queues stays in its queue (the controller does not
// drain it into a reply).
void waitForInput(FglForm *form)
{
    QObject::disconnect(form, &FglForm::processResponse, nullptr, nullptr);
    form->b_getch_swin = true;
}

// A module container that keeps the active sub-window when one closes.
class KeepActiveContainer : public Container
{
public:
    using Container::Container;
    QMdiSubWindow *closeSuccessor(QMdiSubWindow *closing, bool wasActive, int *outIndex) override
    {
        asked.append(closing);
        askedWasActive = wasActive;
        *outIndex = -1;
        return nullptr;
    }
    QList<QMdiSubWindow *> asked;
    bool askedWasActive = true;
};

} // namespace

class TestFormLifecycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void closeDecision_data();
    void closeDecision();
    void exitCaptionsAreExact_data();
    void exitCaptionsAreExact();
    void graceCountsFromTheLatestShow();
    void secondRequestWaitsForTheProgram();
    void approvedAndUnknownFormsCloseAtOnce();
    void displayArrayInterruptOffersAfterInputOnce();
    void closeButtonOfAWindowIsAQuestionToTheProgram();
    void closeButtonsOfAHostingWindowAskTheProgram();
    void escapeInAFormIsACloseRequest();
    void escapeArrivingWithTheShowIsHeld_data();
    void escapeArrivingWithTheShowIsHeld();
    void masterMenuInTabModeWaitsForModulePrograms();
    void masterMenuInMdiModeWaitsForItsCompanysModules();
    void masterMenuOutsideContainersIsAdoptedByItsFirstModule();
    void forceCloseClosesWithoutAsking();
    void forceCloseInAContainerLeavesTheChoiceToIt();
    void closeHandlingSurvivesObjectsGoingAway();

private:
    qint64 m_now = 10000;
};

void TestFormLifecycle::init()
{
    m_now = 10000;
    NYX::setLifecycleClockSource([this] { return m_now; });
    setMdiModeQuery({});
}

void TestFormLifecycle::cleanup()
{
    // The controllers do not own their windows; the windows go here, so no test sees another's.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<FglForm *>(widget))
            delete widget;
    }
    NYX::setLifecycleClockSource({});
    setMdiModeQuery({});
}

void TestFormLifecycle::closeDecision_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("placeholder");
    QTest::addColumn<int>("state");       // the statement the program is in
    QTest::addColumn<QString>("caption"); // of the MENU's option, empty for none
    QTest::addColumn<qint64>("shownAgo"); // ms since the form appeared, -1 never shown
    QTest::addColumn<int>("action");

    const qint64 settled = 5000;
    const qint64 fresh = 399;
    const QString exit = u"&Abbrechen"_s;
    const QString other = u"&Suchen"_s;
    struct Row
    {
        const char *name;
        Reason reason;
        bool placeholder;
        int state;
        QString caption;
        qint64 shownAgo;
        Decision action;
    };
    const QList<Row> rows = {
        {"escape, just shown", Reason::UserRequestedEscape, false, FglForm::MenuState, exit, fresh,
         Decision::DenyClose},
        {"escape, never shown",
         Reason::UserRequestedEscape,
         false,
         FglForm::InputState,
         {},
         -1,
         Decision::SendInterrupt},
        {"escape, placeholder just shown",
         Reason::UserRequestedEscape,
         true,
         FglForm::NoState,
         {},
         fresh,
         Decision::AllowClose},
        {"escape, menu with exit option", Reason::UserRequestedEscape, false, FglForm::MenuState, exit,
         settled, Decision::ClickCancelButton},
        {"escape, menu without", Reason::UserRequestedEscape, false, FglForm::MenuState, other, settled,
         Decision::SendInterrupt},
        {"escape, input",
         Reason::UserRequestedEscape,
         false,
         FglForm::InputState,
         {},
         settled,
         Decision::SendInterrupt},
        {"escape, construct",
         Reason::UserRequestedEscape,
         false,
         FglForm::ConstructState,
         {},
         settled,
         Decision::SendInterrupt},
        {"escape, display array",
         Reason::UserRequestedEscape,
         false,
         FglForm::DisplayArrayState,
         {},
         settled,
         Decision::SendInterrupt},
        {"escape, input array",
         Reason::UserRequestedEscape,
         false,
         FglForm::InputArrayState,
         {},
         settled,
         Decision::SendInterrupt},
        {"escape, no statement",
         Reason::UserRequestedEscape,
         false,
         FglForm::NoState,
         {},
         settled,
         Decision::SendInterrupt},
        {"close button, just shown", Reason::UserRequestedXButton, false, FglForm::MenuState, exit, fresh,
         Decision::ClickCancelButton},
        {"close button, placeholder",
         Reason::UserRequestedXButton,
         true,
         FglForm::NoState,
         {},
         settled,
         Decision::AllowClose},
        {"close button, menu without", Reason::UserRequestedXButton, false, FglForm::MenuState, other,
         settled, Decision::SendInterrupt},
        {"close button, input",
         Reason::UserRequestedXButton,
         false,
         FglForm::InputState,
         {},
         fresh,
         Decision::SendInterrupt},
        {"close button, no statement",
         Reason::UserRequestedXButton,
         false,
         FglForm::NoState,
         {},
         settled,
         Decision::SendInterrupt},
        {"cancel action, just shown",
         Reason::UserRequestedMenuButton,
         false,
         FglForm::InputState,
         {},
         fresh,
         Decision::DenyClose},
        {"cancel action, placeholder",
         Reason::UserRequestedMenuButton,
         true,
         FglForm::NoState,
         {},
         settled,
         Decision::SendInterrupt},
        {"cancel action, menu with exit option", Reason::UserRequestedMenuButton, false, FglForm::MenuState,
         exit, settled, Decision::SendInterrupt},
        {"cancel action, input",
         Reason::UserRequestedMenuButton,
         false,
         FglForm::InputState,
         {},
         settled,
         Decision::SendInterrupt},
        {"container closing, just shown", Reason::ContainerClosing, false, FglForm::MenuState, exit, fresh,
         Decision::ClickCancelButton},
        {"container closing, placeholder",
         Reason::ContainerClosing,
         true,
         FglForm::NoState,
         {},
         settled,
         Decision::AllowClose},
        {"container closing, display array",
         Reason::ContainerClosing,
         false,
         FglForm::DisplayArrayState,
         {},
         settled,
         Decision::SendInterrupt},
        {"server command, input",
         Reason::ServerCommand,
         false,
         FglForm::InputState,
         {},
         fresh,
         Decision::AllowClose},
        {"socket disconnect, menu", Reason::SocketDisconnect, false, FglForm::MenuState, exit, settled,
         Decision::AllowClose},
        {"shutdown, no statement",
         Reason::ApplicationShutdown,
         false,
         FglForm::NoState,
         {},
         settled,
         Decision::AllowClose},
    };
    for (const Row &row : rows) {
        QTest::newRow(row.name) << int(row.reason) << row.placeholder << row.state << row.caption
                                << row.shownAgo << int(row.action);
    }
}

// Every user's close is decided by the program's state, and what was decided is what happens: the
// window goes (true), the exit option is clicked, or INTERRUPT is queued.
void TestFormLifecycle::closeDecision()
{
    QFETCH(int, reason);
    QFETCH(bool, placeholder);
    QFETCH(int, state);
    QFETCH(QString, caption);
    QFETCH(qint64, shownAgo);
    QFETCH(int, action);

    auto handler = startProgram(1, u"p_kunden"_s);
    FglForm *form = placeholder ? handler->placeholderForm() : openWindow(*handler, u"w_kunden"_s);
    QVERIFY(form);
    QPushButton *option = nullptr;
    if (state == FglForm::MenuState)
        option = enterMenu(form, {caption})->buttons().value(0);
    else if (state != FglForm::NoState)
        form->pushInteractionState(state);
    if (shownAgo >= 0) {
        m_now -= shownAgo;
        FormLifecycleManager::instance()->notifyFormShown(form);
        m_now += shownAgo;
    }
    QSignalSpy clicks(option ? option : new QPushButton(form), &QPushButton::clicked);

    auto *manager = FormLifecycleManager::instance();
    QCOMPARE(int(manager->determineCloseAction(form, Reason(reason))), action);
    const bool mayClose = manager->requestClose(form, Reason(reason), "test");

    QCOMPARE(mayClose, action == Decision::AllowClose);
    QCOMPARE(queuedEventIds(*form),
             action == Decision::SendInterrupt ? QStringList{u"INTERRUPT"_s} : QStringList{});
    if (action == Decision::ClickCancelButton)
        QTRY_COMPARE(clicks.count(), 1);
    else
        QCOMPARE(clicks.count(), 0);
    QCOMPARE(manager->formInfo(form)->closeInProgress,
             action == Decision::SendInterrupt || action == Decision::ClickCancelButton);
}

void TestFormLifecycle::exitCaptionsAreExact_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("found");
    QTest::newRow("Abbrechen") << QStringList{u"&Suchen"_s, u"&Abbrechen"_s} << u"&Abbrechen"_s;
    QTest::newRow("first exit option wins") << QStringList{u"&Ende"_s, u"&Exit"_s} << u"&Ende"_s;
    for (const char *caption : {"&Cancel", "&Abbruch", "&Nein", "&Beenden", "&Close", "&Exit"})
        QTest::newRow(caption) << QStringList{QString::fromUtf8(caption)} << QString::fromUtf8(caption);
    QTest::newRow("letter case differs") << QStringList{u"&abbrechen"_s} << QString();
    QTest::newRow("no mnemonic") << QStringList{u"Abbrechen"_s} << QString();
    QTest::newRow("mnemonic elsewhere") << QStringList{u"Ab&brechen"_s} << QString();
}

// Only the exact exit captions are the menu's exit option; any other menu gets INTERRUPT instead.
void TestFormLifecycle::exitCaptionsAreExact()
{
    QFETCH(QStringList, captions);
    QFETCH(QString, found);
    auto handler = startProgram(1, u"p_kunden"_s);
    FglForm *form = openWindow(*handler, u"w_kunden"_s);
    RingMenu *menu = enterMenu(form, captions);
    QAbstractButton *button = FormLifecycleManager::findCancelButton(menu);
    QCOMPARE(button ? button->text() : QString(), found);
    QVERIFY(!FormLifecycleManager::findCancelButton(nullptr));

    FormLifecycleManager::instance()->requestClose(form, Reason::UserRequestedXButton, "test");
    QCOMPARE(queuedEventIds(*form), found.isEmpty() ? QStringList{u"INTERRUPT"_s} : QStringList{});
}

// The guard holds for 399 ms after the latest show (a tab brought to the front shows the form again) and
// not at 400 ms.
void TestFormLifecycle::graceCountsFromTheLatestShow()
{
    auto handler = startProgram(1, u"p_kunden"_s);
    FglForm *form = openWindow(*handler, u"w_kunden"_s);
    form->pushInteractionState(FglForm::InputState);
    auto *manager = FormLifecycleManager::instance();
    manager->notifyFormShown(form);
    m_now += 5000;
    manager->notifyFormShown(form);
    m_now += 399;
    StderrCapture capture;
    QVERIFY(!manager->requestClose(form, Reason::UserRequestedEscape, "test"));
    QVERIFY(form->eventQueue.isEmpty());
    QVERIFY(
        capture.text().contains("  -> DenyClose (reason=0 399 ms after the form appeared, grace=400 ms)\n"));
    m_now += 1;
    QVERIFY(!manager->requestClose(form, Reason::UserRequestedEscape, "test"));
    QCOMPARE(queuedEventIds(*form), QStringList{u"INTERRUPT"_s});
}

// While the program has not answered the first INTERRUPT, a second request does nothing; once the program
// is in a new statement, the next request is decided afresh.
void TestFormLifecycle::secondRequestWaitsForTheProgram()
{
    auto handler = startProgram(1, u"p_kunden"_s);
    FglForm *form = openWindow(*handler, u"w_kunden"_s);
    auto *manager = FormLifecycleManager::instance();
    QVERIFY(!manager->requestClose(form, Reason::UserRequestedXButton, "test"));
    QVERIFY(!manager->requestClose(form, Reason::UserRequestedXButton, "test"));
    QCOMPARE(queuedEventIds(*form), QStringList{u"INTERRUPT"_s});

    form->eventQueue.clear();
    QPushButton *exit = enterMenu(form, {u"&Abbrechen"_s})->buttons().value(0);
    QSignalSpy clicks(exit, &QPushButton::clicked);
    QVERIFY(!manager->requestClose(form, Reason::UserRequestedXButton, "test"));
    QTRY_COMPARE(clicks.count(), 1);
    QVERIFY(form->eventQueue.isEmpty());
}

void TestFormLifecycle::approvedAndUnknownFormsCloseAtOnce()
{
    auto *manager = FormLifecycleManager::instance();
    QVERIFY(!manager->requestClose(nullptr, Reason::UserRequestedXButton, "test"));

    auto handler = startProgram(1, u"p_kunden"_s);
    FglForm *form = openWindow(*handler, u"w_kunden"_s);
    form->pushInteractionState(FglForm::InputState);
    form->b_allowClose = true;
    QVERIFY(manager->requestClose(form, Reason::UserRequestedEscape, "test"));
    QVERIFY(form->eventQueue.isEmpty());

    FglForm stray(u"w_stray"_s);
    stray.pushInteractionState(FglForm::InputState);
    QVERIFY(!manager->formInfo(&stray));
    QVERIFY(manager->requestClose(&stray, Reason::UserRequestedEscape, nullptr));
    QVERIFY(stray.eventQueue.isEmpty());
}

// In DISPLAY ARRAY the program's AFTER INPUT block runs before the INTERRUPT, and only once.
void TestFormLifecycle::displayArrayInterruptOffersAfterInputOnce()
{
    auto handler = startProgram(1, u"p_kunden"_s);
    FglForm *form = openWindow(*handler, u"w_kunden"_s);
    form->pushInteractionState(FglForm::DisplayArrayState);
    Fgl::Event afterInput;
    afterInput.type = Fgl::AfterInput;
    afterInput.id = u"31"_s;
    form->addFormEvent(afterInput);
    waitForInput(form);
    QVERIFY(!FormLifecycleManager::instance()->requestClose(form, Reason::UserRequestedXButton, "test"));
    QCOMPARE(queuedEventIds(*form), (QStringList{u"31"_s, u"INTERRUPT"_s}));
}

// The window's close button: the window stays while the program is asked, and goes once it is approved.
void TestFormLifecycle::closeButtonOfAWindowIsAQuestionToTheProgram()
{
    auto handler = startProgram(1, u"p_kunden"_s);
    FglForm *form = openWindow(*handler, u"w_kunden"_s);
    form->pushInteractionState(FglForm::InputState);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QTRY_VERIFY(FormLifecycleManager::instance()->formInfo(form)->shownAt > 0);

    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    QCOMPARE(queuedEventIds(*form), QStringList{u"INTERRUPT"_s});

    form->b_allowClose = true;
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
}

// In a hosting window the tab's close button asks the program of that tab's window, the window's own
// close button asks its newest window; no tab goes before the program closes its window, and the window
// goes with its last tab.
void TestFormLifecycle::closeButtonsOfAHostingWindowAskTheProgram()
{
    auto handler = startProgram(1, u"p_kunden"_s);
    FglForm *list = openWindow(*handler, u"w_liste"_s);
    list->pushInteractionState(FglForm::InputState);
    waitForInput(list);
    FglForm *booking = openWindow(*handler, u"w_buchen"_s);
    QPushButton *exit = enterMenu(booking, {u"&Suchen"_s, u"&Abbrechen"_s})->buttons().value(1);
    QVERIFY(exit);
    QSignalSpy clicks(exit, &QPushButton::clicked);
    QPointer<HostingWindow> window = new HostingWindow(false);
    window->addForm(list, nullptr, true);
    window->addForm(booking, nullptr, true);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->activeForm(), booking);

    // The tab of the window in INPUT, though another tab is the current one.
    Q_EMIT window->tabBar()->tabCloseRequested(window->tabIndexOf(list));
    QCOMPARE(queuedEventIds(*list), QStringList{u"INTERRUPT"_s});
    QCOMPARE(window->tabBar()->count(), 2);
    QCOMPARE(window->activeForm(), booking);

    // The window's close button: the newest window's MENU is left by its exit option.
    QVERIFY(!window->close());
    QTRY_COMPARE(clicks.count(), 1);
    QVERIFY(!queuedEventIds(*booking).contains(u"INTERRUPT"_s));
    QVERIFY(window->isVisible());
    QCOMPARE(window->tabBar()->count(), 2);

    handler->closeWindow(u"w_buchen"_s);
    QCOMPARE(window->tabBar()->count(), 1);
    QCOMPARE(window->activeForm(), list);
    QVERIFY(window->isVisible());
    handler->closeWindow(u"w_liste"_s);
    QTRY_VERIFY(window.isNull());
}

void TestFormLifecycle::escapeInAFormIsACloseRequest()
{
    auto handler = startProgram(1, u"p_kunden"_s);
    FglForm *form = openWindow(*handler, u"w_kunden"_s);
    form->pushInteractionState(FglForm::InputState);
    waitForInput(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QTRY_VERIFY(FormLifecycleManager::instance()->formInfo(form)->shownAt > 0);
    QTest::keyClick(form, Qt::Key_Escape);
    QVERIFY(form->eventQueue.isEmpty()); // the window has only just appeared
    m_now += 1000;
    QTest::keyClick(form, Qt::Key_Escape);
    QCOMPARE(queuedEventIds(*form), QStringList{u"INTERRUPT"_s});
    QVERIFY(form->isVisible());
}

void TestFormLifecycle::escapeArrivingWithTheShowIsHeld_data()
{
    QTest::addColumn<bool>("shownBefore");
    QTest::newRow("first show") << false;
    QTest::newRow("shown again five seconds later") << true;
}

// An Escape that the event loop hands over together with the show (nothing posted has run in between) is
// the key typed for the window underneath or for the tab just left: the guard holds it.
void TestFormLifecycle::escapeArrivingWithTheShowIsHeld()
{
    QFETCH(bool, shownBefore);
    auto handler = startProgram(1, u"p_kunden"_s);
    FglForm *form = openWindow(*handler, u"w_kunden"_s);
    form->pushInteractionState(FglForm::InputState);
    waitForInput(form);
    if (shownBefore) {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCoreApplication::processEvents();
        m_now += 5000;
        form->hide();
    }
    form->show();
    QTest::keyClick(form, Qt::Key_Escape);
    QVERIFY2(form->eventQueue.isEmpty(), qPrintable(queuedEventIds(*form).join(u',')));
    m_now += 400;
    QTest::keyClick(form, Qt::Key_Escape);
    QCOMPARE(queuedEventIds(*form), QStringList{u"INTERRUPT"_s});
}

// Without containers, the master menu may not be left while a tab of a module program is open.
void TestFormLifecycle::masterMenuInTabModeWaitsForModulePrograms()
{
    auto master = startProgram(1, u"p_master"_s);
    FglForm *menuForm = openWindow(*master, u"w_master"_s);
    auto module = startProgram(2, u"p_fibu"_s);
    module->setFirmaAndDatabase(u"K01"_s, u"db"_s);
    FglForm *moduleForm = openWindow(*module, u"w_buchen"_s);
    moduleForm->setTabHosted(true);

    auto *manager = FormLifecycleManager::instance();
    QVERIFY(manager->isMasterForm(menuForm));
    QVERIFY(!manager->isMasterForm(moduleForm));
    QVERIFY(!manager->isMasterForm(master->placeholderForm()));
    QCOMPARE(manager->tabModuleFormCount(QString()), 1);
    QCOMPARE(manager->tabModuleFormCount(u"K01"_s), 1);
    QCOMPARE(manager->tabModuleFormCount(u"K02"_s), 0);

    StderrCapture capture;
    QVERIFY(!manager->isEndeAllowed(menuForm));
    QVERIFY(!manager->requestClose(menuForm, Reason::UserRequestedEscape, "test"));
    QVERIFY(menuForm->eventQueue.isEmpty());
    QVERIFY(
        capture.text().contains("requestClose: BLOCKED - master menu closed while modules run (reason=0)\n"));

    delete moduleForm;
    QVERIFY(manager->isEndeAllowed(menuForm));
    QVERIFY(!manager->requestClose(menuForm, Reason::UserRequestedEscape, "test"));
    QCOMPARE(queuedEventIds(*menuForm), QStringList{u"INTERRUPT"_s});
}

// In MDI mode a master menu form waits for the module forms of its company; a closing container is never
// held by this rule, and the company's count is announced when a module form goes.
void TestFormLifecycle::masterMenuInMdiModeWaitsForItsCompanysModules()
{
    setMdiModeQuery([] { return true; });
    Container masterContainer(u"master"_s, u"K01"_s);
    Container moduleContainer(u"fibu"_s, u"K01"_s);
    Container otherCompany(u"fibu"_s, u"K02"_s);

    auto master = startProgram(1, u"p_master"_s);
    FglForm *menuForm = openWindow(*master, u"w_master"_s);
    auto module = startProgram(2, u"p_fibu"_s);
    FglForm *moduleForm = openWindow(*module, u"w_buchen"_s);
    auto other = startProgram(3, u"p_fibu"_s);
    FglForm *otherForm = openWindow(*other, u"w_buchen"_s);

    auto *manager = FormLifecycleManager::instance();
    manager->notifyFormAddedToContainer(menuForm, &masterContainer);
    QSignalSpy counts(manager, &FormLifecycleManager::formCountChanged);
    manager->notifyFormAddedToContainer(moduleForm, &moduleContainer);
    manager->notifyFormAddedToContainer(otherForm, &otherCompany);
    QCOMPARE(counts.takeFirst(), (QVariantList{u"K01"_s, 2}));
    QVERIFY(manager->isMasterForm(menuForm));
    QVERIFY(!manager->isMasterForm(moduleForm));
    QVERIFY(manager->isEndeAllowed(moduleForm));
    QCOMPARE(manager->formCountInContainer(&moduleContainer), 1);
    QVERIFY(!manager->canCloseCompany(u"K01"_s));

    QVERIFY(!manager->requestClose(menuForm, Reason::UserRequestedEscape, "test"));
    QVERIFY(menuForm->eventQueue.isEmpty());
    QVERIFY(!manager->requestClose(menuForm, Reason::ContainerClosing, "test"));
    QCOMPARE(queuedEventIds(*menuForm), QStringList{u"INTERRUPT"_s});
    menuForm->eventQueue.clear();
    manager->formInfo(menuForm)->closeInProgress = false;

    counts.clear();
    delete moduleForm;
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.first(), (QVariantList{u"K01"_s, 1}));
    QVERIFY(manager->canCloseCompany(u"K01"_s));
    QVERIFY(!manager->canCloseCompany(u"K02"_s));
    QVERIFY(!manager->requestClose(menuForm, Reason::UserRequestedEscape, "test"));
    QCOMPARE(queuedEventIds(*menuForm), QStringList{u"INTERRUPT"_s});
}

// A master menu outside every container, without a company of its own, belongs to the company of the
// first module container that opens; from then on it waits for that company's module forms.
void TestFormLifecycle::masterMenuOutsideContainersIsAdoptedByItsFirstModule()
{
    setMdiModeQuery([] { return true; });
    Container moduleContainer(u"fibu"_s, u"K01"_s);
    auto master = startProgram(1, u"p_master"_s);
    FglForm *menuForm = openWindow(*master, u"w_master"_s);
    auto module = startProgram(2, u"p_fibu"_s);
    FglForm *moduleForm = openWindow(*module, u"w_buchen"_s);

    auto *manager = FormLifecycleManager::instance();
    QVERIFY(manager->isEndeAllowed(menuForm));
    manager->notifyFormAddedToContainer(moduleForm, &moduleContainer);
    QCOMPARE(manager->formInfo(moduleForm)->masterHandler.data(), master.get());
    QVERIFY(manager->isMasterForm(menuForm));
    QVERIFY(!manager->isEndeAllowed(menuForm));
    QVERIFY(!manager->requestClose(menuForm, Reason::UserRequestedXButton, "test"));
    QVERIFY(menuForm->eventQueue.isEmpty());

    delete moduleForm;
    QVERIFY(manager->isEndeAllowed(menuForm));
}

// The program closes its window: it goes without a question to the program, and stays registered until it
// is destroyed.
void TestFormLifecycle::forceCloseClosesWithoutAsking()
{
    auto handler = startProgram(1, u"p_kunden"_s);
    FglForm *form = openWindow(*handler, u"w_kunden"_s);
    form->pushInteractionState(FglForm::InputState);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    auto *manager = FormLifecycleManager::instance();
    QSignalSpy closed(manager, &FormLifecycleManager::formClosed);
    manager->forceClose(form);
    QVERIFY(!form->isVisible());
    QVERIFY(form->eventQueue.isEmpty());
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().first().value<FglForm *>(), form);
    QVERIFY(manager->formInfo(form));
    manager->forceClose(nullptr);
    QCOMPARE(closed.size(), 1);
}

void TestFormLifecycle::forceCloseInAContainerLeavesTheChoiceToIt()
{
    KeepActiveContainer container(u"fibu"_s, u"K01"_s);
    auto *area = new QMdiArea(&container);
    container.resize(600, 400);
    area->resize(600, 400);

    auto handler = startProgram(1, u"p_fibu"_s);
    FglForm *background = openWindow(*handler, u"w_liste"_s);
    FglForm *front = openWindow(*handler, u"w_buchen"_s);
    QMdiSubWindow *backSub = area->addSubWindow(background);
    QMdiSubWindow *frontSub = area->addSubWindow(front);
    auto *manager = FormLifecycleManager::instance();
    manager->notifyFormAddedToContainer(background, &container);
    manager->notifyFormAddedToContainer(front, &container);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    area->setActiveSubWindow(frontSub);
    QCOMPARE(area->activeSubWindow(), frontSub);

    manager->forceClose(background);
    QCOMPARE(container.asked, QList<QMdiSubWindow *>{backSub});
    QVERIFY(!container.askedWasActive);
    QVERIFY(!backSub->isVisible());
    QCOMPARE(area->activeSubWindow(), frontSub);
}

// What close handling touches after a wait (the deferred click, the receivers of its signals, the next
// program of a quit) may be gone by then; it is looked at again, never used blindly.
void TestFormLifecycle::closeHandlingSurvivesObjectsGoingAway()
{
    auto *manager = FormLifecycleManager::instance();
    {
        auto handler = startProgram(1, u"p_kunden"_s);
        FglForm *form = openWindow(*handler, u"w_kunden"_s);
        RingMenu *menu = enterMenu(form, {u"&Abbrechen"_s});
        QVERIFY(!manager->requestClose(form, Reason::UserRequestedXButton, "test"));
        delete menu; // the program ended the MENU before the click came
        QTest::qWait(0);
        QVERIFY(form->eventQueue.isEmpty());
    }
    {
        auto handler = startProgram(2, u"p_kunden"_s);
        QPointer<FglForm> form = openWindow(*handler, u"w_kunden"_s);
        form->pushInteractionState(FglForm::InputState);
        const QMetaObject::Connection deleting = connect(manager, &FormLifecycleManager::formCloseRequested,
                                                         this, [](FglForm *asked) { delete asked; });
        QVERIFY(!manager->requestClose(form, Reason::UserRequestedXButton, "test"));
        disconnect(deleting);
        QVERIFY(form.isNull());
    }
    {
        // Closing the newer program's window takes the older program along.
        auto older = std::make_unique<ScreenHandler>();
        older->setIdentity(3, 300);
        older->createWindow(kPlaceholder, QString(), 0, 0, 100, 100, QString(), u"3"_s);
        auto newer = startProgram(4, u"p_kunden"_s);
        QList<ScreenHandler *> handlers{older.get(), newer.get()};
        const QMetaObject::Connection taking =
            connect(manager, &FormLifecycleManager::formClosed, this, [&older](FglForm *) { older.reset(); });
        QSignalSpy replies(newer.get(), &ScreenHandler::fglFormResponse);
        QCOMPARE(NYX::ProgramQuit::stopAll(handlers), 1);
        disconnect(taking);
        QVERIFY(!older);
        QCOMPARE(replies.size(), 1);
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestFormLifecycle test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formlifecycle.moc"
