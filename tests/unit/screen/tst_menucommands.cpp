#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/dialog/dialog.h"
#include "widgets/menu/ringmenu.h"
#include "windows/placement/toplevelplacement.h"
#include "windows/placement/windowplacement.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kProgramId = 42;

std::unique_ptr<ScreenHandler> startProgram()
{
    auto handler = std::make_unique<ScreenHandler>();
    handler->setIdentity(kProgramId, 4200);
    handler->createWindow(u"dummy_korvel"_s, QString(), 0, 0, 100, 100, QString(),
                          QString::number(kProgramId));
    return handler;
}

QStringList eventsOf(const QList<Fgl::Event> &events)
{
    QStringList list;
    for (const Fgl::Event &event : events)
        list.append(u"%1 %2 %3"_s.arg(int(event.type)).arg(event.id, event.attribute));
    return list;
}

QStringList visibleButtons(const Dialog *dialog)
{
    QStringList texts;
    for (const QPushButton *button : dialog->buttons()) {
        if (!button->isHidden())
            texts.append(button->text().remove(u'&'));
    }
    return texts;
}

} // namespace

class TestMenuCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { WindowPlacement::install(&m_placement); }
    void cleanup();
    void menuBeforeAnyWindowIsADialog();
    void dialogStyleNeedsTheExactWord_data();
    void dialogStyleNeedsTheExactWord();
    void optionsWithoutAnyMenuAreIgnored();
    void nextOptionArmsTheCurrentRingMenu();

private:
    TopLevelPlacement m_placement;
};

void TestMenuCommands::cleanup()
{
    WindowPlacement::install(nullptr);
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMenuCommands::menuBeforeAnyWindowIsADialog()
{
    const auto handler = startProgram();
    FglForm *form = handler->currentForm();
    QVERIFY(form);

    handler->createMenu(u"Kunden"_s, u"Bitte w\u00e4hlen"_s, QString(), QString());
    QPointer<Dialog> dialog = form->dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), form);
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    handler->createMenuButton(1, u"Neu"_s, u"Neuer Kunde"_s, {u"3005"_s});
    handler->createMenuButton(2, u"Suchen"_s, QString(), {});
    handler->createMenuAction(3, u"Ende"_s);
    QCOMPARE(visibleButtons(dialog), (QStringList{u"Neu"_s, u"Suchen"_s}));

    const QStringList expected{u"4 1 neu"_s, u"4 2 suchen"_s, u"4 3 ende"_s};
    QCOMPARE(eventsOf(form->dialogEvents), expected);
    for (const QString &event : expected)
        QVERIFY2(eventsOf(form->currentContextEvents()).contains(event), qPrintable(event));

    handler->hideOption(u"Suchen"_s);
    QCOMPARE(visibleButtons(dialog), QStringList{u"Neu"_s});
    handler->showOption(u"Suchen"_s);
    QCOMPARE(visibleButtons(dialog), (QStringList{u"Neu"_s, u"Suchen"_s}));

    // The dialog going away hands the focus back; the controller survives it.
    delete dialog.data();
    QVERIFY(!form->dialog());
    handler->createMenuButton(4, u"Weiter"_s, QString(), {});
}

void TestMenuCommands::dialogStyleNeedsTheExactWord_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("pulldown");

    QTest::newRow("dialog") << u"dialog"_s << true << false;
    QTest::newRow("capital D") << u"Dialog"_s << false << false;
    QTest::newRow("empty after a window") << QString() << false << false;
    QTest::newRow("pulldown") << u"pulldown"_s << false << true;
}

void TestMenuCommands::dialogStyleNeedsTheExactWord()
{
    QFETCH(QString, style);
    QFETCH(bool, dialog);
    QFETCH(bool, pulldown);

    const auto handler = startProgram();
    handler->createWindow(u"w_kunden"_s);
    FglForm *form = handler->currentForm();
    QVERIFY(form && !form->isPlaceholder);

    handler->createMenu(u"Kunden"_s, QString(), style, QString());
    QCOMPARE(form->dialog() != nullptr, dialog);
    QCOMPARE(form->pulldown() != nullptr, pulldown);

    // The options go to the menu that was made.
    handler->createMenuButton(1, u"Eins"_s, u"Erste"_s, {});
    handler->createMenuAction(2, u"Zwei"_s);
    const QStringList options{u"4 1 eins"_s, u"4 2 zwei"_s};
    QCOMPARE(eventsOf(form->dialogEvents), dialog ? options : QStringList());
    QCOMPARE(eventsOf(form->pulldownEvents), pulldown ? options : QStringList());
}

void TestMenuCommands::optionsWithoutAnyMenuAreIgnored()
{
    ScreenHandler withoutWindow;
    withoutWindow.createMenu(u"Kunden"_s, QString(), u"dialog"_s, QString());
    withoutWindow.createMenuButton(1, u"Neu"_s, QString(), {});
    withoutWindow.hideOption(u"neu"_s);
    withoutWindow.showOption(u"neu"_s);

    const auto handler = startProgram();
    handler->createWindow(u"w_kunden"_s);
    handler->hideOption(u"neu"_s);
    handler->nextOption(u" neu "_s, 0);
    handler->createMenuAction(1, u"Neu"_s);
    QVERIFY(handler->currentForm()->dialogEvents.isEmpty());
}

void TestMenuCommands::nextOptionArmsTheCurrentRingMenu()
{
    const auto handler = startProgram();
    handler->createWindow(u"w_kunden"_s);
    FglForm *form = handler->currentForm();
    auto *outer = new RingMenu(u"Haupt"_s, form, QString(), form);
    auto *inner = new RingMenu(u"Kunden"_s, form, QString(), form);
    form->ringMenus.append(outer);
    form->ringMenus.append(inner);

    handler->nextOption(u" Suchen "_s, 3);
    QCOMPARE(inner->armedOption, u"Suchen"_s);
    QVERIFY(outer->armedOption.isEmpty());
}

QTEST_MAIN(TestMenuCommands)
#include "tst_menucommands.moc"
