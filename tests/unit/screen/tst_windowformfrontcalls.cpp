/*
 * Runs three frontcalls, each against a freshly started screen program with one open window and a
 * loaded form, and reads the result from the live widgets. init() builds that program before each
 * test and cleanup() destroys it. The frontcall() helper registers the window functions, wraps the
 * program in a ControllerHost and calls the function found by name. The tests then look at field
 * visibility, tab texts or the window title of the program's current form. The form therefore has
 * to be loaded before a frontcall is made.
 */
#include "forms/fglform.h"
#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcallregistry.h"
#include "protocol/dispatch/windowformfrontcalls.h"
#include "screen/screenhandler.h"

#include "screenprogram.h"
#include "support/fixturefiles.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The protocol handler as a frontcall sees it: the program's controller and nothing else.
class ControllerHost : public DispatchHost
{
public:
    // The pointer is borrowed: the host never deletes the controller, so the program must outlive
    // the host.
    explicit ControllerHost(QObject *controller)
        : m_controller(controller)
    {
    }
    QObject *currentController() const override { return m_controller; }
    int currentEnvelopeId() const override { return 3; }
    int currentProcessId() const override { return 300; }
    void sendReplyNow(const QString &) override {}
    QString serverCodeSet() const override { return u"UTF-8"_s; }
    bool stopRequested() const override { return false; }
    // qFatal does not return, so the missing return value is never reached.
    DialogElementHandlers &elementHandlers() override { qFatal("no element handlers in this test"); }
    void requestMessageBox(const QString &, const QString &, const QString &, const QString &, const QString &,
                           int) override
    {
    }

private:
    QObject *m_controller;
};

} // namespace

// The frontcalls on a program's own window reach the real screen controller's form: the parameter that
// names the field, the tabs that are renamed and the window title.
class TestWindowFormFrontcalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { m_program.reset(); }
    void elementHiddenNamesTheSecondParameter();
    void pageTitleRenamesEveryTabOfThatTitle();
    void windowTitleIsTheSecondParameter();

private:
    void frontcall(const QString &name, const QStringList &parameters);
    QStringList tabTitles() const;

    std::unique_ptr<ScreenHandler> m_program;
};

void TestWindowFormFrontcalls::init()
{
    // The numbers 3 and 300 are the same ones ControllerHost reports as envelope and process id;
    // keep both places in step.
    m_program = startedScreenProgram(3, 300);
    m_program->createWindow(u"w_kunde"_s, QString(), 0, 0, 0, 0, u"kunde"_s, u"1"_s);
    m_program->handleXMLForm(u"kunde"_s, fixtureFileText(u"forms/two_folders.xml"_s), true);
    QVERIFY(m_program->currentForm());
}

void TestWindowFormFrontcalls::frontcall(const QString &name, const QStringList &parameters)
{
    FrontcallRegistry registry;
    WindowFormFrontcalls().registerFunctions(registry);
    ControllerHost host(m_program.get());
    FrontcallCall call(host, u"INTERNAL"_s, name, parameters, 0);
    const FrontcallRegistry::Function *function = registry.find(name);
    // A failed check returns from this helper alone. The calling test goes on, although it is
    // already marked as failed.
    QVERIFY(function);
    (*function)(call);
    // Delivers work the call may have queued, so the caller can check the widgets at once.
    QCoreApplication::sendPostedEvents();
}

QStringList TestWindowFormFrontcalls::tabTitles() const
{
    QStringList titles;
    // Joins the tabs of all folders into one flat list, so the expected lists depend on the order
    // in which the folders are found.
    for (const QTabWidget *folder : m_program->currentForm()->findChildren<QTabWidget *>()) {
        for (int page = 0; page < folder->count(); ++page)
            titles.append(folder->tabText(page));
    }
    return titles;
}

void TestWindowFormFrontcalls::elementHiddenNamesTheSecondParameter()
{
    QWidget *custno = qobject_cast<QWidget *>(m_program->currentForm()->findFieldByName(u"CUSTNO"_s));
    QVERIFY(custno);
    frontcall(u"ui.form.setelementhidden"_s, {u"x"_s, u"CUSTNO"_s, u"1"_s});
    QVERIFY(custno->isHidden());
    // Without the unused first parameter the name is "1" and the flag missing: CUSTNO stays hidden.
    frontcall(u"ui.form.setelementhidden"_s, {u"CUSTNO"_s, u"1"_s});
    QVERIFY(custno->isHidden());
    frontcall(u"ui.form.setelementhidden"_s, {u"x"_s, u"CUSTNO"_s, u"0"_s});
    QVERIFY(!custno->isHidden());
}

void TestWindowFormFrontcalls::pageTitleRenamesEveryTabOfThatTitle()
{
    // The fixture uses "Address" twice, at positions 0 and 3, which is what lets the next call
    // show that both are renamed.
    QCOMPARE(tabTitles(), (QStringList{u"Address"_s, u"Terms"_s, u"Notes"_s, u"Address"_s}));
    frontcall(u"ui.form.setpagetitle"_s, {u"Address"_s, u"Delivery"_s});
    QCOMPARE(tabTitles(), (QStringList{u"Delivery"_s, u"Terms"_s, u"Notes"_s, u"Delivery"_s}));
    // An old title that no tab carries changes nothing, so the list from the previous step must
    // come back unaltered.
    frontcall(u"ui.form.setpagetitle"_s, {u"Nowhere"_s, u"Else"_s});
    QCOMPARE(tabTitles(), (QStringList{u"Delivery"_s, u"Terms"_s, u"Notes"_s, u"Delivery"_s}));
}

void TestWindowFormFrontcalls::windowTitleIsTheSecondParameter()
{
    frontcall(u"ui.window.settext"_s, {u"x"_s, u"Kunden"_s});
    QCOMPARE(m_program->currentForm()->windowTitle(), u"Kunden"_s);
    // With the second parameter missing, the title is cleared and "Kunden" does not stay.
    frontcall(u"ui.window.settext"_s, {u"x"_s});
    QCOMPARE(m_program->currentForm()->windowTitle(), QString());
}

QTEST_MAIN(TestWindowFormFrontcalls)

#include "tst_windowformfrontcalls.moc"
