/*
 * Drives the value checks of a form's fields and its lookup of fields by name or id. Each test
 * builds a DialogFormFixture with a list of fields and a dialog state, puts text into a field and
 * ends the editing, then looks at the field's text, the status bar, the current field and the
 * ACCEPT ids queued. The lookup tests replace the form's recordViews, and one also its
 * fieldWidgets, because the ids in recordViews are positions in the field list. Expected warnings
 * are announced before the call that logs them.
 */
#include "dialogformfixture.h"
#include "forms/statusbar/statusbar.h"
#include "widgets/fields/dateedit.h"
#include "widgets/fields/lineedit.h"
#include "widgets/table/lineeditdelegate.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString conversionError = u"ERROR in Character conversion"_s;

// The user leaves the field with this text in it.
void finishEditing(QWidget *field, const QString &text)
{
    auto *edit = qobject_cast<LineEdit *>(field);
    // A failed QVERIFY leaves only this helper; the calling test goes on with its next line, the
    // failure already recorded.
    QVERIFY(edit);
    edit->setText(text);
    // The signal is sent by hand, so the check runs without keyboard focus or an active window.
    Q_EMIT edit->editingFinished();
}

QString statusText(FglForm &form)
{
    return form.formStatusBar()->messageLabel()->text();
}

int queuedAccepts(DialogFormFixture &fixture)
{
    // Taking the ids empties the queue, so each call counts only what was queued since the last
    // one. That is why two successful accepts in a row are each compared with 1, not with 1 and
    // then 2.
    return int(fixture.takeQueuedIds().count(u"ACCEPT"_s));
}

} // namespace

class TestValueChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void invalidIntegerCriterionHoldsAcceptBackUntilAValidOne();
    void tabFromAnInvalidCriterionKeepsTheCursorThere();
    void statementEndReleasesTheAcceptBlock();
    void invalidValuesOutsideConstructAreRemoved_data();
    void invalidValuesOutsideConstructAreRemoved();
    void lineFeedsAreRemovedInInput();
    void namesFindTheirFields_data();
    void namesFindTheirFields();
    void wholeRecordsListTheirFieldsInLinkOrder();
    void fieldIdsOutsideTheListAreRefused();
};

// In CONSTRUCT a bad INTEGER criterion stays in its field for correction, and the form refuses to
// accept until the field holds a valid one.
void TestValueChecks::invalidIntegerCriterionHoldsAcceptBackUntilAValidOne()
{
    FieldSpec number;
    number.sqlType = u"INTEGER"_s;
    DialogFormFixture fixture({number, FieldSpec()}, FglForm::ConstructState);
    // The cursor starts on the second field, so finding it at index 0 afterwards proves that the
    // check moved it back.
    fixture.form.jumpToField(fixture.fields.at(1), false);

    finishEditing(fixture.fields.at(0), u"abc"_s);
    QCOMPARE(qobject_cast<LineEdit *>(fixture.fields.at(0))->text(), u"abc"_s);
    QVERIFY2(statusText(fixture.form).contains(conversionError), qPrintable(statusText(fixture.form)));
    QCOMPARE(fixture.currentIndex(), 0);
    fixture.form.accept();
    // The second try shows that the block is not used up by the first refused accept.
    fixture.form.accept();
    QCOMPARE(queuedAccepts(fixture), 0);

    finishEditing(fixture.fields.at(0), u"5"_s);
    fixture.form.accept();
    QCOMPARE(queuedAccepts(fixture), 1);

    // Query operators are valid criteria too.
    finishEditing(fixture.fields.at(0), u">40"_s);
    fixture.form.accept();
    QCOMPARE(queuedAccepts(fixture), 1);
}

// The same rule as above, but through real key events, so the order of focus change and check is
// tested as well.
void TestValueChecks::tabFromAnInvalidCriterionKeepsTheCursorThere()
{
    FieldSpec number;
    number.sqlType = u"INTEGER"_s;
    DialogFormFixture fixture({number, FieldSpec()}, FglForm::ConstructState);
    // Key handling and focus need an active window; without the wait, setFocus might not take
    // effect in time.
    QApplication::setActiveWindow(&fixture.form);
    QVERIFY(QTest::qWaitForWindowActive(&fixture.form));
    QWidget *field = fixture.fields.at(0);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus()); // leaving the field then runs its check
    QTest::keyClicks(field, u"abc"_s);
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(fixture.currentIndex(), 0);
    // The current index is right at once, but the widget focus may follow only through the event
    // loop, hence the retrying compare.
    QTRY_COMPARE(QApplication::focusWidget(), field);

    // One Backspace for each letter of "abc"; the rejected text is still there and has to be
    // deleted before "5" alone can be the value.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, u"5"_s);
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(fixture.currentIndex(), 1);
    fixture.form.accept();
    QCOMPARE(queuedAccepts(fixture), 1);
}

void TestValueChecks::statementEndReleasesTheAcceptBlock()
{
    FieldSpec number;
    number.sqlType = u"SMALLINT"_s;
    DialogFormFixture fixture({number}, FglForm::ConstructState);
    finishEditing(fixture.fields.at(0), u"x1"_s);
    fixture.form.accept();
    QCOMPARE(queuedAccepts(fixture), 0);

    // The statement ends and a new one of the same kind begins. No valid value is entered in
    // between, so the accept that now gets through shows that the block belonged to the old
    // statement.
    fixture.form.retireState(FglForm::ConstructState);
    fixture.form.pushInteractionState(FglForm::ConstructState);
    fixture.form.accept();
    QCOMPARE(queuedAccepts(fixture), 1);
}

// Each row gives a field kind, its SQL type, the dialog state and the typed text, then whether the
// text stays and whether the status bar shows the conversion error. The two results are
// independent: a bad date is removed without a status error.
void TestValueChecks::invalidValuesOutsideConstructAreRemoved_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("statusError");
    QTest::newRow("INTEGER in INPUT")
        << u"Edit"_s << u"INTEGER"_s << int(FglForm::InputState) << u"abc"_s << false << true;
    QTest::newRow("valid INTEGER in INPUT")
        << u"Edit"_s << u"INTEGER"_s << int(FglForm::InputState) << u"42"_s << true << false;
    QTest::newRow("date in INPUT: toast, no status error")
        << u"DateEdit"_s << u"DATE"_s << int(FglForm::InputState) << u"99.99.9999"_s << false << false;
    // Three rows run in ConstructState. There a bad DECIMAL or DATE criterion is removed, unlike
    // the INTEGER one of the first test, which stays in its field.
    QTest::newRow("DECIMAL criterion with letters")
        << u"Edit"_s << u"DECIMAL(10,2)"_s << int(FglForm::ConstructState) << u">1x"_s << false << true;
    // The colon makes a range from 1.5 to 7, which must pass although the whole text is not a
    // number.
    QTest::newRow("DECIMAL range") << u"Edit"_s << u"DECIMAL(10,2)"_s << int(FglForm::ConstructState)
                                   << u"1.5:7"_s << true << false;
    QTest::newRow("date criterion that is no date")
        << u"DateEdit"_s << u"DATE"_s << int(FglForm::ConstructState) << u">tomorrow"_s << false << false;
    QTest::newRow("no dialog: nothing checked")
        << u"Edit"_s << u"INTEGER"_s << int(FglForm::NoState) << u"abc"_s << true << false;
}

void TestValueChecks::invalidValuesOutsideConstructAreRemoved()
{
    QFETCH(QString, kind);
    QFETCH(QString, sqlType);
    QFETCH(int, state);
    QFETCH(QString, typed);
    QFETCH(bool, kept);
    QFETCH(bool, statusError);
    FieldSpec spec;
    spec.kind = kind;
    spec.sqlType = sqlType;
    DialogFormFixture fixture({spec}, state);
    finishEditing(fixture.fields.at(0), typed);
    // A rejected value leaves an empty field, so the expected text is either what was typed or
    // nothing.
    QCOMPARE(qobject_cast<LineEdit *>(fixture.fields.at(0))->text(), kept ? typed : QString());
    QCOMPARE(statusText(fixture.form).contains(conversionError), statusError);
}

void TestValueChecks::lineFeedsAreRemovedInInput()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(1), FglForm::InputState);
    auto *edit = qobject_cast<LineEdit *>(fixture.fields.at(0));
    edit->setText(u"ab"_s);
    // The line feed comes in through insert after the first text, giving "ab", a line feed and
    // "cd". The test asks only that no line feed is left, not what stands in its place.
    edit->insert(u"\ncd"_s);
    Q_EMIT edit->editingFinished();
    QVERIFY2(!edit->text().contains(u'\n'), qPrintable(edit->text()));
}

void TestValueChecks::namesFindTheirFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("field");   // position in the form's field list, -1 none
    QTest::addColumn<int>("fieldId"); // checked for record.column and unknown names
    QTest::newRow("column") << u"price"_s << 0 << 0;
    QTest::newRow("record.column") << u"s_rec.price"_s << 3 << 3;
    QTest::newRow("subscript removed") << u"s_rec[2].price"_s << 3 << 3;
    // "qty" is linked to position 2 in s_rec and to position 1 in h_rec; the lookup must prefer 1,
    // the plain field, to the cell delegate.
    QTest::newRow("plain field wins over an array column") << u"qty"_s << 1 << 2;
    QTest::newRow("array column alone") << u"code"_s << 2 << 2;
    QTest::newRow("unknown column") << u"nosuch"_s << -1 << -1;
    QTest::newRow("unknown record") << u"x_rec.price"_s << -1 << -1;
    // Without the closing bracket no subscript is cut out, so the record part stays "s_rec[2" and
    // matches no record.
    QTest::newRow("broken subscript keeps the name") << u"s_rec[2.price"_s << -1 << -1;
}

void TestValueChecks::namesFindTheirFields()
{
    QFETCH(QString, name);
    QFETCH(int, field);
    QFETCH(int, fieldId);
    DialogFormFixture fixture(DialogFormFixture::plainFields(2), FglForm::InputState);
    // Field list: f0, f1, two cell delegates of a screen array.
    auto *qtyColumn = new LineEditDelegate(&fixture.form);
    auto *priceColumn = new LineEditDelegate(&fixture.form);
    // The positions in this list are the ids used in recordViews: 0 and 1 are plain fields, 2 is
    // qtyColumn and 3 is priceColumn.
    fixture.form.fieldWidgets = {fixture.fields.at(0), fixture.fields.at(1), qtyColumn, priceColumn};
    fixture.form.recordViews.clear();
    fixture.form.recordViews.insert(u"formonly"_s, {{u"price"_s, 0}});
    fixture.form.recordViews.insert(u"s_rec"_s, {{u"qty"_s, 2}, {u"code"_s, 2}, {u"price"_s, 3}});
    fixture.form.recordViews.insert(u"h_rec"_s, {{u"qty"_s, 1}});

    const QList<QObject *> entries = fixture.form.formFieldWidgets();
    QCOMPARE(fixture.form.findFieldByName(name), field < 0 ? nullptr : entries.at(field));
    // A column name alone may be linked in several records; its id is the first link found.
    if (name.contains(u'.') || fieldId < 0)
        QCOMPARE(fixture.form.findFieldIdByName(name), fieldId);
}

void TestValueChecks::wholeRecordsListTheirFieldsInLinkOrder()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(3), FglForm::InputState);
    fixture.form.recordViews.clear();
    // The links are out of field order on purpose: the result must be field 2, then field 0. Id 7
    // lies outside the three fields and is left out without a null entry.
    fixture.form.recordViews.insert(u"s_rec"_s, {{u"c"_s, 2}, {u"a"_s, 0}, {u"gone"_s, 7}});
    QCOMPARE(fixture.form.findFieldsByName(u"s_rec.*"_s),
             (QList<QObject *>{fixture.fields.at(2), fixture.fields.at(0)}));
    QCOMPARE(fixture.form.findFieldsByName(u"s_rec[1].*"_s).size(), 2);
    QVERIFY(fixture.form.findFieldsByName(u"x_rec.*"_s).isEmpty());
    // With plain fields only, the cell reference still has its three parts: "0" between two empty
    // strings.
    QCOMPARE(fixture.form.currentCellReference(), (QStringList{QString(), u"0"_s, QString()}));
}

void TestValueChecks::fieldIdsOutsideTheListAreRefused()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(2), FglForm::InputState);
    QCOMPARE(fixture.form.findFieldById(1), fixture.fields.at(1));
    QCOMPARE(fixture.form.findFieldById(-1), nullptr); // silently
    // The message must be announced before the call, and the test fails if it never comes. Id 2 is
    // one past the end of two fields and warns, whereas -1 above does not.
    QTest::ignoreMessage(QtWarningMsg, "Invalid FieldId");
    QCOMPARE(fixture.form.findFieldById(2), nullptr);

    fixture.form.recordViews.clear();
    // The name is known but its link points to position 5 of two fields, so the lookup by name
    // gives null with a warning of its own.
    fixture.form.recordViews.insert(u"s_rec"_s, {{u"bad"_s, 5}});
    QTest::ignoreMessage(QtWarningMsg, "Invalid fieldIdRef");
    QCOMPARE(fixture.form.findFieldByName(u"s_rec.bad"_s), nullptr);
}

QTEST_MAIN(TestValueChecks)
#include "tst_valuechecks.moc"
