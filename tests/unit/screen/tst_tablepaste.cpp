// Moving cell contents in and out of a screen array, driven through the screen controller as a program
// drives it: the copies put exact texts on the clipboard; a pasted grid is typed into an INPUT ARRAY
// cell by cell, each move answered by the program before the next value (refusals are toasts); a cell
// dropped on another table of the form raises ON ACTION "dragdrop" with both cell references.

#include "../../support/stderrcapture.h"
#include "core/settings/settingsini.h"
#include "forms/eventfilter/fieldcontextmenu.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/fields/lineedit.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/table/tablecelldata.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tabletoast.h"
#include "widgets/table/tableview.h"

#include "screenprogram.h"

#include <QApplication>
#include <QClipboard>
#include <QDomDocument>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kAfterArtnr = u"41"_s;
const QString kAfterBez = u"42"_s;

struct Toast
{
    QString text;
    int type = 0;
    int durationMs = 0;
};

struct Reply
{
    QString id;
    QStringList rows; // "subscript=v1|v2|v3"
};

// The article list s_art (artnr, bez, preis) with its headers, in DISPLAY ARRAY or INPUT ARRAY.
class ArticleArray
{
public:
    struct Options
    {
        bool input = true;
        int arrCount = 1;
        int maxArrSize = 10;
        // Replaces text of the form layout (a column's type, its attributes).
        QList<std::pair<QString, QString>> layoutEdits;
        QList<QStringList> rows;
    };

    explicit ArticleArray(const Options &options)
        : handler(startedScreenProgram(1, 100))
    {
        QString layout = screenFixtureText(u"article_form.xml"_s);
        for (const auto &[from, to] : options.layoutEdits)
            layout.replace(from, to);
        handler->createWindow(u"w_art"_s, QString(), 0, 0, 0, 0, u"f_art"_s, u"1"_s);
        handler->handleXMLForm(u"w_art"_s, layout, true);
        handler->setFieldBuffer({u"h_artnr"_s, u"h_bez"_s, u"h_preis"_s}, {u"Art.-Nr."_s, u"Bez"_s, u"Preis"_s}, 0);
        const QString statement = options.input ? u"INPUTARRAY"_s : u"DISPLAYARRAY"_s;
        handler->setFormOpts(statement, true, 0);
        handler->setFormOpts(statement, u"ARRCOUNT"_s, options.arrCount);
        handler->setFormOpts(statement, u"MAXARRSIZE"_s, options.maxArrSize);
        handler->setEvent(u"AFTER_FIELD_EVENT"_s, u"artnr"_s, kAfterArtnr);
        handler->setEvent(u"AFTER_FIELD_EVENT"_s, u"bez"_s, kAfterBez);
        handler->setScreenRecordEnabled(u"s_art.*"_s, true, options.input);
        for (qsizetype row = 0; row < options.rows.size(); ++row)
            handler->setArrayBuffer(int(row), u"s_art.*"_s, options.rows.at(row));
        form = handler->currentForm();
        table = form->findChild<TableView *>(u"s_art"_s);
        replies = std::make_unique<QSignalSpy>(handler.get(), &ScreenHandler::fglFormResponse);
        handler->waitForEvent();
        form->show();
        ready = table && QTest::qWaitForWindowExposed(form);
        TableToast::setSink([this](const QString &text, int type, int ms) { toasts.append({text, type, ms}); });
    }

    ~ArticleArray() { TableToast::setSink({}); }

    QList<Reply> takeReplies()
    {
        QList<Reply> result;
        for (const QDomElement &reply : takeReplyElements(*replies))
            result.append({reply.attribute(u"ID"_s), replyRows(reply)});
        return result;
    }

    // Plays the program: every reply is answered by waiting for input again, until nothing more comes.
    QStringList answerUntilQuiet()
    {
        QStringList ids;
        for (int round = 0; round < 20; ++round) {
            QTest::qWait(20);
            const QList<Reply> sent = takeReplies();
            if (sent.isEmpty())
                break;
            for (const Reply &reply : sent)
                ids.append(reply.id);
            lastReply = sent.last();
            handler->waitForEvent();
        }
        return ids;
    }

    QStringList toastTexts() const
    {
        QStringList texts;
        for (const Toast &toast : toasts)
            texts.append(toast.text);
        return texts;
    }

    QString cell(int row, int column) const
    {
        return table->tableModel()->index(row, column).data(TableModel::RawTextRole).toString();
    }

    std::unique_ptr<ScreenHandler> handler;
    FglForm *form = nullptr;
    TableView *table = nullptr;
    std::unique_ptr<QSignalSpy> replies;
    QList<Toast> toasts;
    Reply lastReply;
    bool ready = false;
};

const QString kTwoArticles = u"Art.-Nr.\tBez\nA1\tSchraube\nA2\tMutter\n"_s;

} // namespace

class TestTablePaste : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void copiesPutExactTexts();
    void tableMenuOffersTheCopiesAfterTheCommands();
    void gridIsTypedCellByCellThroughTheProgram();
    void pasteIsRefused_data();
    void pasteIsRefused();
    void pasteStops_data();
    void pasteStops();
    void cellDropRaisesDragDrop();
};

void TestTablePaste::init()
{
    NYX::clearSettingsIni();
}

void TestTablePaste::cleanup()
{
    deleteFormWindows();
}

void TestTablePaste::copiesPutExactTexts()
{
    ArticleArray array({.input = false,
                        .arrCount = 3,
                        .rows = {{u"A1"_s, u"Schraube \"M4\""_s, u"0.10"_s},
                                 {u"A2"_s, QString(), QString()},
                                 {u"A3"_s, u"Zwei\nZeilen"_s, u"1.00"_s}}});
    QVERIFY(array.ready);
    TableView *table = array.table;
    QClipboard *clipboard = QGuiApplication::clipboard();
    QAbstractItemModel *m = table->model();

    table->copyCell(m->index(0, 1));
    QCOMPARE(clipboard->text(), u"Schraube \"M4\""_s);
    table->copyColumn(0);
    QCOMPARE(clipboard->text().left(9), u"A1\nA2\nA3\n"_s);
    // Empty end cells keep their tabs: the row pastes back into its own columns.
    table->copyRow(m->index(1, 0));
    QCOMPARE(clipboard->text(), u"A2\t\t"_s);
    // A hidden column is left out; the order is the one the user sees.
    table->horizontalHeader()->moveSection(2, 0);
    table->setColumnHidden(1, true);
    table->copyRow(m->index(0, 0));
    QCOMPARE(clipboard->text(), u"0.10\tA1"_s);
    table->setColumnHidden(1, false);
    table->copyTable();
    const QStringList lines = clipboard->text().split(u'\n');
    QCOMPARE(lines.mid(0, 4), (QStringList{u"Preis\tArt.-Nr.\tBez"_s, u"0.10\tA1\tSchraube M4"_s, u"\tA2\t"_s,
                                           u"1.00\tA3\tZweiZeilen"_s}));
}

void TestTablePaste::tableMenuOffersTheCopiesAfterTheCommands()
{
    ArticleArray array({.input = false, .arrCount = 3, .rows = {{u"A1"_s, u"Schraube"_s, u"0.10"_s}}});
    QVERIFY(array.ready);
    QWidget *viewport = array.table->viewport();
    // The entries of the menu a right click at the point opens (" (off)" for a disabled one).
    const auto menuAt = [&array, viewport](const QPoint &point) {
        QStringList entries;
        QTimer::singleShot(0, [&entries] {
            QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
                if (!action->isSeparator())
                    entries.append(action->text() + (action->isEnabled() ? QString() : u" (off)"_s));
            }
            if (menu)
                menu->close();
        });
        FieldContextMenu::showFor(array.form, viewport, viewport->mapToGlobal(point));
        return entries;
    };
    const QRect firstCell = array.table->visualRect(array.table->model()->index(0, 1));

    // Below the rows there is no cell: row and cell are off, the column is still known.
    QStringList entries = menuAt(QPoint(firstCell.center().x(), viewport->height() - 2));
    QCOMPARE(entries.mid(0, 4), (QStringList{u"&Copy table"_s, u"&Copy row (off)"_s, u"&Copy cell (off)"_s,
                                             u"&Copy column"_s}));
    QVERIFY(entries.contains(u"&Save Hard Copy"_s));

    // The program's action panel with one command of its own: its entry comes first, then the copies.
    auto *panel = new ActionMenu(QString(), QString(), nullptr);
    array.form->setActionMenu(panel);
    panel->createButton(u"zoom"_s, u"Zoom"_s, QString(), new QAction(u"Zoom"_s, panel));
    array.form->setActionMenuEnabled(true);
    entries = menuAt(firstCell.center());
    QCOMPARE(entries.mid(0, 5),
             (QStringList{u"Zoom"_s, u"&Copy table"_s, u"&Copy row"_s, u"&Copy cell"_s, u"&Copy column"_s}));
}

void TestTablePaste::gridIsTypedCellByCellThroughTheProgram()
{
    ArticleArray array({});
    QVERIFY(array.ready);
    TableView *table = array.table;
    QTRY_VERIFY(qobject_cast<LineEdit *>(table->cellEditor()));
    QVERIFY(table->pasteText(kTwoArticles));
    QVERIFY(table->isPasting());

    // Each move leaves a cell whose AFTER FIELD the program answers before the next value is typed.
    QCOMPARE(array.answerUntilQuiet(), (QStringList{kAfterArtnr, kAfterBez, kAfterArtnr}));
    QVERIFY(!table->isPasting());
    QVERIFY(array.toasts.isEmpty());
    QCOMPARE(array.cell(0, 0), u"A1"_s);
    QCOMPARE(array.cell(0, 1), u"Schraube"_s);
    QCOMPARE(array.cell(1, 0), u"A2"_s);
    QCOMPARE(table->currentIndex().row(), 1);
    QCOMPARE(qobject_cast<LineEdit *>(table->cellEditor())->text(), u"Mutter"_s);

    // The user accepts: the last cell is left, and ACCEPT carries both rows.
    array.form->accept();
    const QStringList ids = array.answerUntilQuiet();
    QCOMPARE(ids.last(), u"ACCEPT"_s);
    QVERIFY2(array.lastReply.rows.contains(u"1=A1|Schraube|"_s), qPrintable(array.lastReply.rows.join(u' ')));
    QVERIFY2(array.lastReply.rows.contains(u"2=A2|Mutter|"_s), qPrintable(array.lastReply.rows.join(u' ')));

    // Text without tab or line break is the editor's own paste.
    QVERIFY(!table->pasteText(u"12"_s));
}

void TestTablePaste::pasteIsRefused_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<QString>("toast");

    QTest::newRow("header names only a read-only column")
        << u"Preis\n1.00\n"_s << 0 << 0 << u"Einfügen nicht möglich: keine Spalte der Kopfzeile ist eine Eingabespalte"_s;
    QTest::newRow("only a header line")
        << u"Art.-Nr.\tBez\n"_s << 0 << 0 << u"Einfügen nicht möglich: nur eine Kopfzeile in der Zwischenablage"_s;
    QTest::newRow("more columns than input columns from here")
        << u"1\t2\t3\n"_s << 0 << 1 << u"Einfügen nicht möglich: 3 Spalten in der Zwischenablage, ab hier nur 1 Eingabespalten"_s;
    QTest::newRow("more rows than the list takes")
        << u"a\nb\nc\nd\ne\n"_s << 7 << 0 << u"Einfügen nicht möglich: 5 Zeilen ab Zeile 8, die Liste fasst nur 10 Zeilen"_s;
}

void TestTablePaste::pasteIsRefused()
{
    QFETCH(QString, clipboard);
    QFETCH(int, startRow);
    QFETCH(int, startColumn);
    QFETCH(QString, toast);
    // Preis takes no input here.
    ArticleArray array({.arrCount = 8,
                        .layoutEdits = {{u"fieldId=\"5\""_s, u"fieldId=\"5\" noEntry=\"1\""_s}},
                        .rows = QList<QStringList>(8, {u"x"_s, u"y"_s, u"1.00"_s})});
    QVERIFY(array.ready);
    array.table->setCurrentField(startRow + 1, startColumn + 1, false);
    array.takeReplies();
    const QString before = array.cell(startRow, startColumn);
    QVERIFY(array.table->pasteText(clipboard));
    QVERIFY(!array.table->isPasting());
    QCOMPARE(array.toastTexts(), QStringList{toast});
    QCOMPARE(array.toasts.first().durationMs, TableToast::errorMs);
    QCOMPARE(array.cell(startRow, startColumn), before);
}

void TestTablePaste::pasteStops_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("layoutFrom");
    QTest::addColumn<QString>("layoutTo");
    QTest::addColumn<QString>("stopBy");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("toast");

    const QString date = u"sqlType=\"DECIMAL(8,2)\""_s;
    QTest::newRow("seven digits are no date")
        << u"A1\tB\t1234567\n"_s << date << u"sqlType=\"DATE\""_s << QString()
        << QStringList{u"A1"_s, u"B"_s} << u"Einfügen abgebrochen: \"1234567\" ist kein Datum für Zeile 1, Spalte Preis"_s;
    QTest::newRow("eight digits are a date")
        << u"A1\tB\t31122026\n"_s << date << u"sqlType=\"DATE\""_s << QString()
        << QStringList{u"A1"_s, u"B"_s} << QString();
    QTest::newRow("upper case column takes lower case text")
        << u"abc\tx\n"_s << u"<Edit width=\"10\"/>"_s << u"<Edit width=\"10\" shift=\"up\"/>"_s << QString()
        << QStringList{u"ABC"_s, u"x"_s} << QString();
    QTest::newRow("too long for the column")
        << u"ABCDEFGHIJKL\tx\n"_s << QString() << QString() << QString() << QStringList{u""_s}
        << u"Einfügen abgebrochen: \"ABCDEFGHIJKL\" passt nicht in Zeile 1, Spalte Art.-Nr."_s;
    QTest::newRow("program jumps over a value")
        << u"A1\tSchraube\t0.10\n"_s << QString() << QString() << u"jump"_s << QStringList{u"A1"_s}
        << u"Einfügen abgebrochen: das Programm hat Zeile 1, Spalte Bez übersprungen, \"Schraube\" ist nicht eingefügt"_s;
    QTest::newRow("program jumps over an empty value")
        << u"A1\t\t0.10\n"_s << QString() << QString() << u"jump"_s << QStringList{u"A1"_s, u""_s} << QString();
    QTest::newRow("escape") << kTwoArticles << QString() << QString() << u"escape"_s << QStringList{u"A1"_s}
                            << u"Einfügen abgebrochen"_s;
}

void TestTablePaste::pasteStops()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, layoutFrom);
    QFETCH(QString, layoutTo);
    QFETCH(QString, stopBy);
    QFETCH(QStringList, typed);
    QFETCH(QString, toast);
    ArticleArray::Options options;
    if (!layoutFrom.isEmpty())
        options.layoutEdits = {{layoutFrom, layoutTo}};
    ArticleArray array(options);
    QVERIFY(array.ready);
    TableView *table = array.table;
    QTRY_VERIFY(table->cellEditor());
    QVERIFY(table->pasteText(clipboard));
    QTest::qWait(20);
    if (stopBy == u"escape"_s) {
        // The program is busy with the first AFTER FIELD; the user presses Escape.
        StderrCapture capture;
        QTest::keyClick(table->cellEditor(), Qt::Key_Escape);
        QVERIFY(!table->isPasting());
        // Escape ended the paste only: the window was not asked to close.
        QVERIFY(capture.linesContaining("FglForm::keyPressEvent/ESC").isEmpty());
        QVERIFY(capture.linesContaining("DenyClose").isEmpty());
    } else if (stopBy == u"jump"_s) {
        // The program's AFTER FIELD of artnr sends the cursor to preis.
        QCOMPARE(array.takeReplies().first().id, kAfterArtnr);
        table->setCurrentField(1, 3, false);
        array.takeReplies();
        array.handler->waitForEvent();
    }
    array.answerUntilQuiet();
    QVERIFY(!table->isPasting());
    QCOMPARE(array.toastTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    for (int column = 0; column < typed.size(); ++column) {
        const bool inEditor = table->currentIndex() == table->model()->index(0, column) && table->cellEditor();
        const QString shown = inEditor ? qobject_cast<LineEdit *>(table->cellEditor())->text() : array.cell(0, column);
        QCOMPARE(shown, typed.at(column));
    }
}

void TestTablePaste::cellDropRaisesDragDrop()
{
    ArticleArray array({.input = false, .arrCount = 3, .rows = {{u"A1"_s, u"Schraube"_s, u"0.10"_s}}});
    QVERIFY(array.ready);
    array.handler->setEvent(u"ON_ACTION_EVENT"_s, u"dragdrop"_s, u"51"_s);
    TableView *table = array.table;
    QVERIFY(table->handlesDragDrop());
    const QRect target = table->visualRect(table->model()->index(0, 2));

    // A cell of another table of the same form, dropped on A1's price.
    TableView other(array.form);
    other.setTableName(u"s_lager"_s);
    QMimeData fromOther;
    setCellMimeData(&fromOther, {u"s_lager"_s, u"4"_s, u"ort"_s});
    QVERIFY(table->acceptsDrop(&other, &fromOther));
    QVERIFY(table->dropCells(&fromOther, target.center()));
    QCOMPARE(array.form->lastTableDrop(),
             (QStringList{u"s_lager"_s, u"4"_s, u"ort"_s, u"s_art"_s, u"1"_s, u"preis"_s}));
    QCOMPARE(array.answerUntilQuiet(), QStringList{u"51"_s});

    // The cell dropped on itself raises nothing.
    QMimeData itself;
    setCellMimeData(&itself, table->cellReference(table->model()->index(0, 2)));
    QVERIFY(!table->dropCells(&itself, target.center()));
    QVERIFY(array.answerUntilQuiet().isEmpty());

    // A table of another window is no source.
    FglForm elsewhere(u"w_other"_s);
    TableView stranger(&elsewhere);
    QVERIFY(!table->acceptsDrop(&stranger, &fromOther));

    // A drag carries the pressed cell's reference.
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, target.center());
    std::unique_ptr<QMimeData> dragged(table->model()->mimeData({}));
    QCOMPARE(cellDataFromMime(dragged.get()), (QStringList{u"s_art"_s, u"1"_s, u"preis"_s}));
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, target.center());
}

QTEST_MAIN(TestTablePaste)
#include "tst_tablepaste.moc"
