/*
 * Checks the combo box commands of a ScreenHandler: adding, removing and clearing items, and the
 * queries answered through the fglFormResponse signal. Most tests load a fixture form with
 * programWithCombo(), change the list through the handler and read it back with ask() or directly
 * from the widget. ask() sends one query and lets answerOf() unwrap the XML reply, so tests
 * compare plain texts. A missing, doubled or malformed reply becomes a descriptive text that fails
 * the comparison.
 */
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/fields/combobox.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/tableview.h"

#include "screenprogram.h"

#include <QApplication>
#include <QDomDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Field ids of the customer list form: the table's columns 0 to 2, the combo box "country" 3 and the line
// edit "remark" 4.
constexpr int comboId = 3;
// A field that exists but holds no list, used to check the default answers.
constexpr int editId = 4;
constexpr int nameColumnId = 1;

// The field ids above belong to the default form. columnComboBoxSharesItsList() loads another form
// and addresses its column as 1.
std::unique_ptr<ScreenHandler> programWithCombo(const QString &form = u"array_form.xml"_s)
{
    auto handler = startedScreenProgram(1, 100);
    openAndDisplayFixtureForm(*handler, u"w_arr"_s, u"f_arr"_s, form);
    return handler;
}

// Finds the widget by column name instead of field id, so a test can inspect the list without the
// query commands. Returns null when the current form has no such combo box.
ComboBox *countryCombo(ScreenHandler *handler)
{
    for (ComboBox *combo : handler->currentForm()->findChildren<ComboBox *>()) {
        if (combo->colName == u"country"_s)
            return combo;
    }
    return nullptr;
}

// The value of the one answer the controller sent since the spy began; an error text otherwise.
QString answerOf(const QSignalSpy &replies)
{
    // Tested first because first() below needs a non-empty list.
    if (replies.size() != 1)
        return u"<%1 replies>"_s.arg(replies.size());
    const QString reply = replies.first().first().toString();
    QDomDocument document;
    if (!document.setContent(reply))
        return u"<not XML: %1>"_s.arg(reply);
    const QDomElement root = document.documentElement();
    const QDomNodeList values = root.firstChildElement(u"SVS"_s).elementsByTagName(u"SV"_s);
    // A reply without an SVS element yields an empty value list and is rejected here too.
    if (root.tagName() != u"TRIGGERED"_s || root.attribute(u"ID"_s) != u"-123"_s || values.size() != 1)
        return u"<not one answer: %1>"_s.arg(reply);
    // An empty SV gives an empty string, which is the expected answer for a position outside the
    // list. The error texts above are never empty, so the two cannot be confused.
    return values.at(0).toElement().text();
}

enum Query { Count, Name, Text, IndexOf, ColumnName, TableName };

// The argument is a position for Name and Text, a text for IndexOf, and unused otherwise. The spy
// lives only for this call and no event loop runs, so the handler must reply before its method
// returns.
QString ask(ScreenHandler *handler, Query query, int fieldId, const QVariant &argument = QVariant())
{
    QSignalSpy replies(handler, &ScreenHandler::fglFormResponse);
    switch (query) {
    case Count:
        handler->getItemCountComboBox(fieldId);
        break;
    case Name:
        handler->getItemNameComboBox(fieldId, argument.toInt());
        break;
    case Text:
        handler->getItemTextComboBox(fieldId, argument.toInt());
        break;
    case IndexOf:
        handler->getIndexOfComboBox(fieldId, argument.toString());
        break;
    case ColumnName:
        handler->getColumnNameComboBox(fieldId);
        break;
    case TableName:
        handler->getTableNameComboBox(fieldId);
        break;
    }
    return answerOf(replies);
}

} // namespace

class TestComboBoxCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void queries_data();
    void queries();
    void removeTakesTheFirstMatchingText();
    void clear();
    void columnComboBoxSharesItsList();
    void answersAreEscaped();
    void withoutFormEveryQueryAnswersItsDefault();
};

// Qt Test runs this after every test function and every data row, also after a failure, so no form
// window is left for the next one.
void TestComboBoxCommands::cleanup()
{
    deleteFormWindows();
}

void TestComboBoxCommands::queries_data()
{
    QTest::addColumn<int>("query");
    QTest::addColumn<int>("fieldId");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("answer");

    // The rows run against the two items that queries() adds: value A with text Alpha, then B with
    // Beta.
    QTest::newRow("count") << int(Count) << comboId << QVariant() << u"2"_s;
    QTest::newRow("value at position 1") << int(Name) << comboId << QVariant(1) << u"A"_s;
    QTest::newRow("text at position 2") << int(Text) << comboId << QVariant(2) << u"Beta"_s;
    // Name and Text count from 1, so with two items the positions 0 and 3 lie just outside and
    // give an empty text.
    QTest::newRow("value at position 0") << int(Name) << comboId << QVariant(0) << QString();
    QTest::newRow("text beyond the last") << int(Text) << comboId << QVariant(3) << QString();
    // Text finds Beta at position 2, but IndexOf reports 1: add one to its answer before passing
    // it to Name or Text.
    QTest::newRow("position of a text is 0-based")
        << int(IndexOf) << comboId << QVariant(u"Beta"_s) << u"1"_s;
    QTest::newRow("texts compare case-sensitively")
        << int(IndexOf) << comboId << QVariant(u"beta"_s) << u"-1"_s;
    QTest::newRow("values are not searched") << int(IndexOf) << comboId << QVariant(u"B"_s) << u"-1"_s;
    // For a field that is not a combo box, the numeric queries answer -1 and the text queries an
    // empty text.
    QTest::newRow("count of a line edit") << int(Count) << editId << QVariant() << u"-1"_s;
    QTest::newRow("position in a line edit") << int(IndexOf) << editId << QVariant(u"Beta"_s) << u"-1"_s;
    QTest::newRow("text of a line edit") << int(Text) << editId << QVariant(1) << QString();
    QTest::newRow("count of a table column") << int(Count) << nameColumnId << QVariant() << u"-1"_s;
    QTest::newRow("count of no field") << int(Count) << -1 << QVariant() << u"-1"_s;
    QTest::newRow("count of an id beyond the fields") << int(Count) << 99 << QVariant() << u"-1"_s;
    QTest::newRow("column name") << int(ColumnName) << comboId << QVariant() << u"country"_s;
    QTest::newRow("table name") << int(TableName) << comboId << QVariant() << u"adr"_s;
    QTest::newRow("table name of a table column")
        << int(TableName) << nameColumnId << QVariant() << QString();
}

void TestComboBoxCommands::queries()
{
    QFETCH(int, query);
    QFETCH(int, fieldId);
    QFETCH(QVariant, argument);
    auto handler = programWithCombo();
    handler->addComboBoxItem(comboId, u"A"_s, u"Alpha"_s);
    handler->addComboBoxItem(comboId, u"B"_s, u"Beta"_s);

    // The warning is announced only for id 99, because a test fails when an announced message does
    // not arrive. The row with -1 therefore gets none.
    if (fieldId == 99)
        QTest::ignoreMessage(QtWarningMsg, "Invalid FieldId");
    QFETCH(QString, answer);
    QCOMPARE(ask(handler.get(), Query(query), fieldId, argument), answer);
}

void TestComboBoxCommands::removeTakesTheFirstMatchingText()
{
    auto handler = programWithCombo();
    for (const char *value : {"1", "2", "3"})
        handler->addComboBoxItem(comboId, QString::fromLatin1(value),
                                 value[0] == '2' ? u"Other"_s : u"Twin"_s);
    ComboBox *combo = countryCombo(handler.get());

    handler->removeComboBoxItem(comboId, u"2"_s); // a value, not a text: nothing goes
    QCOMPARE(combo->count(), 3);
    handler->removeComboBoxItem(comboId, u"Twin"_s);
    QCOMPARE(combo->count(), 2);
    // The texts were Twin, Other, Twin for the values 1, 2, 3. Only value 1 went, so the later
    // twin is still there.
    QCOMPARE(combo->itemData(0).toString(), u"2"_s);
    QCOMPARE(combo->itemData(1).toString(), u"3"_s);
}

void TestComboBoxCommands::clear()
{
    auto handler = programWithCombo();
    handler->addComboBoxItem(comboId, u"A"_s, u"Alpha"_s);
    // An id that names no field leaves the list alone, so the count stays at 1.
    handler->clearComboBox(-1);
    QCOMPARE(ask(handler.get(), Count, comboId), u"1"_s);
    handler->clearComboBox(comboId);
    QCOMPARE(ask(handler.get(), Count, comboId), u"0"_s);
}

void TestComboBoxCommands::columnComboBoxSharesItsList()
{
    auto handler = programWithCombo(u"combo_column_form.xml"_s);
    auto *table = handler->currentForm()->findChild<TableView *>(u"s_pos"_s);
    QVERIFY(table);
    auto *delegate = qobject_cast<LineEditDelegate *>(table->itemDelegateForColumn(1));
    QVERIFY(delegate);
    auto *items = qobject_cast<ComboBox *>(delegate->templateEditor());
    QVERIFY(items);
    // These two items come from the form itself, before any command has run.
    QCOMPARE(items->count(), 2);

    // The column's list lives in the delegate's template editor. The commands change it in place,
    // so the pointer taken above stays usable.
    handler->clearComboBox(1);
    QCOMPARE(items->count(), 0);
    handler->addComboBoxItem(1, u"kg"_s, u"Kilogram"_s);
    QCOMPARE(items->count(), 1);
    QCOMPARE(items->itemText(0), u"Kilogram"_s);
    QCOMPARE(items->itemData(0).toString(), u"kg"_s);
    // The questions answer only for combo-box fields of their own.
    QCOMPARE(ask(handler.get(), Count, 1), u"-1"_s);
}

void TestComboBoxCommands::answersAreEscaped()
{
    auto handler = programWithCombo();
    handler->addComboBoxItem(comboId, u"a&b"_s, u"<Zürich & \"Bern\">"_s);
    // The raw replies are compared here instead of using ask(), since parsing the XML would undo
    // the very escaping under test. The ampersand and the opening angle bracket are escaped;
    // quotes and the closing bracket stay as they are.
    QSignalSpy replies(handler.get(), &ScreenHandler::fglFormResponse);

    handler->getItemTextComboBox(comboId, 1);
    handler->getItemNameComboBox(comboId, 1);

    QCOMPARE(replies.size(), 2);
    QCOMPARE(replies.at(0).first().toString(),
             u"<TRIGGERED ID=\"-123\"><SVS><SV>&lt;Zürich &amp; \"Bern\"></SV></SVS></TRIGGERED>"_s);
    QCOMPARE(replies.at(1).first().toString(),
             u"<TRIGGERED ID=\"-123\"><SVS><SV>a&amp;b</SV></SVS></TRIGGERED>"_s);
}

void TestComboBoxCommands::withoutFormEveryQueryAnswersItsDefault()
{
    ScreenHandler handler;
    handler.setIdentity(1, 100);
    QCOMPARE(ask(&handler, Count, comboId), u"-1"_s);
    QCOMPARE(ask(&handler, IndexOf, comboId, u"x"_s), u"-1"_s);
    QCOMPARE(ask(&handler, Name, comboId, 1), QString());
    QCOMPARE(ask(&handler, ColumnName, comboId), QString());
    // Query has no entry for this command, so it gets its own spy. The count of 1 at the end is
    // this one reply, which shows that adding an item without a form sends nothing.
    QSignalSpy replies(&handler, &ScreenHandler::fglFormResponse);
    handler.fornameComboBox(u"country"_s);
    QCOMPARE(answerOf(replies), u"-1"_s);
    handler.addComboBoxItem(comboId, u"A"_s, u"Alpha"_s); // nothing to change, nothing sent
    QCOMPARE(replies.size(), 1);
}

QTEST_MAIN(TestComboBoxCommands)
#include "tst_comboboxcommands.moc"
