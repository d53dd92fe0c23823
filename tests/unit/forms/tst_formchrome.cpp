/*
 * Checks what surrounds the fields of a form: the program's logo, the menu that hides and shows
 * fields, and where the keyboard focus goes when input is switched off and on. The tests start a
 * screen program, let openAddressWindow build a window with labels and edit fields through its
 * handler, act on the form and read back widgets, log lines and stored settings. Settings outlive
 * a form, so init clears them before each test, and cleanup deletes the windows left over. The
 * logo tests also need the picture that initTestCase puts into the temporary folder.
 */
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/menu/ringmenu.h"
#include "windows/hosting/hostingwindow.h"

#include "screenprogram.h"
#include "support/diagnosticlogtail.h"
#include "support/stderrcapture.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// showsColour looks for an exact match, so this must be a colour that nothing else in the window
// paints.
const QColor kLogoColour(0xff, 0x00, 0xff);

// The program's window with a layout of label fields (column names "txx_...") and edit fields in tab order.
FglForm *openAddressWindow(ScreenHandler &handler)
{
    // w_adr is the name the log reports for the form, and f_adr is the settings group in which its
    // field choices are stored.
    handler.createWindow(u"w_adr"_s, QString(), 0, 0, 100, 100, u"f_adr"_s, u"2"_s);
    FglForm *form = handler.currentForm();
    const QStringList columns{u"txx_addr"_s,  u"street"_s, u"city"_s,
                              u"txx_phone"_s, u"phone"_s,  u"txx_note"_s};
    QString grid;
    QString links;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString &column = columns.at(i);
        const QString widget = column.startsWith(u"txx_"_s) ? u"Label"_s : u"Edit"_s;
        // One index drives everything: column i gets fieldId i, row i and tabIndex i + 1. For
        // street i is 1, so it has id 1, row 1 and tab index 2. arg() replaces every occurrence of
        // a number, which is why %1 and %2 can appear twice.
        grid += u"<FormField colName=\"%1\" name=\"%1\" fieldId=\"%2\" tabIndex=\"%3\"><%4 width=\"8\" "
                u"posX=\"0\" "
                "posY=\"%2\" gridWidth=\"8\"/></FormField>"_s.arg(column)
                    .arg(i)
                    .arg(i + 1)
                    .arg(widget);
        // Uses the same index as the fieldId above, so each link points at the field made in the
        // same round.
        links += u"<Link colName=\"%1\" fieldIdRef=\"%2\"/>"_s.arg(column).arg(i);
    }
    QDomDocument layout;
    layout.setContent(u"<Form width=\"30\" height=\"6\"><Grid>%1</Grid><RecordView tabName=\"formonly\">%2"
                      "</RecordView></Form>"_s.arg(grid, links));
    form->setFormLayout(layout);
    // txx_note is left without a text, because showDefaultFieldsShowsWhatTheUserHid needs an
    // untitled label.
    for (const char *label : {"txx_addr", "txx_phone"})
        qobject_cast<Label *>(form->findFieldByName(QString::fromLatin1(label)))->setText(u"Text"_s);
    return form;
}

// An unknown name ends the run, so a typing error cannot pass for a visible field. The widget's
// own flag is read, which also works while the form is not on screen.
bool isHidden(FglForm *form, const QString &name)
{
    auto *widget = qobject_cast<QWidget *>(form->findFieldByName(name));
    if (!widget)
        qFatal("no field %s", qPrintable(name));
    return widget->isHidden();
}

// Names come back in the layout's order, whatever the order in which the fields were hidden.
QStringList hiddenFields(FglForm *form)
{
    QStringList hidden;
    for (const char *name : {"txx_addr", "street", "city", "txx_phone", "phone", "txx_note"}) {
        if (isHidden(form, QString::fromLatin1(name)))
            hidden.append(QString::fromLatin1(name));
    }
    return hidden;
}

QAction *entryNamed(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        // A checkable entry counts only by its object name, so one whose visible text happens to
        // equal the name is not taken by mistake.
        if (action->objectName() == name || (!action->isCheckable() && action->text() == name))
            return action;
    }
    // qFatal does not return, so no value is needed after it.
    qFatal("no menu entry %s", qPrintable(name));
}

bool showsColour(QWidget *widget, const QColor &colour)
{
    // grab() renders the widget together with its children and does not need it to be on screen.
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

class TestFormChrome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void programLogoReachesTheHostingWindow_data();
    void programLogoReachesTheHostingWindow();
    void aLooseFormKeepsItsLogoForLater();
    void aLabelHidesItsFieldsUpToTheNextLabel();
    void showDefaultFieldsShowsWhatTheUserHid();
    void inputBackOnLeavesTheFocusInTheField();
};

// Runs once before the first test. setLogo looks in the temporary folder by file name, so the
// picture has to be there before a test names it.
void TestFormChrome::initTestCase()
{
    QPixmap logo(60, 20);
    logo.fill(kLogoColour);
    QVERIFY(logo.save(QDir(QDir::tempPath()).filePath(u"acme.png"_s)));
}

// Every window here stores its choices under f_adr, so those left by one test would hide fields in
// the next.
void TestFormChrome::init()
{
    NYX::clearSettingsIni();
}

void TestFormChrome::cleanup()
{
    // The list is made once by the call, so deleting inside the loop does not disturb it. A form
    // that is a tab of a hosting window is no top-level widget and goes with its host.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<FglForm *>(widget) || qobject_cast<HostingWindow *>(widget))
            delete widget;
    }
}

void TestFormChrome::programLogoReachesTheHostingWindow_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    // Only the last part of the path counts: the folder /srv/logos need not exist on the machine
    // running the test.
    QTest::newRow("server path") << u"/srv/logos/acme.png"_s << u"acme.png"_s << true;
    QTest::newRow("file name only") << u"acme.png"_s << u"acme.png"_s << true;
    QTest::newRow("at the root") << u"/acme.png"_s << u"acme.png"_s << true;
    QTest::newRow("missing file") << u"/srv/logos/fehlt.png"_s << u"fehlt.png"_s << false;
}

// The attribute "logo" of the program: looked up by file name in the temporary folder, shown in the
// header of the hosting window the form is a tab of.
void TestFormChrome::programLogoReachesTheHostingWindow()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(bool, exists);
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = openAddressWindow(*handler);
    // Not deleted by the test itself; cleanup() removes the window and the form in it.
    QPointer<HostingWindow> host = new HostingWindow(false);
    host->addForm(form, nullptr, true);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    // The log tail and the capture are set up before setAttributes, whose output they are to
    // catch.
    const DiagnosticLogTail mdiLog(u"mdi.log"_s);
    StderrCapture capture;

    handler->setAttributes(QString(), u"logo"_s, path);

    const QString fullPath = QDir::tempPath() + u'/' + name;
    const QStringList lines = mdiLog.lines();
    QVERIFY2(lines.contains(u"LOGO setLogo lookup logoName='%1' fullPath='%2' exists=%3"_s.arg(name, fullPath)
                                .arg(exists ? 1 : 0)),
             qPrintable(lines.join(u'\n')));
    // After the lookup the form walks up its parents, and the last step logged must be the hosting
    // window.
    QVERIFY(lines.last().startsWith(u"LOGO setLogo walk hop="_s));
    QVERIFY(lines.last().endsWith(u"className='HostingWindow'"_s));
    // The form keeps the path as the program sent it even if the file is missing, while the
    // hosting window takes it over only when the picture could be loaded.
    QCOMPARE(form->customerLogoPath(), path);
    QCOMPARE(host->currentLogo(), exists ? path : QString());
    QCOMPARE(showsColour(host, kLogoColour), exists);
    QCOMPARE(capture.text().contains(">>> FglForm::setLogo: FAILED to load pixmap"), !exists);
}

void TestFormChrome::aLooseFormKeepsItsLogoForLater()
{
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = openAddressWindow(*handler);
    const DiagnosticLogTail mdiLog(u"mdi.log"_s);
    // The form was not added to a hosting window, so the walk up its parents finds none to take
    // the logo. The form still has to keep the path.
    form->setLogo(u"/srv/logos/acme.png"_s);
    QCOMPARE(form->customerLogoPath(), u"/srv/logos/acme.png"_s);
    QCOMPARE(mdiLog.lines().last(),
             u"LOGO setLogo NO ModuleContainer in parent chain (form=w_adr) \u2014 stored for later adopt"_s);
    // The form's own header shows it.
    form->resize(600, 300);
    QVERIFY(showsColour(form, kLogoColour));
}

// Unticking a label in the "Show/Hide Fields" menu hides it and its fields up to the next label field,
// stores the choice, and the choice holds when the window is opened again.
void TestFormChrome::aLabelHidesItsFieldsUpToTheNextLabel()
{
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = openAddressWindow(*handler);
    // The caller owns the menu, so it is held in a unique_ptr.
    std::unique_ptr<QMenu> menu(form->fieldSettingsMenu());
    QVERIFY(menu);
    QAction *address = entryNamed(menu.get(), u"txx_addr"_s);
    QVERIFY(address->isChecked());
    // trigger() flips a checkable entry, so this unticks it. Starting at txx_addr, the fields
    // street and city are hidden, and txx_phone ends the range, which leaves phone alone.
    address->trigger();
    QCOMPARE(hiddenFields(form), (QStringList{u"txx_addr"_s, u"street"_s, u"city"_s}));
    const QHash<QString, QString> stored = NYX::readSettingsGroup(u"f_adr"_s);
    QCOMPARE(stored.value(u"street/hideColumn"_s), u"1"_s);
    QCOMPARE(stored.value(u"city/hideColumn"_s), u"1"_s);
    QVERIFY(!stored.contains(u"phone/hideColumn"_s));

    // With the form deleted and a new program started, the choice can only come from the stored
    // settings.
    delete form;
    auto restarted = startedScreenProgram(1, 100);
    FglForm *again = openAddressWindow(*restarted);
    again->show();
    // Waits, because the stored choices need not be in effect as soon as show() returns.
    QTRY_COMPARE(hiddenFields(again), (QStringList{u"txx_addr"_s, u"street"_s, u"city"_s}));
    std::unique_ptr<QMenu> againMenu(again->fieldSettingsMenu());
    QVERIFY(!entryNamed(againMenu.get(), u"txx_addr"_s)->isChecked());

    // Ticking it again shows them.
    entryNamed(againMenu.get(), u"txx_addr"_s)->trigger();
    QVERIFY(hiddenFields(again).isEmpty());
    // Showing a field again is stored as a choice of its own, 0, and does not remove the entry.
    QCOMPARE(NYX::readSettingsGroup(u"f_adr"_s).value(u"street/hideColumn"_s), u"0"_s);
}

// "Show Default Fields" shows what the user hid and stores no choice for it; the menu's other entries
// that are no field (the reset entry itself, an untitled label) hide nothing.
void TestFormChrome::showDefaultFieldsShowsWhatTheUserHid()
{
    // 1 hides a field and 0 is a stored choice to show it. No label is listed here, so txx_addr
    // stays visible above its two hidden fields.
    NYX::writeSettingsGroup(
        u"f_adr"_s,
        {{u"street/hideColumn"_s, u"1"_s}, {u"city/hideColumn"_s, u"1"_s}, {u"phone/hideColumn"_s, u"0"_s}});
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = openAddressWindow(*handler);
    form->show();
    QTRY_COMPARE(hiddenFields(form), (QStringList{u"street"_s, u"city"_s}));

    std::unique_ptr<QMenu> menu(form->fieldSettingsMenu());
    entryNamed(menu.get(), u"Show Default Fields"_s)->trigger();
    QVERIFY(hiddenFields(form).isEmpty());
    const QHash<QString, QString> stored = NYX::readSettingsGroup(u"f_adr"_s);
    // -1 stands for no choice. Only the fields that were hidden are reset to it; phone was visible
    // and keeps its 0.
    QCOMPARE(stored.value(u"street/hideColumn"_s), u"-1"_s);
    QCOMPARE(stored.value(u"city/hideColumn"_s), u"-1"_s);
    QCOMPARE(stored.value(u"phone/hideColumn"_s), u"0"_s);
    QVERIFY(!stored.contains(u"txx_addr/hideColumn"_s));

    // The untitled label txx_note is an entry without a choice.
    entryNamed(menu.get(), u"txx_note"_s)->trigger();
    QVERIFY(hiddenFields(form).isEmpty());
    QVERIFY(!NYX::readSettingsGroup(u"f_adr"_s).contains(u"txx_note/hideColumn"_s));
}

// Input goes off while the server works and on again at the next wait: in an INPUT the field keeps the
// keyboard, in a MENU the ring menu takes it back.
void TestFormChrome::inputBackOnLeavesTheFocusInTheField()
{
    auto handler = startedScreenProgram(1, 100);
    FglForm *form = openAddressWindow(*handler);
    auto *menu = new RingMenu(u"Adresse"_s, form, QString(), form);
    menu->createButton(1, u"Ende"_s, QString());
    form->setMenu(menu);
    menu->show();
    form->show();
    form->activateWindow();
    // focusWidget() is null while no window of the application is active, so the focus checks
    // below need an active form.
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto *street = qobject_cast<LineEdit *>(form->findFieldByName(u"street"_s));
    QVERIFY(street);

    // The INPUT statement opened the field.
    form->pushInteractionState(FglForm::InputState);
    // A widget takes the focus only if it is enabled, so the field is opened by hand before
    // setFocus().
    street->setEnabled(true);
    street->setFocusPolicy(Qt::StrongFocus);
    street->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), street);
    form->setInputEnabled(true); // never off: nothing happens
    form->setInputEnabled(false);
    QVERIFY(!menu->isEnabled());
    form->setInputEnabled(true);
    QVERIFY(menu->isEnabled());
    // The menu is enabled again, but with InputState on top it must not pull the focus out of the
    // field.
    QCOMPARE(QApplication::focusWidget(), street);

    // Pushed on top of InputState, this state now decides who gets the focus when input comes
    // back.
    form->pushInteractionState(FglForm::MenuState);
    form->setInputEnabled(false);
    form->setInputEnabled(true);
    // The focus may land on the menu itself or on a button inside it. isAncestorOf gives false for
    // a null focus widget, so the wait simply goes on until one has the focus.
    QTRY_VERIFY(QApplication::focusWidget() == menu || menu->isAncestorOf(QApplication::focusWidget()));
}

QTEST_MAIN(TestFormChrome)
#include "tst_formchrome.moc"
