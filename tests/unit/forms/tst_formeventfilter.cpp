#include "dialogformfixture.h"
#include "forms/statusbar/statusbar.h"
#include "widgets/fields/checkbox.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestFormEventFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysReachingABusyFormAreDropped();
    void tabAndReturnInATextField_data();
    void tabAndReturnInATextField();
    void insertSwitchesTheOverwriteMode_data();
    void insertSwitchesTheOverwriteMode();
    void overwriteModeReplacesTheNextCharacter();
    void fullAutoNextFieldMovesOnAfterALetterOrDigit_data();
    void fullAutoNextFieldMovesOnAfterALetterOrDigit();
    void clickOnAnotherFieldMovesTheCursorThere();
    void clickOnACheckBoxMovesFirstAndTogglesWhenReplayed();
    void rightClickMenuOfAField_data();
    void rightClickMenuOfAField();
};

void TestFormEventFilter::keysReachingABusyFormAreDropped()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(2), FglForm::InputState);
    fixture.registerFieldBlocks();
    fixture.form.b_getch_swin = false;
    auto *field = qobject_cast<QLineEdit *>(fixture.fields.at(0));
    QTest::keyClicks(field, u"ab"_s);
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(field->text(), QString());
    QCOMPARE(fixture.currentIndex(), 0);
    QCOMPARE(fixture.takeQueuedIds(), QStringList());

    fixture.form.b_getch_swin = true;
    QTest::keyClicks(field, u"ab"_s);
    QCOMPARE(field->text(), u"ab"_s);
}

void TestFormEventFilter::tabAndReturnInATextField_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("target");
    QTest::newRow("Tab moves on") << QString() << int(Qt::Key_Tab) << 0 << QString() << 1;
    QTest::newRow("Tab with wantTabs is typed")
        << u"wantTabs=\"1\""_s << int(Qt::Key_Tab) << 0 << u"\t"_s << 0;
    QTest::newRow("Return moves on") << u"wantReturns=\"0\""_s << int(Qt::Key_Return) << 0 << QString() << 1;
    QTest::newRow("Shift+Return breaks the line")
        << u"wantReturns=\"0\""_s << int(Qt::Key_Return) << int(Qt::ShiftModifier) << u"\n"_s << 0;
    QTest::newRow("Return with wantReturns breaks the line")
        << QString() << int(Qt::Key_Return) << 0 << u"\n"_s << 0;
}

void TestFormEventFilter::tabAndReturnInATextField()
{
    QFETCH(QString, attributes);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, target);
    FieldSpec textField;
    textField.kind = u"TextEdit"_s;
    textField.widgetAttributes = attributes;
    DialogFormFixture fixture({textField, FieldSpec()}, FglForm::InputState);
    auto *edit = qobject_cast<TextEdit *>(fixture.fields.at(0));
    QVERIFY(edit);
    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit->toPlainText(), text);
    QCOMPARE(fixture.currentIndex(), target);
}

void TestFormEventFilter::insertSwitchesTheOverwriteMode_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("Insert") << 0 << true;
    QTest::newRow("Shift+Insert") << int(Qt::ShiftModifier) << false;
    QTest::newRow("Control+Insert") << int(Qt::ControlModifier) << false;
}

void TestFormEventFilter::insertSwitchesTheOverwriteMode()
{
    QFETCH(int, modifiers);
    QFETCH(bool, overwrite);
    DialogFormFixture fixture(DialogFormFixture::plainFields(1), FglForm::InputState);
    QTest::keyClick(fixture.fields.at(0), Qt::Key_Insert, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(fixture.form.formStatusBar()->isOverwriteMode(), overwrite);
}

void TestFormEventFilter::overwriteModeReplacesTheNextCharacter()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(1), FglForm::InputState);
    auto *field = qobject_cast<QLineEdit *>(fixture.fields.at(0));
    field->setText(u"abcd"_s);
    field->setCursorPosition(1);
    QTest::keyClick(field, Qt::Key_Insert);
    QTest::keyClicks(field, u"XY"_s);
    QCOMPARE(field->text(), u"aXYd"_s);
}

void TestFormEventFilter::fullAutoNextFieldMovesOnAfterALetterOrDigit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("target");
    QTest::newRow("third letter") << u"abc"_s << 1;
    QTest::newRow("third digit") << u"123"_s << 1;
    QTest::newRow("third key a comma") << u"ab,"_s << 0;
    QTest::newRow("two letters") << u"ab"_s << 0;
}

void TestFormEventFilter::fullAutoNextFieldMovesOnAfterALetterOrDigit()
{
    QFETCH(QString, typed);
    QFETCH(int, target);
    FieldSpec shortField;
    shortField.sqlType = u"CHAR(3)"_s;
    shortField.widgetAttributes = u"autoNext=\"1\""_s;
    DialogFormFixture fixture({shortField, FieldSpec()}, FglForm::InputState);
    fixture.registerFieldBlocks();
    QTest::keyClicks(fixture.fields.at(0), typed);
    QCoreApplication::processEvents(); // the move is queued after the key
    QCOMPARE(fixture.currentIndex(), target);
    QCOMPARE(fixture.takeQueuedIds(), target == 1 ? QStringList{u"A0,B1"_s} : QStringList());
}

void TestFormEventFilter::clickOnAnotherFieldMovesTheCursorThere()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(4), FglForm::InputState);
    fixture.registerFieldBlocks();
    QTest::mouseClick(fixture.fields.at(2), Qt::LeftButton);
    QCOMPARE(fixture.currentIndex(), 2);
    QCOMPARE(fixture.takeQueuedIds(), QStringList{u"A0,B1,A1,B2"_s});

    // A click on the current field moves nothing.
    QTest::mouseClick(fixture.fields.at(2), Qt::LeftButton);
    QCOMPARE(fixture.takeQueuedIds(), QStringList());
}

void TestFormEventFilter::clickOnACheckBoxMovesFirstAndTogglesWhenReplayed()
{
    FieldSpec check;
    check.kind = u"CheckBox"_s;
    DialogFormFixture fixture({FieldSpec(), check}, FglForm::InputState);
    fixture.registerFieldBlocks();
    auto *box = qobject_cast<CheckBox *>(fixture.fields.at(1));
    QVERIFY(box);
    const Qt::CheckState before = box->checkState();
    // On the indicator, where a click toggles.
    const QPoint indicator(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2, box->height() / 2);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator);
    QCOMPARE(fixture.currentIndex(), 1);
    QCOMPARE(box->checkState(), before);
    QCOMPARE(fixture.takeQueuedIds(), QStringList{u"A0,B1"_s});

    // The program answered: the click is replayed on the field that now has the cursor.
    fixture.form.replayPendingClick();
    QVERIFY(box->checkState() != before);
}

void TestFormEventFilter::rightClickMenuOfAField_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("entries"); // the first entries; empty: no menu
    QTest::newRow("INPUT") << int(FglForm::InputState) << true << QStringList{u"Copy"_s, u"Paste"_s};
    QTest::newRow("MENU, disabled field")
        << int(FglForm::MenuState) << false << QStringList{u"&Copy"_s, QString()};
    QTest::newRow("MENU, enabled field") << int(FglForm::MenuState) << true << QStringList();
}

void TestFormEventFilter::rightClickMenuOfAField()
{
    QFETCH(int, state);
    QFETCH(bool, enabled);
    QFETCH(QStringList, entries);
    DialogFormFixture fixture(DialogFormFixture::plainFields(1), state);
    QWidget *field = fixture.fields.at(0);
    field->setEnabled(enabled);
    QStringList shown;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&shown] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions().mid(0, 2))
                shown.append(action->isSeparator() ? QString() : action->text());
            menu->close();
        }
    });
    closer.start(10);
    // Sent to the filter as the form's widgets deliver it (a disabled widget gets no mouse events itself).
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), field->mapToGlobal(QPointF(2, 2)),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    const bool consumed = fixture.form.eventFilter(field, &release);
    QCOMPARE(consumed, !entries.isEmpty());
    QCOMPARE(shown, entries);
}

QTEST_MAIN(TestFormEventFilter)
#include "tst_formeventfilter.moc"
