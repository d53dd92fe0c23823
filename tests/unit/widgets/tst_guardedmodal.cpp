#include "filedialoganswer.h"
#include "widgets/dialogs/filedialogs.h"
#include "widgets/dialogs/guardedmodal.h"

#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Long enough for the dialog or menu to be shown and its own event loop to run.
constexpr int kWhileOpenMs = 50;

// How a program end takes its window away: at once, or by the deferred deletion the controller uses.
void removeWindow(QWidget *window, bool deferred)
{
    if (deferred)
        window->deleteLater();
    else
        delete window;
}

} // namespace

// A program's window deleted while one of its modal dialogs or popup menus waits for the user: the
// dialog goes with it, exec() gives no result and nothing is deleted twice.
class TestGuardedModal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowDeletedWhileOpen_data();
    void windowDeletedWhileOpen();
    void answeredDialogGivesItsResultAndGoes();
    void fileDialogOfADeletedWindowGivesNoName_data();
    void fileDialogOfADeletedWindowGivesNoName();
};

void TestGuardedModal::windowDeletedWhileOpen_data()
{
    QTest::addColumn<bool>("menu");
    QTest::addColumn<bool>("deferred");
    QTest::newRow("dialog, deleted") << false << false;
    QTest::newRow("dialog, deleted later") << false << true;
    QTest::newRow("menu, deleted") << true << false;
    QTest::newRow("menu, deleted later") << true << true;
}

void TestGuardedModal::windowDeletedWhileOpen()
{
    QFETCH(bool, menu);
    QFETCH(bool, deferred);

    auto *window = new QWidget;
    const QPointer<QWidget> watched(window);
    window->show();
    QTimer::singleShot(kWhileOpenMs, window, [window, deferred] { removeWindow(window, deferred); });
    if (menu) {
        NYX::GuardedModal<QMenu> popup(window);
        popup->addAction(QStringLiteral("Copy"));
        QVERIFY(!popup.exec(window->mapToGlobal(QPoint(1, 1))));
        QVERIFY(!popup);
    } else {
        NYX::GuardedModal<QDialog> dialog(window);
        QVERIFY(!dialog.exec());
        QVERIFY(!dialog);
    }
    QVERIFY(!watched);
}

void TestGuardedModal::answeredDialogGivesItsResultAndGoes()
{
    QWidget window;
    window.show();
    QPointer<QDialog> watched;
    {
        NYX::GuardedModal<QDialog> dialog(&window);
        watched = dialog.get();
        QTimer::singleShot(kWhileOpenMs, dialog.get(), &QDialog::accept);
        QCOMPARE(dialog.exec(), std::optional<int>(QDialog::Accepted));
        QVERIFY(dialog);
    }
    QVERIFY(!watched);
}

void TestGuardedModal::fileDialogOfADeletedWindowGivesNoName_data()
{
    QTest::addColumn<bool>("deferred");
    QTest::newRow("deleted") << false;
    QTest::newRow("deleted later") << true;
}

void TestGuardedModal::fileDialogOfADeletedWindowGivesNoName()
{
    QFETCH(bool, deferred);

    auto *window = new QWidget;
    auto *field = new QWidget(window);
    const QPointer<QWidget> watched(field);
    window->show();
    bool shown = false;
    onNextFileDialog([&shown, window, deferred](QFileDialog *) {
        shown = true;
        removeWindow(window, deferred);
    });
    const QString chosen = NYX::chooseOpenFileName(field, QStringLiteral("Open File"),
                                                   QStringLiteral("guarded-modal"), QString());
    QVERIFY(shown);
    QVERIFY(!watched);
    QCOMPARE(chosen, QString());
}

QTEST_MAIN(TestGuardedModal)
#include "tst_guardedmodal.moc"
