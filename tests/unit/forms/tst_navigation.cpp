/*
 * Moves the cursor through forms by key, by field name and by direct calls, and checks two things
 * together: where the cursor lands and which AFTER FIELD and BEFORE FIELD block ids get queued for
 * the program. The step calculation is tested alone first; the other tests build a form with a
 * dialog context, register blocks where they matter, drain the queue, make one move and read the
 * queue again. The draining matters because placing the cursor may queue ids of its own. Two local
 * fixtures cover what the shared one does not: a screen array and fields spread over folder pages.
 */
#include "dialogformfixture.h"
#include "forms/navigation/fieldwalk.h"

#include "forms/statusbar/statusbar.h"
#include "widgets/fields/combobox.h"
#include "widgets/table/tableview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// "A2 B1" for AFTER FIELD of field 2, then BEFORE FIELD of field 1.
QString stepsText(const QList<FieldWalk::Step> &steps)
{
    // Turns the steps into one line so that a failing comparison shows the whole walk. After 0,
    // before 9 becomes "A0 B9"; no steps at all give an empty text, which the rows with an invalid
    // position expect.
    QStringList parts;
    for (const FieldWalk::Step &step : steps)
        parts.append((step.kind == Fgl::BeforeField ? u"B"_s : u"A"_s) + QString::number(step.field));
    return parts.join(u' ');
}

// "A2,B3,A3,...": the blocks a forward walk from from to to passes.
QString forwardIds(int from, int to)
{
    // The first field only has its AFTER block and the last only its BEFORE block, while each
    // field between has both: from 0 to 2 gives "A0,B1,A1,B2". Meant for from less than to, since
    // equal arguments would still add a B.
    QStringList ids{u"A%1"_s.arg(from)};
    for (int field = from + 1; field < to; ++field)
        ids << u"B%1"_s.arg(field) << u"A%1"_s.arg(field);
    ids << u"B%1"_s.arg(to);
    return ids.join(u',');
}

// A form in INPUT ARRAY on the screen array s_cust (nr, name, city) of the array fixture.
class InputArrayFixture
{
public:
    // The layout and the context have to be in place before the form is shown and the table gets
    // the cursor, so the steps below keep that order.
    explicit InputArrayFixture(int maxArrSize)
    {
        QFile file(QStringLiteral(NYX_TEST_FIXTURES_DIR "/screen/array_form.xml"));
        QDomDocument layout;
        if (file.open(QIODevice::ReadOnly))
            layout.setContent(file.readAll());
        form.setFormLayout(layout);
        // Null when the layout yields no table. The constructor then stops early and leaves the
        // form unshown, which is why the tests verify this pointer before they use it.
        table = form.formElements()->findChild<TableView *>();
        context.setType(Context::InputArray);
        form.setContext(&context);
        form.pushInteractionState(FglForm::InputArrayState);
        if (!table)
            return;
        context.addScreenRecord(table, true);
        // The upper limit for the rows, given by each test. The count set next is the number of
        // filled rows, 2, while the model holds more because it is padded.
        context.setOption(ContextOption::MaxArrSize, maxArrSize);
        context.setOption(ContextOption::ArrCount, 2);
        form.show();
        form.setCurrentFocus(table);
        form.b_getch_swin = true;
    }

    // Packs row and column into a point, x being the row and y the column. Both count from 0,
    // whereas the table's setCurrentField counts from 1: setCurrentField(1, 1) reads back here as
    // (0, 0).
    QPoint cursor() const { return {table->currentIndex().row(), table->currentIndex().column()}; }

    // Declared before the form, which holds a pointer to it: members are destroyed in reverse
    // order, so the context outlives the form.
    Context context;
    FglForm form{QStringLiteral("w_arr")};
    TableView *table = nullptr;
};

// A form in INPUT over the fields f0, f1 on the folder page "a" and f2, f3 on the page "b".
class FolderFixture
{
public:
    FolderFixture()
    {
        // Builds the XML of one field. Chained arg calls fill the lowest marker first, wherever it
        // occurs, so field 3 becomes formonly.f3 with field id 3, tab index 4 and row 1 of its
        // page's grid.
        auto field = [](int i) {
            return u"<FormField name=\"formonly.f%1\" colName=\"f%1\" sqlTabName=\"formonly\" "
                   u"sqlType=\"CHAR(10)\" fieldId=\"%1\" tabIndex=\"%2\"><Edit width=\"10\" posX=\"0\" "
                   u"posY=\"%3\" gridWidth=\"10\"/></FormField>"_s.arg(i)
                       .arg(i + 1)
                       .arg(i % 2);
        };
        QDomDocument layout;
        layout.setContent(u"<Form name=\"f_folder\"><Folder><Page text=\"a\"><Grid>%1%2</Grid></Page>"
                          u"<Page text=\"b\"><Grid>%3%4</Grid></Page></Folder></Form>"_s.arg(
                              field(0), field(1), field(2), field(3)));
        form.setFormLayout(layout);
        folder = form.formElements()->findChild<QTabWidget *>();
        context.setType(Context::Input);
        // Every entry goes into the dialog as well as into the list, in the form's own order, so
        // that a position in fields is the field number used in the test rows.
        for (const QPointer<QObject> &entry : form.fieldWidgets) {
            context.addField(entry.data());
            fields.append(qobject_cast<QWidget *>(entry.data()));
        }
        form.setContext(&context);
        form.pushInteractionState(FglForm::InputState);
        form.show();
        // value() rather than at(): a layout that made no fields gives a null pointer here instead
        // of an assertion, and the test's check of the size reports the failure.
        form.setCurrentFocus(fields.value(0));
        form.b_getch_swin = true;
    }

    // Gives -1 when the form's current widget is not one of the fields.
    int currentIndex() const { return int(fields.indexOf(form.currentFocus())); }

    Context context;
    FglForm form{QStringLiteral("w_folder")};
    QTabWidget *folder = nullptr;
    QList<QWidget *> fields;
};

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of its
// _data partner. Tests that need a form build their own fixture on the stack, so no cursor
// position or queue content carries over.
class TestNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jumpWalksTheBlocksPassed_data();
    void jumpWalksTheBlocksPassed();
    void fieldMovesQueueOneJoinedEvent_data();
    void fieldMovesQueueOneJoinedEvent();
    void tabOnTheLastFieldWithoutWrapAccepts();
    void moveWithoutRegisteredBlocksOnlyMovesTheCursor();
    void nextFieldSkipsNoEntryFieldsAndFollowsTheConstrainedOrder();
    void setCurrentFieldOfAnUnknownNameStays();
    void replayedMovesAreSentTogetherByTheFlush();
    void flushSendsNothingWhenAPassedFieldIsGone();
    void emptyComboBoxOpensItsListOnceOnEntry();
    void nextFieldInTheLastRowGrowsTheArrayUpToItsMaximum();
    void nextFieldWithNoEnterableCellAheadKeepsTheCursor();
    void fieldMovesCrossFolderPages_data();
    void fieldMovesCrossFolderPages();
};

// With wrap the walk takes the shorter way round. From 2 to 9 of 10 is 7 steps straight but 3
// round the end, hence B1 B0 B9. A forward walk runs both blocks of each field passed, while a
// backward one leaves only the starting field with an A and then lists B blocks alone.
void TestNavigation::jumpWalksTheBlocksPassed_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QString>("expected");
    QTest::newRow("2 to 9 of 10, wrap: round the end") << 2 << 9 << 10 << true << u"A2 B1 B0 B9"_s;
    QTest::newRow("2 to 9 of 10, no wrap: straight on")
        << 2 << 9 << 10 << false << u"A2 B3 A3 B4 A4 B5 A5 B6 A6 B7 A7 B8 A8 B9"_s;
    QTest::newRow("0 to 9 of 10, wrap") << 0 << 9 << 10 << true << u"A0 B9"_s;
    QTest::newRow("9 to 0 of 10, wrap") << 9 << 0 << 10 << true << u"A9 B0"_s;
    QTest::newRow("9 to 0 of 10, no wrap: backward")
        << 9 << 0 << 10 << false << u"A9 B8 B7 B6 B5 B4 B3 B2 B1 B0"_s;
    QTest::newRow("next field") << 3 << 4 << 10 << true << u"A3 B4"_s;
    QTest::newRow("previous field") << 4 << 3 << 10 << true << u"A4 B3"_s;
    // Half the count is the limit for going straight. Two steps in a list of 5 are below 2.5 and
    // stay straight, three are above it and go round; exactly half, 4 of 8, still counts as
    // straight.
    QTest::newRow("half of an odd list goes straight") << 0 << 2 << 5 << true << u"A0 B1 A1 B2"_s;
    QTest::newRow("just over half goes round") << 0 << 3 << 5 << true << u"A0 B4 B3"_s;
    QTest::newRow("backward exactly half goes straight") << 4 << 0 << 8 << true << u"A4 B3 B2 B1 B0"_s;
    QTest::newRow("last to first of two") << 1 << 0 << 2 << false << u"A1 B0"_s;
    // Without a real move only the AFTER block is listed; no BEFORE block follows for the same
    // field.
    QTest::newRow("same field") << 3 << 3 << 10 << true << u"A3"_s;
    // Positions run from 0 to count - 1, so 10 of 10 is the first one outside. An invalid position
    // on either side gives no steps, not even the AFTER block of the start.
    QTest::newRow("target outside the list") << 1 << 10 << 10 << true << QString();
    QTest::newRow("no current field") << -1 << 3 << 10 << true << QString();
}

void TestNavigation::jumpWalksTheBlocksPassed()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, count);
    QFETCH(bool, wrap);
    QFETCH(QString, expected);
    QCOMPARE(stepsText(FieldWalk::jump(from, to, count, wrap)), expected);
}

// The ids column is the text of one single event. Backtab on field 0 shows how much wrap matters:
// without it the path to field 9 is the forward walk past every field between, with it just A0,B9.
void TestNavigation::fieldMovesQueueOneJoinedEvent_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("move"); // a key, or "jump <n>"
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("ids");
    QTest::newRow("Tab") << false << 0 << u"Tab"_s << 1 << u"A0,B1"_s;
    QTest::newRow("Return") << false << 4 << u"Return"_s << 5 << u"A4,B5"_s;
    QTest::newRow("Down") << false << 4 << u"Down"_s << 5 << u"A4,B5"_s;
    QTest::newRow("Up") << false << 4 << u"Up"_s << 3 << u"A4,B3"_s;
    QTest::newRow("Backtab") << false << 4 << u"Backtab"_s << 3 << u"A4,B3"_s;
    QTest::newRow("Tab on the last field, wrap") << true << 9 << u"Tab"_s << 0 << u"A9,B0"_s;
    QTest::newRow("Backtab on the first field, no wrap")
        << false << 0 << u"Backtab"_s << 9 << forwardIds(0, 9);
    QTest::newRow("Backtab on the first field, wrap") << true << 0 << u"Backtab"_s << 9 << u"A0,B9"_s;
    QTest::newRow("jump 2 to 9, wrap") << true << 2 << u"jump 9"_s << 9 << u"A2,B1,B0,B9"_s;
    QTest::newRow("jump 2 to 9, no wrap") << false << 2 << u"jump 9"_s << 9 << forwardIds(2, 9);
}

void TestNavigation::fieldMovesQueueOneJoinedEvent()
{
    QFETCH(bool, wrap);
    QFETCH(int, start);
    QFETCH(QString, move);
    QFETCH(int, target);
    QFETCH(QString, ids);
    DialogFormFixture fixture(DialogFormFixture::plainFields(10), FglForm::InputState, wrap);
    fixture.registerFieldBlocks();
    // Puts the cursor on the start field; the drain after it discards whatever that queued, so the
    // final comparison sees the tested move alone.
    fixture.form.jumpToField(fixture.fields.at(start), false);
    fixture.takeQueuedIds();

    if (move.startsWith(u"jump "_s)) {
        // "jump 9" leaves "9" after its first five characters. The field is then addressed by
        // object name, as setCurrentField expects a name and not a position.
        fixture.form.setCurrentField(fixture.fields.at(move.mid(5).toInt())->objectName(), true);
    } else {
        // A key named in a row but absent from this table would come back as the value 0 and press
        // nothing useful, so a new key row needs an entry here.
        const QHash<QString, Qt::Key> keys{{u"Tab"_s, Qt::Key_Tab},
                                           {u"Backtab"_s, Qt::Key_Backtab},
                                           {u"Return"_s, Qt::Key_Return},
                                           {u"Up"_s, Qt::Key_Up},
                                           {u"Down"_s, Qt::Key_Down}};
        QTest::keyClick(fixture.fields.at(start), keys.value(move));
    }
    QCOMPARE(fixture.currentIndex(), target);
    // A list with exactly one element: the blocks of a move have to arrive joined in one event.
    // The same ids spread over several events would fail.
    QCOMPARE(fixture.takeQueuedIds(), QStringList{ids});
}

void TestNavigation::tabOnTheLastFieldWithoutWrapAccepts()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(3), FglForm::InputState, false);
    fixture.registerFieldBlocks();
    fixture.form.jumpToField(fixture.fields.at(2), false);
    fixture.takeQueuedIds();
    QTest::keyClick(fixture.fields.at(2), Qt::Key_Tab);
    // Leaving the last field and accepting the dialog are two events in this order, unlike the
    // blocks of a move, which are joined into one. The cursor does not leave field 2.
    QCOMPARE(fixture.takeQueuedIds(), (QStringList{u"A2"_s, u"ACCEPT"_s}));
    QCOMPARE(fixture.currentIndex(), 2);

    // While the controller replays type-ahead the last field only stays.
    fixture.form.localReplay = true;
    QTest::keyClick(fixture.fields.at(2), Qt::Key_Tab);
    QCOMPARE(fixture.takeQueuedIds(), QStringList());
}

void TestNavigation::moveWithoutRegisteredBlocksOnlyMovesTheCursor()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(4), FglForm::InputState);
    // Registers a single block, AFTER FIELD of f2 with the id 7. The Tab from f0 to f1 does not
    // touch it, so nothing may be queued.
    fixture.form.addFormEvent(DialogFormFixture::event(Fgl::AfterField, u"7"_s, u"f2"_s));
    QTest::keyClick(fixture.fields.at(0), Qt::Key_Tab);
    QCOMPARE(fixture.currentIndex(), 1);
    QCOMPARE(fixture.takeQueuedIds(), QStringList());
    // The form's own idea of the current field has changed at once, as checked above; the widget
    // focus is polled because it may need the event loop to follow.
    QTRY_COMPARE(QApplication::focusWidget(), fixture.fields.at(1));

    // Only the blocks registered for the fields passed are listed.
    fixture.form.setCurrentField(u"f0"_s, true);
    QCOMPARE(fixture.takeQueuedIds(), QStringList());
    // From f0 to f3 the walk passes f1 and f2. Of all the blocks on that path only the one for
    // leaving f2 exists, so the event holds its id alone.
    fixture.form.setCurrentField(u"f3"_s, true);
    QCOMPARE(fixture.takeQueuedIds(), QStringList{u"7"_s});
}

void TestNavigation::nextFieldSkipsNoEntryFieldsAndFollowsTheConstrainedOrder()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(4), FglForm::InputState);
    // Field 2 refuses entry, so the next field after 1 is 3.
    fixture.fields.at(2)->setProperty("noEntry", 1);
    fixture.form.jumpToField(fixture.fields.at(1), false);
    fixture.form.nextfield(true);
    QCOMPARE(fixture.currentIndex(), 3);

    // Constrained: the order of the form's input fields; a hidden one is not among them.
    fixture.fields.at(2)->setProperty("noEntry", 0);
    // Field 2 was opened again above, which leaves the hidden field 1 as the only one to skip:
    // from 0 the cursor has to reach 2, not 3.
    fixture.fields.at(1)->hide();
    fixture.form.constrained = true;
    fixture.form.jumpToField(fixture.fields.at(0), false);
    fixture.form.nextfield(true);
    QCOMPARE(fixture.currentIndex(), 2);
}

void TestNavigation::setCurrentFieldOfAnUnknownNameStays()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(3), FglForm::InputState);
    fixture.registerFieldBlocks();
    // Has to be announced before the call. Qt Test also fails the test if the message never comes,
    // so this line checks that the unknown name is reported, with exactly this wording.
    QTest::ignoreMessage(QtDebugMsg, "NO FIELD FOUND: nosuch");
    fixture.form.setCurrentField(u"nosuch"_s, true);
    QCOMPARE(fixture.currentIndex(), 0);
    QCOMPARE(fixture.takeQueuedIds(), QStringList());
}

void TestNavigation::replayedMovesAreSentTogetherByTheFlush()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(5), FglForm::InputState);
    fixture.registerFieldBlocks();
    fixture.form.localReplay = true;
    // During a replay moves are recorded, not sent. Three steps forward make the path 0, 1, 2, 3;
    // stepping back to 2 cuts it to 0, 1, 2, so the visit to field 3 leaves no trace and the count
    // below is 3, the start included.
    fixture.form.nextfield(true);
    fixture.form.nextfield(true);
    fixture.form.nextfield(true);
    fixture.form.prevfield(true); // back to a field on the path: the path is cut after it
    QCOMPARE(fixture.currentIndex(), 2);
    QCOMPARE(fixture.takeQueuedIds(), QStringList());
    QCOMPARE(fixture.form.localMoveCount(), 3);

    fixture.form.localReplay = false;
    fixture.form.flushLocalFieldChanges();
    // Both remaining moves arrive as one event. The flush also empties the path, so a second flush
    // has nothing to send.
    QCOMPARE(fixture.takeQueuedIds(), QStringList{u"A0,B1,A1,B2"_s});
    QCOMPARE(fixture.form.localMoveCount(), 0);
    fixture.form.flushLocalFieldChanges();
    QCOMPARE(fixture.takeQueuedIds(), QStringList());
}

void TestNavigation::flushSendsNothingWhenAPassedFieldIsGone()
{
    DialogFormFixture fixture(DialogFormFixture::plainFields(4), FglForm::InputState);
    fixture.registerFieldBlocks();
    fixture.form.localReplay = true;
    fixture.form.nextfield(true);
    fixture.form.nextfield(true);
    fixture.form.localReplay = false;
    // Field 1 lies in the middle of the recorded path 0, 1, 2. Once it is gone the whole path is
    // dropped; no shortened list for the surviving fields is sent.
    delete fixture.fields.at(1);
    fixture.form.flushLocalFieldChanges();
    QCOMPARE(fixture.takeQueuedIds(), QStringList());
}

void TestNavigation::emptyComboBoxOpensItsListOnceOnEntry()
{
    FieldSpec combo;
    combo.kind = u"ComboBox"_s;
    DialogFormFixture fixture({FieldSpec(), combo}, FglForm::InputState);
    auto *box = qobject_cast<ComboBox *>(fixture.fields.at(1));
    QVERIFY(box);
    box->addItems({u"red"_s, u"green"_s});
    // Adding items to an empty combo box makes Qt select the first one, so the box has to be
    // emptied again to count as having no value.
    box->setCurrentIndex(-1);
    // Keyboard focus only reaches a widget in the active window, so the Tab below must wait for
    // the activation.
    QApplication::setActiveWindow(&fixture.form);
    QVERIFY(QTest::qWaitForWindowActive(&fixture.form));

    QTest::keyClick(fixture.fields.at(0), Qt::Key_Tab);
    QTRY_VERIFY(box->view()->isVisible());
    QCOMPARE(fixture.form.pendingFocus(), box);
    box->hidePopup();

    // Entered again while it is still the one opened: the list stays closed.
    fixture.form.setFocusOnWidget(box);
    // Gives a delayed opening the chance to happen; without it the check that the list is closed
    // could pass too early.
    QCoreApplication::processEvents();
    QVERIFY(!box->view()->isVisible());
}

void TestNavigation::nextFieldInTheLastRowGrowsTheArrayUpToItsMaximum()
{
    InputArrayFixture fixture(6);
    QVERIFY(fixture.table);
    const int rows = fixture.table->model()->rowCount();
    QCOMPARE(rows, 5); // padded to the page size
    // Last row, last column, so the next field can only lie in a new row. With 5 rows and a
    // maximum of 6 one row is added and the cursor stands at row 5, column 0, counted from 0.
    fixture.table->setCurrentField(rows, 3, false);
    fixture.form.nextfield(true);
    QCOMPARE(fixture.table->model()->rowCount(), rows + 1);
    QCOMPARE(fixture.cursor(), QPoint(rows, 0));

    // At MAXARRSIZE the cursor cannot leave the last row.
    fixture.table->setCurrentField(rows + 1, 3, false);
    fixture.form.nextfield(true);
    QCOMPARE(fixture.table->model()->rowCount(), rows + 1);
    QCOMPARE(fixture.cursor(), QPoint(rows, 2));
    QVERIFY(fixture.form.formStatusBar()->messageLabel()->text().contains(u"Ende der Liste"_s));
}

void TestNavigation::nextFieldWithNoEnterableCellAheadKeepsTheCursor()
{
    InputArrayFixture fixture(10);
    QVERIFY(fixture.table);
    QVERIFY(fixture.table->model()->rowCount() >= 2);
    // The cursor is set before the columns are hidden. The maximum of 10 leaves room for more
    // rows, so the array limit is not what holds the cursor back; no cell ahead can be entered.
    fixture.table->setCurrentField(1, 1, false);
    for (int column = 0; column < 3; ++column)
        fixture.table->setColumnHidden(column, true);
    fixture.form.takeQueuedEvents();
    fixture.form.nextfield(true);
    QCOMPARE(fixture.cursor(), QPoint(0, 0));
    QVERIFY(fixture.form.takeQueuedEvents().isEmpty());
}

// Fields 0 and 1 lie on the first page, 2 and 3 on the second. The closed column shows that a
// disabled field is passed over even when the next one lies on the other page: Backtab from 2 with
// field 1 disabled ends on 0.
void TestNavigation::fieldMovesCrossFolderPages_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("closed"); // a field the dialog leaves disabled, -1 for none
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("constrained");
    QTest::newRow("Backtab to the page before") << 2 << false << -1 << 1 << false;
    QTest::newRow("Backtab over a disabled field") << 2 << false << 1 << 0 << false;
    QTest::newRow("Tab to the page after") << 1 << true << -1 << 2 << false;
    QTest::newRow("Tab over a disabled field") << 0 << true << 1 << 2 << false;
    QTest::newRow("Backtab round to the other page's last field") << 0 << false << -1 << 3 << false;
    QTest::newRow("constrained order: Tab over a disabled field") << 0 << true << 1 << 2 << true;
}

void TestNavigation::fieldMovesCrossFolderPages()
{
    // A field on the page not shown is hidden only by its folder: the cursor goes there, and its page
    // comes up.
    QFETCH(int, start);
    QFETCH(bool, forward);
    QFETCH(int, closed);
    QFETCH(int, target);
    QFETCH(bool, constrained);
    FolderFixture fixture;
    fixture.form.constrained = constrained;
    QVERIFY(fixture.folder);
    QCOMPARE(fixture.fields.size(), 4);
    if (closed >= 0)
        fixture.fields.at(closed)->setEnabled(false);
    fixture.form.jumpToField(fixture.fields.at(start), false);
    // Two fields to a page, so field / 2 is its page number. Checked before the move as well, to
    // make sure that the start page is showing and that a page change comes from the move.
    QCOMPARE(fixture.folder->currentIndex(), start / 2);

    forward ? fixture.form.nextfield(true) : fixture.form.prevfield(true);
    QCOMPARE(fixture.currentIndex(), target);
    QCOMPARE(fixture.folder->currentIndex(), target / 2);
    QTRY_COMPARE(QApplication::focusWidget(), fixture.fields.at(target));
}

// Supplies main() with the application object the widgets need. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
