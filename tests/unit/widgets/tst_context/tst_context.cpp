/*
 * Checks the state a dialog statement keeps, the stack of nested statement levels around it, and
 * the step that turns event names and ids into registered events. The Context tests set a
 * statement type and options first, then add fields or a screen record and read back what that did
 * to the widgets; the order matters because adding acts on the type and options already set. The
 * DialogContexts tests work through a fake form that holds the event queue, the current field and
 * the current context, so parking and restoring can be followed on both sides. The EventRegistrar
 * tests look at the returned event, the warning and the incident files.
 */
#include "dialogfakes.h"

#include "core/incident/incidentreporter.h"
#include "core/values/sqltypes.h"
#include "widgets/context/context.h"
#include "widgets/context/dialogcontexts.h"
#include "widgets/context/eventregistrar.h"
#include "widgets/fields/edit.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/touchedflag.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// The defaults give a BeforeField event without attribute, which is enough for the queue tests
// here, since they compare ids alone.
Fgl::Event makeEvent(const QString &id, Fgl::EventType type = Fgl::BeforeField, const QString &attribute = {})
{
    Fgl::Event e;
    e.type = type;
    e.id = id;
    e.attribute = attribute;
    return e;
}

// Keeps the order of the events, so one comparison of string lists checks both which events are
// queued and in what sequence.
QStringList ids(const QList<Fgl::Event> &events)
{
    QStringList result;
    for (const Fgl::Event &e : events)
        result.append(e.id);
    return result;
}

// The pending incidents of a kind whose text holds the needle.
int incidentFiles(const QString &kind, const QString &needle)
{
    const QDir folder(NYX::pendingIncidentDir());
    int count = 0;
    // The name filter asks for the kind, an underscore and the ending .log, so incidents of
    // another kind are not opened at all.
    for (const QString &name : folder.entryList({kind + QStringLiteral("_*.log")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        // A file that cannot be opened counts as no match instead of failing the test, because the
        // open and the search are joined in one condition.
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(needle))
            ++count;
    }
    return count;
}

} // namespace

// Qt Test runs the private slots as test functions in the order they are declared. A slot ending
// in _data is not a test of its own; it fills the table for the slot of the same name, which then
// runs once per row.
class TestContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test function and before each data row, so a value inherited
    // from the shell or set by an earlier row cannot reach the next one.
    void init() { qunsetenv("NYX_INCIDENT_URLS"); }

    void optionNeverSetReadsZeroAndIsPushed();
    void fieldIsAddedOnceAndDropsOutWhenDestroyed();
    void addFieldEnablesAndPutsDefault_data();
    void addFieldEnablesAndPutsDefault();
    void constructMakesLineEditFreeText();
    void endOfConstructGivesFieldsTheirRulesBack_data();
    void endOfConstructGivesFieldsTheirRulesBack();
    void delegateEnablesItsTable();
    void inputScreenRecordStartsOnFirstInputColumn_data();
    void inputScreenRecordStartsOnFirstInputColumn();
    void displayScreenRecordSelectsFirstRow();
    void optionsArePushedToEveryTable_data();
    void optionsArePushedToEveryTable();
    void rowChangeTakesOverCursorLines_data();
    void rowChangeTakesOverCursorLines();
    void refreshTakesPendingRowOnlyInArrays();
    void screenRecordValuesFollowFieldOrder();
    void pushButtonsBecomeLastFocus();

    void getContextCreatesMissingLevels();
    void innerStatementParksAndRestoresEvents();
    void freeingTheLastContextLeavesNone();

    void eventNamesGiveTypeCodes_data();
    void eventNamesGiveTypeCodes();
    void eventIds_data();
    void eventIds();
    void refusedIdIsLoggedAndReportedOnce();
};

void TestContext::optionNeverSetReadsZeroAndIsPushed()
{
    QWidget form;
    Context context;
    QCOMPARE(context.type(), int(Context::None));
    auto *table = new FakeArray(&form);
    context.addScreenRecord(table, false);
    // Overwrites whatever adding the table has pushed. The 0 checked further down can then come
    // only from checkOptions.
    table->arrCount = -1;

    QCOMPARE(context.getOption(QStringLiteral("ARRCOUNT")), 0);
    QCOMPARE(context.getOption(QStringLiteral("SOMETHING")), 0);
    context.checkOptions();
    QCOMPARE(table->arrCount, 0);
    // MAXARRSIZE was neither set nor read in this test, so the table still holds its -1. Pushing a
    // 0 here as well would hand the table a maximum that no one asked for.
    QCOMPARE(table->maxArrSize, -1);
    // Unknown names are kept as they are.
    context.setOption(QStringLiteral("Custom"), 17);
    QCOMPARE(context.getOption(QStringLiteral("Custom")), 17);
    // Option names are case-sensitive: Custom holds 17 while CUSTOM counts as never set and reads
    // 0.
    QCOMPARE(context.getOption(QStringLiteral("CUSTOM")), 0);
}

void TestContext::fieldIsAddedOnceAndDropsOutWhenDestroyed()
{
    // The context is declared first and so destroyed last. The fields go away while it still
    // exists, which is the situation the test is about.
    Context context;
    auto custno = std::make_unique<Edit>();
    Edit custname;
    context.addField(custno.get());
    context.addField(&custname);
    // Adding custno again must neither append a second entry nor move the first one behind
    // custname. The field order decides the order of the values in a reply.
    context.addField(custno.get());
    QCOMPARE(context.fieldList(), (QList<QObject *>{custno.get(), &custname}));

    // Destroying the widget is the only step here; nobody tells the context. A list that kept the
    // pointer would hand a dangling object to the next caller.
    custno.reset();
    QCOMPARE(context.fieldList(), (QList<QObject *>{&custname}));
}

void TestContext::addFieldEnablesAndPutsDefault_data()
{
    QTest::addColumn<bool>("noEntry");
    QTest::addColumn<int>("withoutDefaults");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");

    // The columns are independent: noEntry decides about enabling, WITHOUT_DEFAULTS about the
    // text. A noEntry field still receives DEF although it stays disabled.
    QTest::newRow("input field") << false << 0 << true << "DEF";
    QTest::newRow("noEntry stays disabled") << true << 0 << false << "DEF";
    QTest::newRow("WITHOUT_DEFAULTS keeps the value") << false << 1 << true << "kept";
}

void TestContext::addFieldEnablesAndPutsDefault()
{
    QFETCH(bool, noEntry);
    QFETCH(int, withoutDefaults);
    Context context;
    context.setType(Context::Input);
    // Has to come before addField, because the default is put into the field while it is being
    // added.
    context.setOption(QStringLiteral("WITHOUT_DEFAULTS"), withoutDefaults);
    Edit field;
    // An Edit starts out disabled. Without this check, the enabled result below would not prove
    // that addField did it.
    QVERIFY(!field.isEnabled());
    field.setProperty("noEntry", noEntry);
    field.defaultValue = QStringLiteral("DEF");
    // Gives the field a text that differs from the default, so that overwriting (DEF) and keeping
    // (kept) can be told apart.
    field.setText(QStringLiteral("kept"));

    context.addField(&field);
    QTEST(field.isEnabled(), "enabled");
    QTEST(field.text(), "text");
}

void TestContext::constructMakesLineEditFreeText()
{
    Context context;
    context.setType(Context::Construct);
    LineEdit field;
    field.setSqlType(QStringLiteral("INTEGER"));
    // A mask of three digits on an INTEGER field is about the strictest input rule available; both
    // the mask and the type have to give way to search criteria.
    field.setInputMask(QStringLiteral("999"));
    context.addField(&field);

    QCOMPARE(field.inputMask(), QString());
    QCOMPARE(field.sqlType, QStringLiteral("CHAR"));
    // 32767 is the length a QLineEdit has when no limit was set.
    QCOMPARE(field.maxLength(), 32767);
    // 8 characters of operators and digits plus 60 letters make 68, so the text would break a
    // digit mask, an integer check and a short column length alike.
    const QString criteria = QStringLiteral(">100|<5 ") + QString(60, QLatin1Char('x'));
    field.clear();
    // QLineEdit::insert validates its result, whereas setText skips the validator. Using setText
    // here would let a forgotten INTEGER validator pass unnoticed.
    field.insert(criteria);
    QCOMPARE(field.text(), criteria);

    // Outside CONSTRUCT the field keeps its type.
    Context input;
    input.setType(Context::Input);
    LineEdit number;
    number.setSqlType(QStringLiteral("INTEGER"));
    input.addField(&number);
    QCOMPARE(number.sqlType, QStringLiteral("INTEGER"));
}

void TestContext::endOfConstructGivesFieldsTheirRulesBack_data()
{
    // A CONSTRUCT ends in one of two ways, and both must undo its changes: the context is
    // destroyed, or it lives on and receives another statement type.
    QTest::addColumn<bool>("freed");
    QTest::newRow("FREE deletes the context") << true;
    QTest::newRow("the next statement takes the context over") << false;
}

void TestContext::endOfConstructGivesFieldsTheirRulesBack()
{
    QFETCH(bool, freed);
    // The three fields cover different rules: number has a mask and a digit check, name a length
    // of 30, amount a right alignment. They are declared before the context and so outlive it, as
    // the checks after its destruction need.
    LineEdit number;
    number.setSqlType(QStringLiteral("INTEGER"));
    number.setInputMask(QStringLiteral("9999"));
    LineEdit name;
    name.setSqlType(QStringLiteral("CHAR(30)"));
    LineEdit amount;
    amount.setSqlType(QStringLiteral("DECIMAL(10,2)"));
    // Remembered instead of written as a number, since the length an INTEGER field gets is up to
    // LineEdit. The later check only asks for the same value.
    const int numberLength = number.maxLength();
    QCOMPARE(name.maxLength(), 30);
    QCOMPARE(amount.alignment(), Qt::Alignment(Qt::AlignRight));

    auto context = std::make_unique<Context>();
    context->setType(Context::Construct);
    for (LineEdit *field : {&number, &name, &amount})
        context->addField(field);
    // 40 characters go into a column of 30 while the limit is lifted. The field therefore holds an
    // overlong text at the moment its own length comes back.
    name.setText(QString(40, QLatin1Char('n')));
    // Masks out the right-align bit alone, so other alignment flags do not matter; during
    // CONSTRUCT the bit has to be gone.
    QCOMPARE(amount.alignment() & Qt::AlignRight, Qt::Alignment());
    if (freed)
        context.reset();
    else
        context->setType(Context::Input);

    QCOMPARE(number.sqlType, QStringLiteral("INTEGER"));
    QCOMPARE(number.inputMask(), QStringLiteral("9999"));
    QCOMPARE(number.maxLength(), numberLength);
    QCOMPARE(name.sqlType, QStringLiteral("CHAR(30)"));
    QCOMPARE(name.maxLength(), 30);
    // Checked next to maxLength because the field carries two limits, the one of QLineEdit and its
    // own character limit; restoring just one of them would go unnoticed otherwise.
    QCOMPARE(name.charLengthLimit(), 30);
    QCOMPARE(amount.sqlType, QStringLiteral("DECIMAL(10,2)"));
    QCOMPARE(amount.alignment(), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(amount.sqlTypeCode(), NYX::sqlTypeCode(QStringLiteral("DECIMAL(10,2)")));
    // Giving the rules back is nothing the user did.
    QCOMPARE(amount.property(TouchedFlag::property).toBool(), false);
    // An INTEGER field refuses a letter again.
    number.setInputMask(QString());
    number.setFocus();
    number.clear();
    // Real key events pass through the validator one at a time: the 4 is accepted, the a is
    // dropped.
    QTest::keyClicks(&number, QStringLiteral("4a"));
    QCOMPARE(number.text(), QStringLiteral("4"));

    // A second CONSTRUCT knows the columns' own types again.
    Context second;
    second.setType(Context::Construct);
    second.addField(&number);
    QCOMPARE(number.sqlType, QStringLiteral("CHAR"));
    // Had the first CONSTRUCT left CHAR behind, this one would remember CHAR as the previous type
    // and the column's INTEGER would be lost for good.
    QCOMPARE(number.previousSqlType(), QStringLiteral("INTEGER"));
}

void TestContext::delegateEnablesItsTable()
{
    QWidget form;
    auto *table = new FakeArray(&form);
    // The delegate stands for one column of the table. Adding it enables the table it belongs to,
    // while the field list keeps the delegate itself.
    auto *delegate = new FakeColumnDelegate(QStringLiteral("pos_nr"), nullptr, table);
    Context context;
    context.addField(delegate);
    QVERIFY(table->isEnabled());
    QCOMPARE(context.fieldList(), (QList<QObject *>{delegate}));
}

void TestContext::inputScreenRecordStartsOnFirstInputColumn_data()
{
    // readOnly holds column indexes counted from 0, column the number passed on, counted from 1.
    // With index 0 read-only, the first input column is index 1 and the expected number is 2; if
    // none is left, it falls back to 1.
    QTest::addColumn<QList<int>>("readOnly");
    QTest::addColumn<int>("column");

    QTest::newRow("first column") << QList<int>{} << 1;
    QTest::newRow("past a read-only column") << QList<int>{0} << 2;
    QTest::newRow("all read-only or hidden") << QList<int>{0, 1, 2} << 1;
}

void TestContext::inputScreenRecordStartsOnFirstInputColumn()
{
    QFETCH(QList<int>, readOnly);
    QFETCH(int, column);
    QWidget form;
    SortedArray array(4, 3, &form);
    array.view->readOnlyColumns = QSet<int>(readOnly.begin(), readOnly.end());
    Context context;
    context.setType(Context::InputArray);
    // Stale lines from a previous statement, both 3. They differ from the expected 1 and 4, so a
    // context that kept them would be caught.
    context.setOption(QStringLiteral("ARRLINE"), 3);
    context.setOption(QStringLiteral("SCRLINE"), 3);

    context.addScreenRecord(array.view, true);
    QVERIFY(array.view->inputArray);
    QVERIFY(array.view->inputEnabled);
    QVERIFY(array.view->isEnabled());
    QVERIFY(!array.view->horizontalHeader()->sectionsMovable());
    // Compares the whole list of calls, so the cursor must be placed exactly once, on row 1 and
    // the expected column.
    QCOMPARE(array.view->currentFieldCalls, (QList<QPair<int, int>>{{1, column}}));
    // The lines start again from the cell the cursor was put on (view row 0 shows model row 3).
    QCOMPARE(context.getOption(QStringLiteral("SCRLINE")), 1);
    QCOMPARE(context.getOption(QStringLiteral("ARRLINE")), 4);
}

void TestContext::displayScreenRecordSelectsFirstRow()
{
    QWidget form;
    SortedArray array(4, 2, &form);
    Context context;
    context.setType(Context::DisplayArray);
    context.addScreenRecord(array.view, false);

    QVERIFY(!array.view->inputArray);
    QVERIFY(!array.view->inputEnabled);
    QVERIFY(array.view->isEnabled());
    QVERIFY(array.view->horizontalHeader()->sectionsMovable());
    // DISPLAY ARRAY has no input column to go to. It selects the first row instead of asking for a
    // current field, and the user may still move the columns.
    QVERIFY(array.view->currentFieldCalls.isEmpty());
    QVERIFY(array.view->selectionModel()->isRowSelected(0, QModelIndex()));

    // A second table joins without moving any cursor.
    SortedArray second(4, 2, &form);
    context.addScreenRecord(second.view, false);
    QVERIFY(!second.view->selectionModel()->isRowSelected(0, QModelIndex()));
}

void TestContext::optionsArePushedToEveryTable_data()
{
    // The columns state what each table must hold after the one option was set. A -1 means the
    // table was given nothing for that value, as for WRAP, which the context stores without
    // telling the tables.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("arrCount");
    QTest::addColumn<int>("maxArrSize");
    QTest::addColumn<bool>("noNewLines");
    QTest::addColumn<bool>("arrCountChanged");

    QTest::newRow("ARRCOUNT") << "ARRCOUNT" << 7 << 7 << -1 << false << true;
    QTest::newRow("MAXARRSIZE") << "MAXARRSIZE" << 50 << -1 << 50 << false << false;
    QTest::newRow("NONEWLINES") << "NONEWLINES" << 1 << -1 << -1 << true << false;
    QTest::newRow("other") << "WRAP" << 1 << -1 << -1 << false << false;
}

void TestContext::optionsArePushedToEveryTable()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QWidget form;
    auto *first = new FakeArray(&form);
    auto *second = new FakeArray(&form);
    Context context;
    context.setType(Context::InputArray);
    // Both tables are added before the option is set, so the values checked below come from
    // setOption and not from joining the context.
    context.addScreenRecord(first, true);
    context.addScreenRecord(second, true);

    context.setOption(name, value);
    for (FakeArray *table : {first, second}) {
        QTEST(table->arrCount, "arrCount");
        QTEST(table->maxArrSize, "maxArrSize");
        QTEST(table->noNewLines, "noNewLines");
    }
    QTEST(context.arrCountChanged(), "arrCountChanged");
    QCOMPARE(context.getOption(name), value);

    // Without a table ARRCOUNT is only stored.
    Context plain;
    // The change mark tells that tables have to be brought up to date; with no table added there
    // is nothing to mark.
    plain.setOption(QStringLiteral("ARRCOUNT"), 3);
    QVERIFY(!plain.arrCountChanged());
}

void TestContext::rowChangeTakesOverCursorLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("viewRow");
    QTest::addColumn<int>("scrLine");
    QTest::addColumn<int>("arrLine");
    QTest::addColumn<int>("arrCount");

    // View row r shows model row 9 - r.
    QTest::newRow("input array past the count") << int(Context::InputArray) << 6 << 7 << 4 << 7;
    QTest::newRow("input array inside the count") << int(Context::InputArray) << 2 << 3 << 8 << 5;
    QTest::newRow("display array keeps the count") << int(Context::DisplayArray) << 6 << 7 << 4 << 5;
    QTest::newRow("input keeps the lines") << int(Context::Input) << 6 << 0 << 0 << 5;
}

void TestContext::rowChangeTakesOverCursorLines()
{
    QFETCH(int, type);
    QFETCH(int, viewRow);
    QFETCH(int, arrCount);
    QWidget form;
    SortedArray array(10, 2, &form);
    SortedArray other(10, 2, &form);
    Context context;
    context.setType(type);
    context.addScreenRecord(array.view, false);
    context.addScreenRecord(other.view, false);
    context.setOption(QStringLiteral("ARRCOUNT"), 5);
    // Setting ARRCOUNT with a table present raises the mark. Clearing it here makes the last check
    // speak about the row change alone.
    context.setArrCountChanged(false);

    // The index belongs to the sorting proxy, as the view shows the proxy. An index of the source
    // model would be refused by the view.
    array.view->setCurrentIndex(array.proxy.index(viewRow, 0));
    QTEST(context.getOption(QStringLiteral("SCRLINE")), "scrLine");
    QTEST(context.getOption(QStringLiteral("ARRLINE")), "arrLine");
    QCOMPARE(context.getOption(QStringLiteral("ARRCOUNT")), arrCount);
    QCOMPARE(array.view->arrCount, arrCount);
    // The cursor moved in the first table, but the count belongs to the statement, so the second
    // table must be given the new value too.
    QCOMPARE(other.view->arrCount, arrCount);
    QCOMPARE(context.arrCountChanged(), arrCount != 5);
}

void TestContext::refreshTakesPendingRowOnlyInArrays()
{
    QWidget form;
    SortedArray array(10, 2, &form);
    Context context;
    context.setType(Context::Input);
    context.addScreenRecord(array.view, false);
    array.view->setCurrentIndex(array.proxy.index(3, 0));
    // Moves the line away from 4, the value that view row 3 stands for. Otherwise a refresh could
    // not be told from doing nothing.
    context.setOption(QStringLiteral("SCRLINE"), 1);
    array.view->pending = array.proxy.index(3, 0);

    context.refreshScreenRecordRow();
    // In INPUT the pending row is left where it is, not merely ignored, so it is still there once
    // the type changes below.
    QVERIFY(array.view->pending.isValid());
    QCOMPARE(context.getOption(QStringLiteral("SCRLINE")), 1);

    context.setType(Context::DisplayArray);
    context.refreshScreenRecordRow();
    QVERIFY(!array.view->pending.isValid());
    QCOMPARE(context.getOption(QStringLiteral("SCRLINE")), 4);
    QCOMPARE(context.getOption(QStringLiteral("ARRLINE")), 7);
}

void TestContext::screenRecordValuesFollowFieldOrder()
{
    QWidget form;
    SortedArray array(3, 3, &form);
    LineEdit amountTemplate;
    amountTemplate.setSqlType(QStringLiteral("CHAR(10)"));
    // Columns 0 and 2 get delegates and column 1 none. The values are collected through the
    // delegates, so the gap shows that a bare column is skipped without shifting the others.
    array.view->setItemDelegateForColumn(
        0, new FakeColumnDelegate(QStringLiteral("pos_nr"), nullptr, array.view));
    array.view->setItemDelegateForColumn(
        2, new FakeColumnDelegate(QStringLiteral("pos_text"), &amountTemplate, array.view));
    // The literal is cut in two because a hex escape takes in all hex digits that follow, and b is
    // one. The control character must be gone from the result while the tab stays.
    array.model.item(1, 2)->setData(QStringLiteral("a\x01"
                                                   "b\tc"),
                                    kRawValueRole);
    Edit note;
    note.setText(QStringLiteral("remark"));

    Context context;
    context.setType(Context::InputArray);
    context.addScreenRecord(array.view, true);
    context.addField(&note);
    // A column's delegate among the fields adds nothing of its own.
    context.addField(array.view->itemDelegateForColumn(0));
    // Adding the field put its default value over the first text, as no WITHOUT_DEFAULTS is set,
    // so the text is entered a second time.
    note.setText(QStringLiteral("remark"));

    // View row 1 shows model row 1 of three rows; column 1 has no delegate and is left out.
    QCOMPARE(context.getScreenRecordValues(1),
             (QStringList{QStringLiteral("r1c0"), QStringLiteral("ab\tc"), QStringLiteral("remark")}));
    // View row 0 shows model row 2. The table's values change with the row asked for, while the
    // note outside the table is the same for both.
    QCOMPARE(context.getScreenRecordValues(0),
             (QStringList{QStringLiteral("r2c0"), QStringLiteral("r2c2"), QStringLiteral("remark")}));
}

void TestContext::pushButtonsBecomeLastFocus()
{
    Context context;
    QPushButton button;
    Edit field;
    // Both widgets are connected to the same slot, so the slot itself has to tell a button from an
    // input field.
    connect(&button, &QPushButton::pressed, &context, &Context::focusChanged);
    connect(&field, &QLineEdit::editingFinished, &context, &Context::focusChanged);

    context.setLastFocus(&field);
    Q_EMIT button.pressed();
    QCOMPARE(context.lastFocus(), &button);
    Q_EMIT field.editingFinished();
    // The field reports too but does not replace the button. The last focus of a field is set
    // explicitly with setLastFocus.
    QCOMPARE(context.lastFocus(), &button);
}

void TestContext::getContextCreatesMissingLevels()
{
    FakeDialogForm form;
    DialogContexts contexts;
    // A negative level is answered with null and creates nothing, as the first context made
    // afterwards is level 0.
    QCOMPARE(contexts.getContext(-1, &form), nullptr);
    Context *outer = contexts.getContext(0, &form);
    QCOMPARE(contexts.getContext(0, &form), outer);
    // The first level has no outer statement whose focus could be taken away, and asking for it
    // again changes nothing.
    QCOMPARE(form.clearFocusCalls, 0);
    auto *field = new Edit(&form);
    outer->addField(field);
    QVERIFY(field->isEnabled());

    // Asks for level 2 while only level 0 exists. Level 1 is created on the way, so the count is
    // 3, and the focus is cleared once for each of the two new levels.
    Context *third = contexts.getContext(2, &form);
    QCOMPARE(contexts.count(), 3);
    QCOMPARE(contexts.currentContext(), third);
    QCOMPARE(contexts.at(2), third);
    QVERIFY(!field->isEnabled());
    QCOMPARE(form.clearFocusCalls, 2);
}

void TestContext::innerStatementParksAndRestoresEvents()
{
    FakeDialogForm form;
    DialogContexts contexts;
    SortedArray array(5, 2, &form);

    // DISPLAY ARRAY at level 0 with an event waiting in the queue.
    Context *display = contexts.getContext(0, &form);
    display->setType(Context::DisplayArray);
    form.setDialogContext(display);
    display->addScreenRecord(array.view, false);
    QPushButton button(&form);
    // The last focus of the outer statement is what the form has to return to when the inner one
    // ends; see the check on the current field widget below.
    display->setLastFocus(&button);
    form.queue = {makeEvent(QStringLiteral("31")), makeEvent(QStringLiteral("ACCEPT"))};

    // An ON KEY block starts an INPUT at level 1.
    Context *input = contexts.getContext(1, &form);
    input->setType(Context::Input);
    QCOMPARE(ids(display->savedEvents()), (QStringList{QStringLiteral("31"), QStringLiteral("ACCEPT")}));
    QVERIFY(form.queue.isEmpty());
    QVERIFY(!array.view->isEnabled());
    QVERIFY(array.view->inactive);
    form.setDialogContext(input);
    auto *field = new Edit(&form);
    input->addField(field);
    field->setText(QStringLiteral("typed"));
    QCOMPARE(field->property("touched").toBool(), true);
    form.queue = {makeEvent(QStringLiteral("40"))};

    // The INPUT ends: the outer events come back behind what is queued, the outer fields work again.
    QPointer<Context> ended = input;
    contexts.freeContext(1, &form);
    QVERIFY(!ended);
    QCOMPARE(contexts.count(), 1);
    QCOMPARE(form.dialogContext(), display);
    // The event 40 arrived during the INPUT and is handled first; 31 and ACCEPT had been waiting
    // since before and go behind it.
    QCOMPARE(ids(form.queue),
             (QStringList{QStringLiteral("40"), QStringLiteral("31"), QStringLiteral("ACCEPT")}));
    QVERIFY(display->savedEvents().isEmpty());
    QVERIFY(array.view->isEnabled());
    QVERIFY(!field->isEnabled());
    // The inner field survives its context as a child of the form. It must not carry its touched
    // mark into a later statement.
    QCOMPARE(field->property("touched").toBool(), false);
    QCOMPARE(form.currentFieldWidget(), &button);

    // Freeing a level that does not exist leaves the stack alone.
    contexts.freeContext(5, &form);
    QCOMPARE(contexts.count(), 1);
}

void TestContext::freeingTheLastContextLeavesNone()
{
    FakeDialogForm form;
    DialogContexts contexts;
    Context *only = contexts.getContext(0, &form);
    form.setDialogContext(only);
    auto *field = new Edit(&form);
    only->addField(field);
    // Gives the form a current field that belongs to the ending statement. With no outer context
    // to fall back on, the form has to end up without one.
    form.currentField = field;

    contexts.freeContext(0, &form);
    QCOMPARE(contexts.count(), 0);
    QCOMPARE(contexts.currentContext(), nullptr);
    QCOMPARE(form.dialogContext(), nullptr);
    QCOMPARE(form.currentFieldWidget(), nullptr);
    QVERIFY(!field->isEnabled());
}

void TestContext::eventNamesGiveTypeCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("keepsAttribute");

    // The codes are compared as plain numbers, which also pins the values of the enumeration.
    // BEFORE_MENU_EVENT and BEFORE_INPUT_EVENT share code 7. The attribute is kept for the two
    // field events, ON_ACTION_EVENT and ONKEY_EVENT. A type of -1 stands for a name that is
    // refused.
    QTest::newRow("BEFORE_FIELD_EVENT") << "BEFORE_FIELD_EVENT" << 0 << true;
    QTest::newRow("AFTER_FIELD_EVENT") << "AFTER_FIELD_EVENT" << 1 << true;
    QTest::newRow("BEFORE_ROW_EVENT") << "BEFORE_ROW_EVENT" << 2 << false;
    QTest::newRow("AFTER_ROW_EVENT") << "AFTER_ROW_EVENT" << 3 << false;
    QTest::newRow("MENUACTION_EVENT") << "MENUACTION_EVENT" << 4 << false;
    QTest::newRow("ON_ACTION_EVENT") << "ON_ACTION_EVENT" << 5 << true;
    QTest::newRow("ONKEY_EVENT") << "ONKEY_EVENT" << 6 << true;
    QTest::newRow("BEFORE_MENU_EVENT") << "BEFORE_MENU_EVENT" << 7 << false;
    QTest::newRow("BEFORE_INPUT_EVENT") << "BEFORE_INPUT_EVENT" << 7 << false;
    QTest::newRow("AFTER_INPUT_EVENT") << "AFTER_INPUT_EVENT" << 8 << false;
    QTest::newRow("BEFORE_CONSTRUCT_EVENT") << "BEFORE_CONSTRUCT_EVENT" << 9 << false;
    QTest::newRow("AFTER_CONSTRUCT_EVENT") << "AFTER_CONSTRUCT_EVENT" << 10 << false;
    QTest::newRow("BEFORE_DISPLAY_EVENT") << "BEFORE_DISPLAY_EVENT" << 11 << false;
    QTest::newRow("AFTER_DISPLAY_EVENT") << "AFTER_DISPLAY_EVENT" << 12 << false;
    QTest::newRow("BEFORE_INSERT_DELETE_EVENT") << "BEFORE_INSERT_DELETE_EVENT" << 15 << false;
    QTest::newRow("AFTER_INSERT_DELETE_EVENT") << "AFTER_INSERT_DELETE_EVENT" << 16 << false;
    QTest::newRow("BEFORE_INSERT_EVENT") << "BEFORE_INSERT_EVENT" << 17 << false;
    QTest::newRow("AFTER_INSERT_EVENT") << "AFTER_INSERT_EVENT" << 18 << false;
    QTest::newRow("BEFORE_DELETE_EVENT") << "BEFORE_DELETE_EVENT" << 19 << false;
    QTest::newRow("AFTER_DELETE_EVENT") << "AFTER_DELETE_EVENT" << 20 << false;
    QTest::newRow("lower case is unknown") << "onkey_event" << -1 << false;
    QTest::newRow("unknown") << "ON_IDLE_EVENT" << -1 << false;
}

void TestContext::eventNamesGiveTypeCodes()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(bool, keepsAttribute);
    EventRegistrar registrar;
    const std::optional<Fgl::Event> registered =
        registrar.eventFor(name, QStringLiteral("custno"), QStringLiteral("12"), QStringLiteral("kunde"));
    // A refused name has no event to look into, so the row ends here before the optional is used.
    if (type < 0) {
        QVERIFY(!registered);
        return;
    }
    QVERIFY(registered);
    QCOMPARE(int(registered->type), type);
    QCOMPARE(registered->id, QStringLiteral("12"));
    QCOMPARE(registered->attribute, keepsAttribute ? QStringLiteral("custno") : QString());
}

void TestContext::eventIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("invalidAt");

    // invalidAt counts from 0 and is -1 for a valid id. In abc_1 the underscore is at 3, and an
    // empty id is invalid at 0 because a character is missing there.
    QTest::newRow("digits") << "4711" << -1;
    QTest::newRow("letters and digits") << "ACCEPT2" << -1;
    QTest::newRow("non-Latin letters") << QString::fromUtf8("Ωμέγα7") << -1;
    // The letter takes two UTF-16 units. Looking at each unit alone would find a surrogate, not a
    // letter, and refuse the id at position 1.
    QTest::newRow("letter outside the BMP") << QString::fromUtf8("a\xF0\x9D\x90\x80z") << -1;
    QTest::newRow("underscore") << "abc_1" << 3;
    QTest::newRow("minus one") << "-1" << 0;
    QTest::newRow("blank") << "1 2" << 1;
    QTest::newRow("comma") << "5,6" << 1;
    QTest::newRow("empty") << "" << 0;
}

void TestContext::eventIds()
{
    QFETCH(QString, id);
    QFETCH(int, invalidAt);
    QCOMPARE(int(Fgl::firstInvalidEventIdPosition(id)), invalidAt);

    EventRegistrar registrar;
    // Announced for invalid ids alone. Qt Test fails a function whose announced message does not
    // come, so the warning itself is part of the check.
    if (invalidAt >= 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Event ONKEY_EVENT refused")));
    const auto registered = registrar.eventFor(QStringLiteral("ONKEY_EVENT"), QStringLiteral("3011"), id, {});
    QCOMPARE(registered.has_value(), invalidAt < 0);
}

void TestContext::refusedIdIsLoggedAndReportedOnce()
{
    const QString kind = QStringLiteral("eventid");
    // The searched text spans several lines of the incident, so form, event, attribute and id must
    // stand together in one file. The position counts from 0: in save_1 the underscore is at 4.
    const QString needle =
        QStringLiteral("Form: kunde\nEvent: ON_ACTION_EVENT\nAttribute: save\n"
                       "TRIGGERED id: 'save_1'\nFirst invalid character at position 4: '_'");
    // The folder may already hold matching incidents, so the test compares against this number
    // instead of expecting exactly one file.
    const int before = incidentFiles(kind, needle);
    EventRegistrar registrar;
    const QRegularExpression warning(
        QStringLiteral("^Event ON_ACTION_EVENT refused on form 'kunde': id 'save_1' .*position 4: '_'"));
    // Both attempts use the same registrar. The warning is announced anew in each turn, so it has
    // to appear twice, while the incident is written once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::ignoreMessage(QtWarningMsg, warning);
        QVERIFY(!registrar.eventFor(QStringLiteral("ON_ACTION_EVENT"), QStringLiteral("save"),
                                    QStringLiteral("save_1"), QStringLiteral("kunde")));
    }
    QCOMPARE(incidentFiles(kind, needle), before + 1);
}

// The class is known in this source alone, so it is handed out as a QObject, which is enough for
// QTest::qExec. Deleting it through that base works because the destructor of QObject is virtual.
std::unique_ptr<QObject> createContextTest()
{
    return std::make_unique<TestContext>();
}

#include "tst_context.moc"
