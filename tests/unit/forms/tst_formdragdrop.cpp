// The form's share of drag and drop: drags over disabled tables handed on to them, the events a drag or
// a drop raises for the program, the last-drop lists, the array test and the clipboard commands.

#include "dialogformfixture.h"
#include "forms/dragdrop/formdragdrop.h"
#include "forms/fglform.h"
#include "widgets/fields/lineedit.h"
#include "widgets/table/tableview.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QMimeData>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Records what the tables get instead of handing it to them; tables named in `refusing` refuse the
// drag-enter, the others accept every event with a copy.
class RecordingDragDrop : public FormDragDrop
{
public:
    using FormDragDrop::FormDragDrop;

    // One entry per recorded event, such as "A:enter(40,25)", where the position is the one the
    // event carried; a leave has no position and reads "A:leave".
    QStringList log;
    // Object names of the tables that turn down a drag-enter. Moves, leaves and drops on them are
    // still recorded and, apart from the leave, accepted.
    QStringList refusing;

protected:
    // Stands in for the real delivery, so the tables never see the events. What it leaves in the
    // event is what forwardDrag gets back as the table's answer.
    void deliver(TableView *table, QEvent *event) override
    {
        static const QHash<int, QString> names{{QEvent::DragEnter, u"enter"_s},
                                               {QEvent::DragMove, u"move"_s},
                                               {QEvent::DragLeave, u"leave"_s},
                                               {QEvent::Drop, u"drop"_s}};
        QString entry = table->objectName() + u':' + names.value(event->type());
        // A drag-leave is no QDropEvent and has neither position nor action, so the cast below is
        // valid just for the other three kinds.
        if (event->type() != QEvent::DragLeave) {
            auto *drop = static_cast<QDropEvent *>(event);
            const QPoint at = drop->position().toPoint();
            entry += u"(%1,%2)"_s.arg(at.x()).arg(at.y());
            // A refusal returns before the entry is logged and before the event is touched, so a
            // refused enter shows up in no expected list.
            if (event->type() == QEvent::DragEnter && refusing.contains(table->objectName()))
                return;
            // The test sends its events with a move as the action, so a copy found afterwards can
            // only have come from the table's answer.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        }
        log << entry;
    }
};

} // namespace

// Runs the forwarding against RecordingDragDrop and the remaining tests against real forms.
// Functions ending in _data supply the rows for the test of the same name.
class TestFormDragDrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forwardsDragsToDisabledTables_data();
    void forwardsDragsToDisabledTables();
    void leaveReachesOnlyALiveTarget();
    void positionsAreWholePixels_data();
    void positionsAreWholePixels();
    void dragAndDropRaiseTheirOnAction_data();
    void dragAndDropRaiseTheirOnAction();
    void lastDropListsAreTheFormsOwn();
    void arrayStates_data();
    void arrayStates();
    void editCopyTakesTheSelectionCutAndPasteNothing();
};

// A form of 600 x 200 with the disabled tables A and B, the enabled table C side by side in the top
// half and nothing below them.
struct TableRow
{
    TableRow()
    {
        form.resize(600, 200);
        auto *layout = new QGridLayout(&form);
        for (const QString &name : {u"A"_s, u"B"_s, u"C"_s}) {
            auto *table = new TableView(&form);
            table->setObjectName(name);
            table->setEnabled(name == u"C"_s);
            // The number of tables inserted so far is the next free column: 0 for A, 1 for B and 2
            // for C. The insertion must therefore come after this line.
            layout->addWidget(table, 0, int(tables.size()));
            tables.insert(name, table);
        }
        // Keeps an empty strip of at least 80 pixels under the tables, the area that the step
        // target "-" aims at.
        layout->setRowMinimumHeight(1, 80);
        // Showing the form makes the layout place the tables. The points computed by aim() and
        // viewportPoint() depend on that geometry.
        form.show();
    }

    // The middle of the table's viewport in form coordinates, or a point below the tables.
    QPoint aim(const QString &name) const
    {
        TableView *table = tables.value(name);
        // A name that is no table, such as "-", gives a null pointer and leads to the strip below:
        // with a height of 200 the point is (300,190).
        if (!table)
            return {300, form.height() - 10};
        return table->viewport()->mapTo(&form, table->viewport()->rect().center());
    }

    // The same middle point as aim(), but in the viewport's own coordinates and in the format of
    // the log. The name must be that of an existing table, as there is no fallback here.
    QString viewportPoint(const QString &name) const
    {
        const QPoint at = tables.value(name)->viewport()->rect().center();
        return u"(%1,%2)"_s.arg(at.x()).arg(at.y());
    }

    // Parent and owner of the three tables; the hash below holds plain pointers to them.
    QWidget form;
    QHash<QString, TableView *> tables;
};

// The rows describe whole drags, because the result of a step depends on the target that the
// earlier steps left behind.
void TestFormDragDrop::forwardsDragsToDisabledTables_data()
{
    // Steps "kind@table" (table "-" is the empty area); expected: what the tables got, with "@X" for the
    // middle of X's viewport, and per step whether the form's event ended accepted.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("refusing");
    QTest::addColumn<QStringList>("expected");
    // One letter per step, y or n: "yn" means that the first event ended accepted and the second
    // one ignored.
    QTest::addColumn<QString>("accepted");

    QTest::newRow("enter, move and drop on one table")
        << QStringList{u"enter@A"_s, u"move@A"_s, u"drop@A"_s} << QStringList()
        << QStringList{u"A:enter@A"_s, u"A:move@A"_s, u"A:drop@A"_s} << u"yyy"_s;
    // One move produces three deliveries here: A gets its leave, then B gets an enter and the move
    // itself, both at the same point.
    QTest::newRow("a move straight onto another table: leave, then enter and move at once")
        << QStringList{u"enter@A"_s, u"move@B"_s} << QStringList()
        << QStringList{u"A:enter@A"_s, u"A:leave"_s, u"B:enter@B"_s, u"B:move@B"_s} << u"yy"_s;
    QTest::newRow("after a drop the next drag starts again with an enter, no leave")
        << QStringList{u"enter@A"_s, u"drop@A"_s, u"move@A"_s} << QStringList()
        << QStringList{u"A:enter@A"_s, u"A:drop@A"_s, u"A:enter@A"_s, u"A:move@A"_s} << u"yyy"_s;
    // The events start out accepted, so "nnn" shows that forwardDrag ignores them itself when the
    // table under the mouse is enabled.
    QTest::newRow("an enabled table takes its drags itself")
        << QStringList{u"enter@C"_s, u"move@C"_s, u"drop@C"_s} << QStringList() << QStringList() << u"nnn"_s;
    QTest::newRow("away from every table nothing is forwarded")
        << QStringList{u"enter@-"_s, u"drop@-"_s} << QStringList() << QStringList() << u"nn"_s;
    QTest::newRow("leaving onto an enabled table ends the forwarded drag")
        << QStringList{u"enter@A"_s, u"move@C"_s} << QStringList()
        << QStringList{u"A:enter@A"_s, u"A:leave"_s} << u"yn"_s;
    // The log stays empty because both moves first produce an enter for B, which is refused, and
    // no move follows a refused enter.
    QTest::newRow("a refused enter is ignored and tried again with the next move")
        << QStringList{u"move@B"_s, u"move@B"_s} << QStringList{u"B"_s} << QStringList() << u"nn"_s;
    QTest::newRow("a refused enter leaves no target: the drop still goes to the table")
        << QStringList{u"enter@B"_s, u"drop@B"_s} << QStringList{u"B"_s} << QStringList{u"B:drop@B"_s}
        << u"ny"_s;
}

// Plays the steps on a single FormDragDrop object, so that its drag target carries over from one
// step to the next, then compares the log and the acceptance letters.
void TestFormDragDrop::forwardsDragsToDisabledTables()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, refusing);
    QFETCH(QStringList, expected);
    QFETCH(QString, accepted);

    TableRow row;
    RecordingDragDrop dragDrop(&row.form);
    dragDrop.refusing = refusing;
    QMimeData data;
    data.setText(u"A1"_s);
    QString acceptance;
    for (const QString &step : std::as_const(steps)) {
        const QString kind = step.section(u'@', 0, 0);
        const QPointF at = row.aim(step.section(u'@', 1));
        // Both actions are allowed, so the change from move to copy is a legal answer to the drag.
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        std::unique_ptr<QDropEvent> event;
        if (kind == u"enter"_s)
            event = std::make_unique<QDragEnterEvent>(at.toPoint(), actions, &data, Qt::LeftButton,
                                                      Qt::NoModifier);
        else if (kind == u"move"_s)
            event = std::make_unique<QDragMoveEvent>(at.toPoint(), actions, &data, Qt::LeftButton,
                                                     Qt::NoModifier);
        else
            event = std::make_unique<QDropEvent>(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        // The event starts as an accepted move, the opposite of both outcomes that are checked: an
        // ignored event must have been ignored by forwardDrag, and a copy must have been taken
        // over from the table.
        event->setDropAction(Qt::MoveAction);
        event->accept();
        dragDrop.forwardDrag(event.get());
        acceptance += event->isAccepted() ? u'y' : u'n';
        if (event->isAccepted())
            QCOMPARE(event->dropAction(), Qt::CopyAction);
    }
    // The expected positions are filled in at run time, because they depend on the sizes the
    // layout gave the tables. "A:enter@A" becomes "A:enter" plus the middle of A's viewport, while
    // "A:leave" has no "@" and stays as it is.
    QStringList wanted;
    for (const QString &entry : std::as_const(expected)) {
        const qsizetype at = entry.indexOf(u'@');
        wanted << (at < 0 ? entry : entry.left(at) + row.viewportPoint(entry.mid(at + 1)));
    }
    QCOMPARE(dragDrop.log, wanted);
    QCOMPARE(acceptance, accepted);
}

// Ends a forwarded drag twice: once with the target table alive, which gets a leave, and once
// after the table was deleted, where nothing may be delivered.
void TestFormDragDrop::leaveReachesOnlyALiveTarget()
{
    TableRow row;
    RecordingDragDrop dragDrop(&row.form);
    QMimeData data;
    QDragEnterEvent enter(row.aim(u"A"_s), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    dragDrop.forwardDrag(&enter);
    QCOMPARE(dragDrop.dragTarget(), row.tables.value(u"A"_s));
    dragDrop.endForwardedDrag();
    QCOMPARE(dragDrop.log.last(), u"A:leave"_s);
    QCOMPARE(dragDrop.dragTarget(), nullptr);

    QDragEnterEvent again(row.aim(u"B"_s), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    dragDrop.forwardDrag(&again);
    // take() removes the pointer from the hash before the table is destroyed, so the hash keeps no
    // dangling entry.
    delete row.tables.take(u"B"_s);
    // Counted after the enter on B, so an unchanged size proves that ending the drag delivered
    // nothing to the deleted table.
    const qsizetype logged = dragDrop.log.size();
    dragDrop.endForwardedDrag();
    QCOMPARE(dragDrop.log.size(), logged);
    QCOMPARE(dragDrop.dragTarget(), nullptr);
}

void TestFormDragDrop::positionsAreWholePixels_data()
{
    // Far outside the range of int in both directions, so converting it without a clamp would be
    // undefined.
    constexpr qreal huge = 1e12;
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QPoint>("expected");
    // 2.5 becomes 3 and -2.5 becomes -3. Rounding halves upwards would give -2 for the second
    // value.
    QTest::newRow("halves away from zero") << QPointF(2.5, -2.5) << QPoint(3, -3);
    QTest::newRow("below a half") << QPointF(2.49, -0.4) << QPoint(2, 0);
    QTest::newRow("clamped") << QPointF(huge, -huge)
                             << QPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::min());
}

void TestFormDragDrop::positionsAreWholePixels()
{
    QFETCH(QPointF, position);
    QFETCH(QPoint, expected);
    QCOMPARE(FormDragDrop::wholePixels(position), expected);
}

// A row names the action that the form has registered, the slot that is called and the ids that
// must then be queued.
void TestFormDragDrop::dragAndDropRaiseTheirOnAction_data()
{
    QTest::addColumn<QString>("registered");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QStringList>("queued");
    QTest::newRow("drag") << u"drag"_s << false << QStringList{u"7"_s};
    QTest::newRow("drop") << u"drop"_s << true << QStringList{u"7"_s};
    // The action is registered for a drop but the drag slot is called, so id 7 must not be queued.
    QTest::newRow("a drag is no drop") << u"drop"_s << false << QStringList();
    QTest::newRow("nothing registered") << QString() << false << QStringList();
}

void TestFormDragDrop::dragAndDropRaiseTheirOnAction()
{
    QFETCH(QString, registered);
    QFETCH(bool, drop);
    QFETCH(QStringList, queued);

    DialogFormFixture fixture({FieldSpec(), FieldSpec()}, FglForm::InputState);
    if (!registered.isEmpty())
        fixture.form.addFormEvent(formEvent(Fgl::OnAction, u"7"_s, registered));
    // Takes out whatever building the form left in the queue, so that the comparison below sees
    // just what the slot raised.
    takeQueuedIds(fixture.form);
    QMetaObject::invokeMethod(&fixture.form, drop ? "dropSuccess" : "dragSuccess");
    QCOMPARE(takeQueuedIds(fixture.form), queued);
}

// Stores lists in two forms side by side and checks after further drops that neither form sees or
// changes the other's.
void TestFormDragDrop::lastDropListsAreTheFormsOwn()
{
    FglForm form(u"w_drop"_s);
    FglForm other(u"w_other"_s);
    QVERIFY(form.lastTableDrop().isEmpty());
    QVERIFY(form.lastGanttDrop().isEmpty());
    const QStringList cells{u"s_a"_s, u"1"_s, u"2"_s, u"s_b"_s, u"3"_s, u"1"_s};
    form.setLastTableDrop(cells);
    form.setLastGanttDrop({u"M2"_s, u"01.03.2025"_s, u"9.50"_s});
    // Each form keeps its own: a drop on one window is not what another window's program reads.
    QVERIFY(other.lastTableDrop().isEmpty());
    QVERIFY(other.lastGanttDrop().isEmpty());
    other.setLastTableDrop({u"s_x"_s, u"7"_s, u"1"_s, u"s_x"_s, u"8"_s, u"1"_s});
    QCOMPARE(form.lastTableDrop(), cells);

    // A later drop replaces the whole list, it does not add to it.
    form.setLastTableDrop({u"s_a"_s, u"1"_s, u"2"_s, u"s_a"_s, u"4"_s, u"1"_s});
    // The extra parentheses keep the commas of the braced list from splitting the arguments of the
    // QCOMPARE macro.
    QCOMPARE(form.lastTableDrop(), (QStringList{u"s_a"_s, u"1"_s, u"2"_s, u"s_a"_s, u"4"_s, u"1"_s}));
    QCOMPARE(form.lastGanttDrop(), (QStringList{u"M2"_s, u"01.03.2025"_s, u"9.50"_s}));
    QCOMPARE(other.lastTableDrop(), (QStringList{u"s_x"_s, u"7"_s, u"1"_s, u"s_x"_s, u"8"_s, u"1"_s}));

    // The program reads the table list by name through a queued call, from the form it asks.
    QStringList read;
    // Form and test live in the same thread, so the call runs at once and the returned list can be
    // compared on the next line.
    QVERIFY(QMetaObject::invokeMethod(&other, "lastTableDrop", Q_RETURN_ARG(QStringList, read)));
    QCOMPARE(read, (QStringList{u"s_x"_s, u"7"_s, u"1"_s, u"s_x"_s, u"8"_s, u"1"_s}));
}

// The states are pushed in list order, so the last one is on top, and it alone decides: an array
// beneath an INPUT does not count, an array above one does.
void TestFormDragDrop::arrayStates_data()
{
    QTest::addColumn<QList<int>>("pushed");
    QTest::addColumn<bool>("inArray");
    QTest::newRow("none") << QList<int>() << false;
    QTest::newRow("menu") << QList<int>{FglForm::MenuState} << false;
    QTest::newRow("display array") << QList<int>{FglForm::DisplayArrayState} << true;
    QTest::newRow("input array") << QList<int>{FglForm::InputArrayState} << true;
    QTest::newRow("input over an array")
        << QList<int>{FglForm::DisplayArrayState, FglForm::InputState} << false;
    QTest::newRow("array over input") << QList<int>{FglForm::InputState, FglForm::InputArrayState} << true;
}

void TestFormDragDrop::arrayStates()
{
    QFETCH(QList<int>, pushed);
    QFETCH(bool, inArray);
    FglForm form(u"w_state"_s);
    for (int state : std::as_const(pushed))
        form.pushInteractionState(state);
    QCOMPARE(form.isInArray(), inArray);
}

// Runs cut and paste first, while text is selected and the clipboard holds a known word, then
// copy. A working cut or paste would change the field or the clipboard and be noticed.
void TestFormDragDrop::editCopyTakesTheSelectionCutAndPasteNothing()
{
    DialogFormFixture fixture({FieldSpec(), FieldSpec()}, FglForm::InputState);
    auto *field = qobject_cast<LineEdit *>(fixture.fields.value(0));
    QVERIFY(field);
    field->setText(u"Hallo Welt"_s);
    field->setFocus();
    // Four characters from index 6 on select "Welt" in "Hallo Welt".
    field->setSelection(6, 4);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Differs from the selected word, so the clipboard shows whether cut wrote to it and, later,
    // that copy did.
    clipboard->setText(u"vorher"_s);

    QMetaObject::invokeMethod(&fixture.form, "editcut");
    QMetaObject::invokeMethod(&fixture.form, "editpaste");
    QCOMPARE(field->text(), u"Hallo Welt"_s);
    QCOMPARE(clipboard->text(), u"vorher"_s);

    QMetaObject::invokeMethod(&fixture.form, "editcopy");
    QCOMPARE(clipboard->text(), u"Welt"_s);
    QCOMPARE(field->text(), u"Hallo Welt"_s);
}

QTEST_MAIN(TestFormDragDrop)
#include "tst_formdragdrop.moc"
