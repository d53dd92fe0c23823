/*
 * Opens cell editors in a screen-array table and checks what passes between editor, model, view
 * and form. Apart from the colour test, a test builds a two-column table whose column 1 is the one
 * under test, lets openEditor start an INPUT ARRAY and make cell (0, 1) current, and then types,
 * clicks or sends events. The view is addressed through proxy indexes, the results are read from
 * the source model, and the form's counters and lists show what was passed on to it. The server
 * locale lives outside the fixture, so cleanup resets it between tests.
 */
#include "tablefixture.h"

#include "core/text/serverlocale.h"
#include "protocol/trace/protocoltrace.h"
#include "typing.h"
#include "widgets/fields/checkbox.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/dateedit.h"
#include "widgets/fields/edit.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"
#include "appearance/theme/attributecolors.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace {

// The column under test is placed behind the fixed column "nr", which gives it index 1 in the
// tests here. The page size of 3 makes the model start with rows 0 to 2. The argument has to be
// well-formed XML, because the fixture ends the program when it can't parse the table.
QString columnTable(const QString &column)
{
    return QStringLiteral(
               R"X(<Table tabName="s_zeilen" pageSize="3">)X"
               R"X(<FormField name="z.nr" colName="nr" sqlType="INTEGER"><Edit width="4"/></FormField>)X") +
           column + QStringLiteral("</Table>");
}

// Opens the cell editor of row 0, column 1 in an INPUT ARRAY.
QWidget *openEditor(TableFixture &table)
{
    // The form reports that it is not waiting while the dialog starts and the current cell moves.
    // It is switched back before returning, so the keys and clicks of the test meet a form that
    // waits for input.
    table.form.waiting = false;
    // MAXARRSIZE 10 and ARRCOUNT 3: the three rows of the page count as filled and there is room
    // for more.
    table.startDialog(Context::InputArray, 10, 3);
    table.show();
    // Making the cell current is what opens the editor; there is no separate edit call. The window
    // is exposed by then, so the editor can take the keyboard focus.
    table.view->setCurrentIndex(table.proxy->index(0, 1));
    QWidget *editor = table.view->cellEditor();
    // A missing editor is handed back as null, so that the caller's QVERIFY reports it.
    if (editor)
        editor->setFocus();
    table.form.waiting = true;
    return editor;
}

} // namespace

// The private slots are run by QTest in the order of their declaration. A slot ending in _data
// supplies the rows for the slot of the same name, which then runs once for a row. Tables are
// local to a test function, so no form, model or context survives into the next one.
class TestTableDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void editorIsTheColumnsFieldKind_data();
    void editorIsTheColumnsFieldKind();
    void committedValueGoesToTheModel_data();
    void committedValueGoesToTheModel();
    void typingInInputArrayWritesTheModelAtOnce();
    void byteLimitCutsWhileTyping();
    void leftAndBacktabStayInTheTable();
    void serverValueReachesTheOpenEditor();
    void columnBackground();
    void keyTraceNamesTheEditor();
    void fieldButtonOfTheEditorReachesTheForm_data();
    void fieldButtonOfTheEditorReachesTheForm();
};

// QTest calls this after a test function and after a data row, also when a check failed and the
// function returned early. The locale set by byteLimitCutsWhileTyping therefore can't reach a
// later test.
void TestTableDelegate::cleanup()
{
    NYX::setServerLocale(QString());
}

// The class name is used twice by the test: for the editor's class and as the selector at the
// start of its style sheet. The ComboBox row has two items, which the test counts.
void TestTableDelegate::editorIsTheColumnsFieldKind_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("className");

    QTest::newRow("Edit")
        << R"X(<FormField name="z.t" colName="t" sqlType="CHAR(10)"><Edit width="10"/></FormField>)X"
        << "Edit";
    QTest::newRow("DateEdit")
        << R"X(<FormField name="z.d" colName="d" sqlType="DATE"><DateEdit width="10"/></FormField>)X"
        << "DateEdit";
    QTest::newRow("ComboBox")
        << R"X(<FormField name="z.k" colName="k" sqlType="CHAR(1)"><ComboBox width="6"><Item name="Alpha" text="A"/><Item name="Beta" text="B"/></ComboBox></FormField>)X"
        << "ComboBox";
    QTest::newRow("CheckBox")
        << R"X(<FormField name="z.c" colName="c" sqlType="CHAR(1)"><CheckBox text="Ja" valueChecked="J" valueUnchecked="N"/></FormField>)X"
        << "CheckBox";
}

void TestTableDelegate::editorIsTheColumnsFieldKind()
{
    QFETCH(QString, column);
    TableFixture table(columnTable(column));
    QWidget *editor = openEditor(table);
    QVERIFY(editor);
    QFETCH(QString, className);
    // The meta object gives the exact class. A cast would be weaker: other tests here cast an Edit
    // to LineEdit with success.
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), className);
    QCOMPARE(table.view->cellEditorIndex(), table.proxy->index(0, 1));
    // The viewport as parent puts the editor into the same coordinates as the cell rectangles and
    // lets it be clipped with them.
    QCOMPARE(editor->parentWidget(), table.view->viewport());
    QVERIFY(editor->isEnabled());
    // For the Edit row the sheet has to begin with "Edit { border-top-width: 0;".
    QVERIFY(editor->styleSheet().startsWith(QString::fromLatin1(editor->metaObject()->className()) +
                                            QStringLiteral(" { border-top-width: 0;")));
    auto *delegate = qobject_cast<LineEditDelegate *>(table.view->itemDelegateForColumn(1));
    if (auto *combo = qobject_cast<ComboBox *>(editor)) {
        // The cell's combo box shares the item model of the delegate's template editor. The
        // pointers are compared, so a copy with equal items would fail.
        auto *items = qobject_cast<ComboBox *>(delegate->templateEditor());
        QCOMPARE(combo->model(), items->model());
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), QStringLiteral("Beta"));
    }
}

// The meaning of "typed" depends on the editor: an item index for a combo box, "click" for a check
// box, the keys for a line edit. An empty value leaves the editor untouched. "stored" is the raw
// cell text expected after the commit.
void TestTableDelegate::committedValueGoesToTheModel_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("CHAR") << R"X(<FormField colName="t" sqlType="CHAR(10)"><Edit width="10"/></FormField>)X"
                          << "Meier"
                          << "Meier";
    // The decimal comma stays as it was typed; the commit does not turn the text into a number
    // format.
    QTest::newRow("DECIMAL as typed")
        << R"X(<FormField colName="b" sqlType="DECIMAL(10,2)"><Edit width="10"/></FormField>)X"
        << "12,50"
        << "12,50";
    // Index 1 selects the second item. What is stored is its name "Beta", not its text attribute
    // "B".
    QTest::newRow("ComboBox current text")
        << R"X(<FormField colName="k" sqlType="CHAR(1)"><ComboBox width="6"><Item name="Alpha" text="A"/><Item name="Beta" text="B"/></ComboBox></FormField>)X"
        << "1"
        << "Beta";
    // The cell holds "alt" before the click and is empty after the commit; neither "J" nor "N" is
    // written.
    QTest::newRow("CheckBox clicked stores nothing")
        << R"X(<FormField colName="c" sqlType="CHAR(1)"><CheckBox text="Ja" valueChecked="J" valueUnchecked="N"/></FormField>)X"
        << "click"
        << "";
    // An editor the user left alone keeps the cell as the server sent it.
    QTest::newRow("ComboBox untouched")
        << R"X(<FormField colName="k" sqlType="CHAR(1)"><ComboBox width="6"><Item name="Alpha" text="A"/><Item name="Beta" text="B"/></ComboBox></FormField>)X"
        << ""
        << "alt";
    QTest::newRow("CheckBox untouched")
        << R"X(<FormField colName="c" sqlType="CHAR(1)"><CheckBox text="Ja" valueChecked="J" valueUnchecked="N"/></FormField>)X"
        << ""
        << "alt";
    // "x" as the expected value also makes the test start the cell with "x" instead of "alt".
    QTest::newRow("status mark untouched")
        << R"X(<FormField colName="t" sqlType="CHAR(10)"><Edit width="10"/></FormField>)X"
        << ""
        << "x";
}

void TestTableDelegate::committedValueGoesToTheModel()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    TableFixture table(columnTable(column));
    // The status mark "x" shows as an icon and an empty editor.
    table.view->setText(stored == QLatin1String("x") ? stored : QStringLiteral("alt"), 0, 1);
    // The cell gets its text before the editor opens, so the editor starts from that value and the
    // untouched rows can show that it survives.
    QWidget *editor = openEditor(table);
    QVERIFY(editor);
    if (typed.isEmpty()) {
        // Untouched.
    } else if (auto *combo = qobject_cast<ComboBox *>(editor)) {
        combo->setCurrentIndex(typed.toInt());
    } else if (auto *edit = qobject_cast<LineEdit *>(editor)) {
        // Selecting the old text lets the keys replace it. Without this, "Meier" would be added to
        // "alt".
        edit->selectAll();
        QTest::keyClicks(edit, typed);
    } else if (auto *check = qobject_cast<QCheckBox *>(editor)) {
        check->click();
    }
    // Moving on commits the editor.
    table.view->setCurrentIndex(table.proxy->index(1, 1));
    // The raw role is read because the display text of the mark "x" is empty and could not be told
    // from a lost value.
    QCOMPARE(table.model->index(0, 1).data(TableModel::RawTextRole).toString(), stored);
}

// Checks the model after single keys while the editor is still open, so no commit is involved.
void TestTableDelegate::typingInInputArrayWritesTheModelAtOnce()
{
    TableFixture table(
        columnTable(R"X(<FormField colName="t" sqlType="CHAR(10)"><Edit width="10"/></FormField>)X"));
    table.form.mode = Context::InputArray;
    auto *edit = qobject_cast<LineEdit *>(openEditor(table));
    QVERIFY(edit);
    // The form's current field is the table view, although the keyboard focus was given to the
    // editor inside it.
    QCOMPARE(table.form.currentField.data(), table.view);
    QTest::keyClicks(edit, QStringLiteral("Kna"));
    QCOMPARE(table.model->index(0, 1).data().toString(), QStringLiteral("Kna"));
    // Three keys have to report at least three touches; further reports for the same key are
    // allowed.
    QVERIFY(table.form.bufferTouchedCount >= 3);
    // Typing in the middle keeps the cursor where it was.
    edit->setCursorPosition(1);
    QTest::keyClick(edit, 'X');
    QCOMPARE(table.model->index(0, 1).data().toString(), QStringLiteral("KXna"));
    // "Kna" with the cursor at 1 becomes "KXna" with the cursor at 2. Setting the whole text again
    // after the model write would leave the cursor at the end, at 4.
    QCOMPARE(edit->cursorPosition(), 2);
}

void TestTableDelegate::byteLimitCutsWhileTyping()
{
    // The locale is set first, so that the table and its editor are created under it.
    NYX::setServerLocale(QStringLiteral("de_de.utf8"));
    TableFixture table(
        columnTable(R"X(<FormField colName="t" sqlType="CHAR(4)"><Edit width="4"/></FormField>)X"));
    auto *edit = qobject_cast<LineEdit *>(openEditor(table));
    QVERIFY(edit);
    QCOMPARE(edit->utf8ByteLimit(), 4);
    // The three umlauts take two bytes each in UTF-8. Two of them fill the limit of 4, and the
    // third would make 6, so it is dropped whole and not cut in half.
    typeText(edit, QStringLiteral("\u00e4\u00f6\u00fc"));
    QCOMPARE(edit->text(), QStringLiteral("\u00e4\u00f6"));
    QCOMPARE(table.model->index(0, 1).data().toString(), QStringLiteral("\u00e4\u00f6"));
}

void TestTableDelegate::leftAndBacktabStayInTheTable()
{
    TableFixture table(
        columnTable(R"X(<FormField colName="t" sqlType="CHAR(10)"><Edit width="10"/></FormField>)X"));
    table.view->setText(QStringLiteral("ab"), 0, 1);
    auto *edit = qobject_cast<LineEdit *>(openEditor(table));
    QVERIFY(edit);
    // At position 0 the Left key must not move to column 0 of the table; from position 2 it moves
    // the cursor to 1 as in an ordinary field.
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Left);
    QCOMPARE(table.view->currentIndex(), table.proxy->index(0, 1));
    QCOMPARE(table.view->cellEditor(), edit);
    QCOMPARE(edit->cursorPosition(), 0);
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_Left);
    QCOMPARE(edit->cursorPosition(), 1);

    QTest::keyClick(edit, Qt::Key_Backtab);
    // Backtab is passed on as prevfield. The fixture's form just counts that signal, so the
    // current cell stays where it is.
    QCOMPARE(table.form.prevFieldCount, 1);
    QCOMPARE(table.view->currentIndex(), table.proxy->index(0, 1));

    // Losing the focus to a click or a popup neither commits nor closes the editor.
    edit->setText(QStringLiteral("neu"));
    // "neu" differs from the cell's "ab", so a commit on one of these three reasons would show in
    // the model check below.
    for (Qt::FocusReason reason : {Qt::MouseFocusReason, Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        // sendEvent delivers the event before it returns, so the effect can be checked without
        // moving the real focus.
        QCoreApplication::sendEvent(edit, &focusOut);
    }
    QCOMPARE(table.view->cellEditor(), edit);
    QVERIFY(edit->isVisible());
    QCOMPARE(table.model->index(0, 1).data().toString(), QStringLiteral("ab"));
    // Window and application shortcuts stay active while a cell is edited.
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &shortcut);
    // An accepted override would make Qt deliver F5 to the editor as a plain key press instead of
    // triggering the shortcut.
    QVERIFY(!shortcut.isAccepted());
}

// The opposite direction to typing: a text set through the view has to show in the editor that is
// open on the same cell.
void TestTableDelegate::serverValueReachesTheOpenEditor()
{
    TableFixture table(
        columnTable(R"X(<FormField colName="t" sqlType="CHAR(10)"><Edit width="10"/></FormField>)X"));
    auto *edit = qobject_cast<LineEdit *>(openEditor(table));
    QVERIFY(edit);
    table.view->setText(QStringLiteral("Server"), 0, 1);
    QCOMPARE(edit->text(), QStringLiteral("Server"));
    // Another cell leaves the editor alone.
    table.view->setText(QStringLiteral("anders"), 1, 1);
    QCOMPARE(edit->text(), QStringLiteral("Server"));
}

void TestTableDelegate::columnBackground()
{
    TableFixture table(threeColumnTable());
    table.loadRows(3);
    auto *delegate = qobject_cast<LineEditDelegate *>(table.view->itemDelegateForColumn(1));
    // The name is kept in lower case, so "Cyan" reads back as "cyan".
    delegate->setColumnBackground(QStringLiteral("Cyan"));
    QCOMPARE(delegate->columnBackground(), QStringLiteral("cyan"));
    // Row 1 gets its own colour to settle the precedence: cell (1, 1) lies in the cyan column and
    // the red row, and red has to win.
    table.model->setRowColors(1, QStringLiteral("red"), QString());
    table.startDialog(Context::DisplayArray);
    table.show();
    // Selection and alternating row colours would be painted into the sampled pixels, so both are
    // switched off before the grab.
    table.view->clearSelection();
    table.view->setAlternatingRowColors(false);
    QCoreApplication::processEvents();
    const QImage image = table.view->viewport()->grab().toImage();
    const auto cellColour = [&](int row, int col) {
        const QRect rect = table.view->visualRect(table.proxy->index(row, col));
        // visualRect uses viewport coordinates, the same as the grabbed image. The point lies just
        // below the top edge, above the vertically centred text.
        return image.pixelColor(rect.right() - 4, rect.top() + 2);
    };
    QCOMPARE(cellColour(0, 1).rgb(), attributeBackgroundColor("cyan").rgb());
    QCOMPARE(cellColour(1, 1).rgb(), attributeBackgroundColor("red").rgb());
    QCOMPARE(cellColour(1, 0).rgb(), attributeBackgroundColor("red").rgb());
    // The column colour must stay in its column; cell (0, 0) has neither a row colour nor a column
    // colour.
    QVERIFY(cellColour(0, 0).rgb() != attributeBackgroundColor("cyan").rgb());
}

void TestTableDelegate::keyTraceNamesTheEditor()
{
    TableFixture table(columnTable(
        R"X(<FormField name="z.t" colName="t" sqlType="CHAR(10)"><Edit width="10"/></FormField>)X"));
    qobject_cast<LineEditDelegate *>(table.view->itemDelegateForColumn(1))
        ->setObjectName(QStringLiteral("z.t"));
    QVERIFY(openEditor(table));
    // Opening the editor is enough to write the entry. The dump does not belong to this table and
    // may hold other entries, so the test looks for the text inside it.
    QVERIFY2(ProtocolTrace::dump().contains(QStringLiteral("editor col=1 colName=t name=z.t ro=0 cls=Edit")),
             qPrintable(ProtocolTrace::dump()));
}

// The first column names an image and an action for its button. The DateEdit names none, yet its
// editor has to contain a button too.
void TestTableDelegate::fieldButtonOfTheEditorReachesTheForm_data()
{
    QTest::addColumn<QString>("column");
    QTest::newRow("lookup button") << QStringLiteral(
        R"X(<FormField name="z.kd" colName="kd" sqlType="CHAR(8)"><ButtonEdit width="8" image="lupe" )X"
        R"X(action="F5"/></FormField>)X");
    QTest::newRow("calendar button") << QStringLiteral(
        R"X(<FormField name="z.dat" colName="dat" sqlType="DATE"><DateEdit width="10"/></FormField>)X");
}

void TestTableDelegate::fieldButtonOfTheEditorReachesTheForm()
{
    QFETCH(QString, column);
    TableFixture table(columnTable(column));
    QWidget *editor = openEditor(table);
    QVERIFY(editor);
    QPushButton *button = editor->findChild<QPushButton *>();
    QVERIFY(button);
    // Makes the button a visible target for the click, whatever state the editor gave it.
    button->show();

    // A click on the cell's button and one on the cell itself both pass the form, which decides what
    // they do in the statement.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(editor, Qt::LeftButton);
    // The form's filter notes the release and not the press, so two clicks give two entries in
    // click order. The exact comparison also fails when a release is noted twice.
    QCOMPARE(table.form.filteredReleases, (QList<QObject *>{button, editor}));
}

// Creates no application object, so the caller needs a QApplication before calling this. The
// result is 0 when the tests pass, otherwise it tells of the failures.
int runTableDelegateTests(int argc, char **argv)
{
    TestTableDelegate test;
    return QTest::qExec(&test, argc, argv);
}

#include "tabledelegatetest.moc"
