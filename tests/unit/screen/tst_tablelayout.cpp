// A screen-array table keeps the user's layout in the form's settings group: widths by column name,
// the header state (order, hidden columns) only while the table's columns are the ones it was saved
// for, and the sort the user asked the program for with a header click (ON KEY F29). Driven through the
// screen controller as a program drives it, on the article list s_art (artnr, bez, preis).

#include "../../support/stderrcapture.h"
#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "core/settings/lastsortanswer.h"
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/fields/label.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include "screenprogram.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDomDocument>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Each test builds an ArticleProgram, which plays the program's side: it builds the form, fills
// the array, waits for input and shows the window. The test then works the header as a user would
// and checks three places: the replies caught by the signal spy, the keys in the settings group,
// and the lines added to settings.log. A mark, the log's length taken just before the step under
// test, keeps earlier lines out of the counts. init() empties the settings before a test, so a
// layout is found again only if the same test saved it.
const QString kGroup = u"f_art"_s;
// The id given to the program's sort key event. A header click must come back as a reply with
// exactly this id.
const QString kSortKeyId = u"31"_s;

QString settingsLogText()
{
    // Entries may still be pending in the writer, so they are flushed before the file is read. A
    // file that cannot be opened counts as an empty log, which gives a mark of 0.
    NYX::flushDiagnosticLogs();
    QFile file(NYX::writableTmpDir() + u"/settings.log"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The lines of settings.log written since the mark that contain the fragment.
QStringList logLinesSince(qsizetype mark, const QString &fragment)
{
    // The mark counts characters of the decoded text, not bytes of the file, so it must come from
    // settingsLogText().size(). A mark at the end of the log gives an empty list.
    QStringList lines;
    for (const QString &line : settingsLogText().mid(mark).split(u'\n')) {
        if (line.contains(fragment))
            lines.append(line);
    }
    return lines;
}

// The article list in a DISPLAY ARRAY of three rows, optionally with ON KEY F29 as event 31, shown and
// restored (the form restores its tables right after it is shown).
class ArticleProgram
{
public:
    explicit ArticleProgram(bool withSortKey, const QString &formText = screenFixtureText(u"article_form.xml"_s))
        : handler(startedScreenProgram(1, 100))
    {
        // The order follows a program's run: window, form, header texts, dialog options, events,
        // rows, and only then waiting for input. currentForm() and the table lookup need the form
        // that handleXMLForm has built.
        handler->createWindow(u"w_art"_s, QString(), 0, 0, 0, 0, u"f_art"_s, u"1"_s);
        handler->handleXMLForm(u"w_art"_s, formText, true);
        // The program writes the column headers into the header labels.
        handler->setFieldBuffer({u"h_artnr"_s, u"h_bez"_s, u"h_preis"_s}, {u"Art.-Nr."_s, u"Bez"_s, u"Preis"_s}, 0);
        handler->setFormOpts(u"DISPLAYARRAY"_s, true, 0);
        handler->setFormOpts(u"DISPLAYARRAY"_s, u"ARRCOUNT"_s, 3);
        handler->setFormOpts(u"DISPLAYARRAY"_s, u"MAXARRSIZE"_s, 10);
        // Without this registration the dialog has no sort key, which is the case
        // headerClickWithoutSortKeyStoresNothing needs.
        if (withSortKey)
            handler->setEvent(u"ONKEY_EVENT"_s, u"3028"_s, kSortKeyId);
        handler->setScreenRecordEnabled(u"s_art.*"_s, true, false);
        handler->setArrayBuffer(0, u"s_art.*"_s, {u"A1"_s, u"Schraube"_s, u"0.10"_s});
        handler->setArrayBuffer(1, u"s_art.*"_s, {u"A2"_s, u"Mutter"_s, u"0.05"_s});
        handler->setArrayBuffer(2, u"s_art.*"_s, {u"A3"_s, u"Scheibe"_s, u"0.02"_s});
        form = handler->currentForm();
        table = form->findChild<TableView *>(u"s_art"_s);
        // The spy starts before the program waits for input, so it also sees replies sent while
        // the form is being shown.
        replies = std::make_unique<QSignalSpy>(handler.get(), &ScreenHandler::fglFormResponse);
        handler->waitForEvent();
        form->show();
        // Callers must check this flag before they use the table, as a constructor cannot end the
        // test. A missing table makes it false before the pointer is used. Waiting for the restore
        // matters too: a restore that came later could overwrite what the test does to the header.
        exposed = table && QTest::qWaitForWindowExposed(form) &&
                  QTest::qWaitFor([this] { return table->isLayoutRestored(); });
    }

    // Takes the logical column index. The position is looked up in the header, so the click meets
    // the right column even after columns were moved. It is sent to the viewport, where a header
    // view receives its mouse events.
    void clickHeader(int section)
    {
        QHeaderView *header = table->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }

    // Declared before the spy, so it is destroyed after the spy that watches it. The form and
    // table pointers are only borrowed; nothing in this class deletes them.
    std::unique_ptr<ScreenHandler> handler;
    FglForm *form = nullptr;
    TableView *table = nullptr;
    std::unique_ptr<QSignalSpy> replies;
    bool exposed = false;
};

// The article form, with a fourth column added after the others.
QString articleForm(bool withFourthColumn)
{
    // The new column goes in front of the closing tag, so artnr, bez and preis keep the logical
    // indexes 0, 1 and 2 and only the column count and the list of names change.
    QString text = screenFixtureText(u"article_form.xml"_s);
    if (withFourthColumn)
        text.replace(u"</Table>"_s, u"<TableColumn name=\"s_art.menge\" colName=\"menge\" sqlType=\"INTEGER\" "
                                    u"fieldId=\"6\"><Edit width=\"6\"/></TableColumn></Table>"_s);
    return text;
}

} // namespace

class TestTableLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void headerClickStoresTheSortAndAsksTheProgram();
    void headerClickWithoutSortKeyStoresNothing();
    void columnOrderAndWidthsSurviveANewForm();
    void savedStateIsTrustedOnlyForTheSameColumns_data();
    void savedStateIsTrustedOnlyForTheSameColumns();
    void sortRestoreAppliesDropsOrDefers();
    void widthChangesTheTableMakesItselfAreNotSaved();
    void headerMenuHidesAndResets();
};

void TestTableLayout::init()
{
    // Runs before each test function and each data row. A sort or column order left by an earlier
    // test would otherwise be restored into the next form.
    NYX::clearSettingsIni();
}

void TestTableLayout::cleanup()
{
    deleteFormWindows();
}

void TestTableLayout::headerClickStoresTheSortAndAsksTheProgram()
{
    ArticleProgram program(true);
    QVERIFY(program.exposed);
    const qsizetype mark = settingsLogText().size();
    // Taken before the click, so the stored time can only be equal or later. A missing
    // sortUpdatedAt reads as 0 and fails the comparison below.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();

    QCOMPARE(program.form->settingsKey(), kGroup);
    StderrCapture capture;
    program.clickHeader(1);
    QCOMPARE(takeReplyIds(*program.replies), QStringList{kSortKeyId});
    QCOMPARE(NYX::readSettingsFromIni(kGroup, u"sortIndicator"_s), u"ASC"_s);
    // The stored index counts from 0, while the answer for the program counts from 1: a click on
    // column 1 stores "1" and is answered as "2 ASC".
    QCOMPARE(NYX::readSettingsFromIni(kGroup, u"sortLogicalIndex"_s), u"1"_s);
    QVERIFY(NYX::readSettingsFromIni(kGroup, u"sortUpdatedAt"_s).toLongLong() >= before);
    QCOMPARE(logLinesSince(mark, u"TABLE sort-save group=f_art table=s_art logical=1 order=ASC"_s).size(), 1);
    QCOMPARE(capture.linesContaining("saveSortOrder: SAVES to group='f_art' AND formName='N/A' col=1").size(), 1);
    QCOMPARE(NYX::lastSortAnswer(kGroup), u"2 ASC"_s);

    // The program answered and waits again; the second click turns the order.
    program.handler->waitForEvent();
    program.clickHeader(1);
    QCOMPARE(takeReplyIds(*program.replies), QStringList{kSortKeyId});
    QCOMPARE(NYX::lastSortAnswer(kGroup), u"2 DESC"_s);
    // The rows stay in the program's order.
    QCOMPARE(program.table->model()->index(0, 1).data().toString(), u"Schraube"_s);
}

void TestTableLayout::headerClickWithoutSortKeyStoresNothing()
{
    ArticleProgram program(false);
    QVERIFY(program.exposed);
    QHeaderView *header = program.table->horizontalHeader();
    // A header view moves its arrow by itself on a click, so the old section is kept to check that
    // the table puts it back.
    const int arrowBefore = header->sortIndicatorSection();

    StderrCapture capture;
    program.clickHeader(2);
    QVERIFY(takeReplyIds(*program.replies).isEmpty());
    QCOMPARE(capture.linesContaining("saveSortOrder: no ON KEY F29 in this dialog -> ignoring header sort").size(), 1);
    QVERIFY(NYX::readSettingsFromIni(kGroup, u"sortIndicator"_s).isEmpty());
    // The arrow does not claim a sort nobody asked for.
    QCOMPARE(header->sortIndicatorSection(), arrowBefore);

    // A disabled table neither stores nor asks, even with the key registered.
    ArticleProgram withKey(true);
    QVERIFY(withKey.exposed);
    withKey.table->setEnabled(false);
    // Called directly because a disabled widget gets no mouse clicks. This reaches the check
    // inside saveSortOrder itself.
    withKey.table->saveSortOrder(1, Qt::AscendingOrder);
    QVERIFY(takeReplyIds(*withKey.replies).isEmpty());
    QVERIFY(NYX::readSettingsFromIni(kGroup, u"sortIndicator"_s).isEmpty());
}

void TestTableLayout::columnOrderAndWidthsSurviveANewForm()
{
    // The signature is the MD5 of table name, column count and column names, joined by bars. A
    // new, renamed or reordered column in the form therefore gives another signature. It uses the
    // column names (bez), while widths are kept under the label names (h_bez).
    const QString signature = QString::fromLatin1(
        QCryptographicHash::hash("s_art|3|artnr|bez|preis", QCryptographicHash::Md5).toHex());
    {
        ArticleProgram program(true);
        QVERIFY(program.exposed);
        QCOMPARE(program.table->schemaSignature(), signature);
        const qsizetype mark = settingsLogText().size();
        QHeaderView *header = program.table->horizontalHeader();
        // Moves the section at visual place 2 to place 0, so the user sees preis, artnr, bez. The
        // logical indexes stay as they were. The move alone must save the state, once.
        header->moveSection(2, 0);
        QCOMPARE(NYX::readSettingsFromIni(kGroup, u"s_art/columnCount"_s), u"3"_s);
        QCOMPARE(NYX::readSettingsFromIni(kGroup, u"s_art/schemaSignature"_s), signature);
        QVERIFY(!NYX::readSettingsBytes(kGroup, u"s_art/state"_s).isEmpty());
        QCOMPARE(logLinesSince(mark, u"TABLE state-save group=f_art table=s_art bytes="_s).size(), 1);

        // A border drag: many widths, one save when the button is released.
        for (int width = 100; width <= 140; width += 10)
            header->resizeSection(1, width);
        // Five resizes from 100 to 140 have happened, but nothing is stored while the drag goes
        // on. The release then writes only the last width.
        QVERIFY(NYX::readSettingsFromIni(kGroup, u"s_art/h_bez/columnWidth"_s).isEmpty());
        QTest::mouseRelease(header->viewport(), Qt::LeftButton);
        QCOMPARE(NYX::readSettingsFromIni(kGroup, u"s_art/h_bez/columnWidth"_s), u"140"_s);
        QCOMPARE(logLinesSince(mark, u"TABLE width-save"_s).size(), 1);
        QCOMPARE(logLinesSince(mark, u"TABLE width-save group=f_art table=s_art column=h_bez logical=1 width=140"_s)
                     .size(),
                 1);
        // A width changed just before the window goes still reaches the store.
        header->resizeSection(0, 77);
        // Lets the form accept the close, which must write the pending 77 without waiting for the
        // save delay.
        program.form->b_allowClose = true;
        QVERIFY(program.form->close());
        QCOMPARE(NYX::readSettingsFromIni(kGroup, u"s_art/h_artnr/columnWidth"_s), u"77"_s);
    }
    ArticleProgram again(true);
    QVERIFY(again.exposed);
    QHeaderView *header = again.table->horizontalHeader();
    // Visual place 0 shows logical column 2 again. sectionSize below takes logical indexes, so the
    // move does not change which width is checked.
    QCOMPARE(header->logicalIndex(0), 2);
    QCOMPARE(header->sectionSize(1), 140);
    QCOMPARE(header->sectionSize(0), 77);
}

void TestTableLayout::savedStateIsTrustedOnlyForTheSameColumns_data()
{
    QTest::addColumn<bool>("fourthColumn");
    QTest::addColumn<bool>("keepSchemaKeys");
    QTest::addColumn<bool>("orderRestored");

    QTest::newRow("same columns") << false << true << true;
    // A state with no schema keys beside it has nothing to be compared with and is still accepted.
    QTest::newRow("saved before the schema keys") << false << false << true;
    QTest::newRow("a column added") << true << true << false;
}

void TestTableLayout::savedStateIsTrustedOnlyForTheSameColumns()
{
    QFETCH(bool, fourthColumn);
    QFETCH(bool, keepSchemaKeys);
    QFETCH(bool, orderRestored);
    {
        ArticleProgram program(true);
        QVERIFY(program.exposed);
        program.table->horizontalHeader()->moveSection(2, 0);
        program.table->horizontalHeader()->resizeSection(1, 150);
        // Writes the width now, as this form goes away before the save delay is over.
        program.table->flushColumnWidths();
    }
    // Removes the first form before the second one opens. init() must not be called here, since it
    // would also erase the layout that the second form is to restore.
    cleanup();
    if (!keepSchemaKeys) {
        NYX::writeSettingsKeySet(kGroup, u"columnCount"_s, {});
        NYX::writeSettingsKeySet(kGroup, u"schemaSignature"_s, {});
    }
    const qsizetype mark = settingsLogText().size();
    ArticleProgram again(true, articleForm(fourthColumn));
    QVERIFY(again.exposed);
    QHeaderView *header = again.table->horizontalHeader();
    // The test fails both when a valid order is not restored and when an order saved for other
    // columns is applied.
    QCOMPARE(header->logicalIndex(0) == 2, orderRestored);
    // Widths are kept by column name whatever happened to the state.
    QCOMPARE(header->sectionSize(1), 150);
    const QStringList ignored = logLinesSince(mark, u"TABLE state-ignored group=f_art table=s_art"_s);
    // This comparison also guards the first() below, which must not be called on an empty list.
    QCOMPARE(ignored.size(), orderRestored ? 0 : 1);
    if (!orderRestored)
        QVERIFY2(ignored.first().contains(u"savedColumns=3 actualColumns=4"_s), qPrintable(ignored.first()));
}

void TestTableLayout::sortRestoreAppliesDropsOrDefers()
{
    ArticleProgram program(true);
    QVERIFY(program.exposed);
    QHeaderView *header = program.table->horizontalHeader();

    // Written after the form has done its own restore, so only the explicit call below reads these
    // values. Index 2 lies within the three columns and is applied.
    NYX::writeSettingsGroup(kGroup, {{u"sortIndicator"_s, u"DESC"_s}, {u"sortLogicalIndex"_s, u"2"_s}});
    qsizetype mark = settingsLogText().size();
    program.table->restoreSortOrder();
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(logLinesSince(mark, u"SORT restore apply group=f_art table=s_art idx=2 ind=DESC columns=3"_s).size(), 1);
    // Restoring stores nothing and asks the program nothing.
    QVERIFY(takeReplyIds(*program.replies).isEmpty());

    NYX::writeSettingsGroup(kGroup, {{u"sortIndicator"_s, u"ASC"_s}, {u"sortLogicalIndex"_s, u"5"_s}});
    mark = settingsLogText().size();
    program.table->restoreSortOrder();
    // Index 5 does not exist among three columns. The sort is dropped and the arrow left on column
    // 2 by the previous step is cleared; -1 means no arrow.
    QCOMPARE(header->sortIndicatorSection(), -1);
    QCOMPARE(logLinesSince(mark, u"SORT restore dropped group=f_art table=s_art idx=5 ind=ASC columns=3"_s).size(), 1);

    // A table whose header has no sections yet tries once more on the next turn of the event loop.
    TableView empty(program.form);
    empty.setTableName(u"s_leer"_s);
    mark = settingsLogText().size();
    empty.restoreSortOrder();
    QVERIFY(empty.isSortRestoreDeferred());
    QCOMPARE(logLinesSince(mark, u"SORT restore deferred group=f_art table=s_leer idx=5 ind=ASC (no columns yet)"_s).size(), 1);
    QTRY_COMPARE(logLinesSince(mark, u"SORT restore dropped group=f_art table=s_leer"_s).size(), 1);
}

void TestTableLayout::widthChangesTheTableMakesItselfAreNotSaved()
{
    ArticleProgram program(true);
    QVERIFY(program.exposed);
    QHeaderView *header = program.table->horizontalHeader();
    const qsizetype mark = settingsLogText().size();

    program.table->setEnabled(false);
    header->resizeSection(0, 91);
    // Enabled again before the flush, so the test shows that the width was passed over when it
    // changed and not just held back while the table was disabled.
    program.table->setEnabled(true);
    program.table->flushColumnWidths();
    QVERIFY(logLinesSince(mark, u"TABLE width-save"_s).isEmpty());

    // A column without header label has no name to keep its width under.
    TableView *table = program.table;
    Label *label = table->getColumnLabel(2);
    table->setColumnLabel(2, nullptr);
    header->resizeSection(2, 93);
    // The label is back before the flush for the same reason: a width noted during the resize
    // would now have a name and be written.
    table->setColumnLabel(2, label);
    table->flushColumnWidths();
    QVERIFY(logLinesSince(mark, u"TABLE width-save"_s).isEmpty());

    // An ordinary resize is saved after the delay.
    header->resizeSection(0, 95);
    QTRY_COMPARE(NYX::readSettingsFromIni(kGroup, u"s_art/h_artnr/columnWidth"_s), u"95"_s);
}

void TestTableLayout::headerMenuHidesAndResets()
{
    ArticleProgram program(true);
    QVERIFY(program.exposed);
    TableView *table = program.table;
    QHeaderView *header = table->horizontalHeader();
    // Measured before any change, with empty settings, as the value that resetLayout must bring
    // back.
    const int defaultWidth = header->sectionSize(1);
    header->resizeSection(1, defaultWidth + 40);
    header->moveSection(2, 0);
    table->flushColumnWidths();
    qsizetype mark = settingsLogText().size();

    table->showHeaderMenu(QPoint(10, 10));
    // showHeaderMenu returns while the menu is still open, so the test can find it as the active
    // popup and trigger its entries.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QStringList entries;
    for (QAction *action : menu->actions())
        entries.append(action->isSeparator() ? u"-"_s : action->text());
    // The columns are listed in logical order although preis was moved to the front, so entry 1 is
    // column 1 here.
    QCOMPARE(entries, (QStringList{u"Art.-Nr."_s, u"Bez"_s, u"Preis"_s, u"-"_s, u"Reset column widths"_s, u"-"_s,
                                   u"Reset table layout"_s}));
    QCOMPARE(logLinesSince(mark, u"TABLE menu-restore group=f_art table=s_art"_s).size(), 3);
    // "Bez" unchecked: hidden, stored in both visibility keys, header state saved.
    menu->actions().at(1)->trigger();
    QVERIFY(table->isColumnHidden(1));
    QCOMPARE(NYX::readSettingsFromIni(kGroup, u"s_art/h_bez/hideColumn"_s), u"1"_s);
    QCOMPARE(NYX::readSettingsFromIni(kGroup, u"h_bez/hideColumn"_s), u"1"_s);
    QCOMPARE(logLinesSince(mark, u"TABLE visibility-save group=f_art table=s_art column=h_bez hidden=1"_s).size(), 1);
    QCOMPARE(logLinesSince(mark, u"TABLE state-save group=f_art table=s_art"_s).size(), 1);
    menu->close();

    mark = settingsLogText().size();
    // Only h_bez had a stored width, hence stored=1. The key is set to 0 and not removed.
    table->resetSettings();
    QCOMPARE(NYX::readSettingsFromIni(kGroup, u"s_art/h_bez/columnWidth"_s), u"0"_s);
    QCOMPARE(logLinesSince(mark, u"TABLE width-reset group=f_art table=s_art stored=1"_s).size(), 1);

    mark = settingsLogText().size();
    table->resetLayout();
    // resetLayout undoes all three changes at once: the moved column, the hidden column and the
    // added 40 pixels. Both visibility keys become -1, which differs from the 1 stored for a
    // hidden column.
    QCOMPARE(header->logicalIndex(0), 0);
    QVERIFY(!table->isColumnHidden(1));
    QCOMPARE(header->sectionSize(1), defaultWidth);
    QCOMPARE(NYX::readSettingsFromIni(kGroup, u"s_art/h_bez/hideColumn"_s), u"-1"_s);
    QCOMPARE(NYX::readSettingsFromIni(kGroup, u"h_bez/hideColumn"_s), u"-1"_s);
    QCOMPARE(logLinesSince(mark, u"TABLE layout-reset group=f_art table=s_art"_s).size(), 1);
}

// Provides main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTableLayout)
#include "tst_tablelayout.moc"
