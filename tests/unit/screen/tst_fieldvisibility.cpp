/*
 * Builds real forms from fixture files and checks how the handler's by-name requests change the
 * widgets in them. init() loads both programs anew before each test and cleanup() closes and
 * destroys them, so a hidden or disabled widget cannot carry over to the next test. The tests send
 * a request to a handler, then read the state back from the table or edit found in that handler's
 * current form. Debug text on stderr counts as a result too, so a StderrCapture has to exist
 * before the call whose output is checked.
 */
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "support/stderrcapture.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/tableview.h"

#include "screenprogram.h"
#include "support/fixturefiles.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The window name is passed as the form name as well, which is why a warning checked below reads
// form='f_vis'. The window must be created first, because handleXMLForm() addresses it by name.
std::unique_ptr<ScreenHandler> programWith(const QString &window, const QString &fixture)
{
    auto handler = startedScreenProgram(3, 300);
    handler->createWindow(window, QString(), 0, 0, 0, 0, window, u"1"_s);
    handler->handleXMLForm(window, fixtureFileText(fixture), true);
    return handler;
}

} // namespace

// Relabelling, hiding and showing fields and table columns by name, and the field attributes.
class TestFieldVisibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void columnLabelMatchesTheNormalisedName_data();
    void columnLabelMatchesTheNormalisedName();
    void hiddenRequestsReachWidgetsAndColumns();
    void requestsDifferingInCaseActTwiceWithoutWarning();
    void unknownNameWarnsEvenWithoutTheFieldTrace();
    void elementHiddenFindsAFieldOrAColumn();
    void fieldAttributes_data();
    void fieldAttributes();
    void delegateAttributesReachTheColumn();
    void nothingHappensWithoutAWindow();

private:
    // Needs an open window in m_list, since currentForm() is dereferenced. Gives null when the
    // form holds no table, which init() rules out.
    TableView *table() const { return m_list->currentForm()->findChild<TableView *>(); }
    LineEdit *remark() const;

    std::unique_ptr<ScreenHandler> m_list;  // the customer list with header labels
    std::unique_ptr<ScreenHandler> m_array; // a table and two fields
};

void TestFieldVisibility::init()
{
    m_list = programWith(u"kundenliste"_s, u"forms/table_headers.xml"_s);
    m_array = programWith(u"f_vis"_s, u"screen/visibility_form.xml"_s);
    // The label tests dereference the label of column 1 without a check of their own. When a check
    // in init() fails, Qt Test skips the test function, so they do not run with a null label.
    QVERIFY(table() && table()->getColumnLabel(1));
    QVERIFY(remark());
}

void TestFieldVisibility::cleanup()
{
    m_list->closeAllWindows();
    m_array->closeAllWindows();
    m_list.reset();
    m_array.reset();
}

// Compares colName exactly, so finding the field does not depend on the name matching that the
// tests examine. Null means the form has no such field.
LineEdit *TestFieldVisibility::remark() const
{
    for (LineEdit *edit : m_array->currentForm()->findChildren<LineEdit *>()) {
        if (edit->colName == u"remark"_s)
            return edit;
    }
    return nullptr;
}

void TestFieldVisibility::columnLabelMatchesTheNormalisedName_data()
{
    // There is no column for the expected result: all four spellings have to end at table column
    // 1.
    QTest::addColumn<QString>("name");
    QTest::newRow("column name") << u"name"_s;
    QTest::newRow("mixed case, blanks and prefix") << u"  FORMONLY.Name "_s;
    QTest::newRow("header label's field") << u"formonly.h_name"_s;
    QTest::newRow("column widget's field") << u"s_kunde.name"_s;
}

void TestFieldVisibility::columnLabelMatchesTheNormalisedName()
{
    QFETCH(QString, name);
    // Taken before the request, to show afterwards that the neighbouring label kept its text.
    const QString first = table()->getColumnLabel(0)->text();
    StderrCapture capture;
    m_list->setColumnLabel(name, u"Kunde"_s);
    QCOMPARE(table()->getColumnLabel(1)->text(), u"Kunde"_s);
    QCOMPARE(table()->getColumnLabel(0)->text(), first);
    QVERIFY(capture.text().contains("DEBUG setColumnLabel: applied to TABLE column "));
    // The line break belongs to the pattern: without it, col=10 would match too.
    QVERIFY(capture.text().contains(" col=1\n"));
    QVERIFY(!capture.text().contains("WARNING"));
}

void TestFieldVisibility::hiddenRequestsReachWidgetsAndColumns()
{
    // One call carries two kinds of name: ort is the field of column 2, h_nr that of the label
    // above column 0. Column 1 gets no request and must stay visible.
    m_list->setFieldsHidden({{u"ort"_s, true}, {u"h_nr"_s, true}});
    QVERIFY(table()->isColumnHidden(2));
    // The header label's name hides the label and the column it heads.
    QVERIFY(table()->getColumnLabel(0)->isHidden());
    QVERIFY(table()->isColumnHidden(0));
    QVERIFY(!table()->isColumnHidden(1));

    m_list->setFieldHidden(u" ORT "_s, false);
    QVERIFY(!table()->isColumnHidden(2));
}

void TestFieldVisibility::requestsDifferingInCaseActTwiceWithoutWarning()
{
    StderrCapture capture;
    // Both are carried out in order: the last one wins.
    m_array->setFieldsHidden({{u"REMARK"_s, true}, {u"remark"_s, false}});
    QVERIFY(!remark()->isHidden());
    // The same two requests with the values swapped. The field was visible, and true now stands
    // last, so it ends hidden; the position in the list decides, not the spelling.
    m_array->setFieldsHidden({{u"remark"_s, false}, {u"Remark"_s, true}});
    QVERIFY(remark()->isHidden());
    QVERIFY(!capture.text().contains("WARNING"));
}

void TestFieldVisibility::unknownNameWarnsEvenWithoutTheFieldTrace()
{
    StderrCapture capture;
    m_array->setFieldsHidden({{u"  Nowhere "_s, true}, {u"   "_s, true}});
    // One warning for two requests: the name made of blanks alone is passed over silently. The
    // other is reported without its outer blanks but with its capital N.
    QCOMPARE(capture.linesContaining("WARNING").size(), 1);
    QVERIFY(capture.text().contains(
        "DEBUG setFieldHidden: WARNING - widget not found for 'Nowhere' (form='f_vis')\n"));
}

void TestFieldVisibility::elementHiddenFindsAFieldOrAColumn()
{
    m_array->setElementHidden(u" remark "_s, true);
    QVERIFY(remark()->isHidden());
    auto *cities = m_array->currentForm()->findChild<TableView *>();
    QVERIFY(cities);
    // The same call that hid a field now hides a column: city is column 2 of the table.
    m_array->setElementHidden(u"city"_s, true);
    QVERIFY(cities->isColumnHidden(2));
    m_array->setElementHidden(u"city"_s, false);
    QVERIFY(!cities->isColumnHidden(2));
}

void TestFieldVisibility::fieldAttributes_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("hidden on") << u"hidden"_s << u"1"_s << true << true;
    QTest::newRow("hidden in capitals") << u"HIDDEN"_s << u"1"_s << true << true;
    // Text that is no number does not switch the attribute on, so the field stays visible.
    QTest::newRow("hidden not a number") << u"hidden"_s << u"yes"_s << false << true;
    QTest::newRow("noshow on") << u"noshow"_s << u"1"_s << true << true;
    QTest::newRow("noentry on") << u"noentry"_s << u"1"_s << false << false;
    QTest::newRow("noentry off") << u"noentry"_s << u"0"_s << false << true;
    // Without a ring menu HIDEOPTION falls through and changes nothing.
    QTest::newRow("hideoption without menu") << u"HIDEOPTION"_s << u"Y"_s << false << true;
}

void TestFieldVisibility::fieldAttributes()
{
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(bool, hidden);
    QFETCH(bool, enabled);
    // Enabled by hand first, so that a disabled field afterwards can only come from the attribute.
    remark()->setEnabled(true);
    m_array->setAttributes(u"REMARK"_s, attribute, value);
    QCOMPARE(remark()->isHidden(), hidden);
    QCOMPARE(remark()->isEnabled(), enabled);
    // The noEntry flag has to agree with the enabled state: noentry 1 gives a disabled field with
    // the flag set, noentry 0 an enabled one without it.
    QCOMPARE(remark()->noEntry, !enabled);
}

void TestFieldVisibility::delegateAttributesReachTheColumn()
{
    auto *cities = m_array->currentForm()->findChild<TableView *>();
    QVERIFY(cities);
    // Attributes of a column land in its delegate, so the test reads them there. The cast gives
    // null for a delegate of another type.
    auto *city = qobject_cast<LineEditDelegate *>(cities->itemDelegateForColumn(2));
    QVERIFY(city);
    m_array->setAttributes(u"city"_s, u"noentry"_s, u"1"_s);
    QVERIFY(city->isReadOnly());
    m_array->setAttributes(u"city"_s, u"setcolor"_s, u"LightBlue"_s);
    // The colour name is stored in lower case, whatever case it was sent in.
    QCOMPARE(city->columnBackground(), u"lightblue"_s);
    m_array->setAttributes(u"city"_s, u"hidden"_s, u"1"_s);
    QVERIFY(cities->isColumnHidden(2));
    m_array->setAttributes(u"city"_s, u"hidden"_s, u"0"_s);
    QVERIFY(!cities->isColumnHidden(2));
    m_array->setAttributes(u"remark"_s, u"picture"_s, u"AA-99"_s);
    QCOMPARE(remark()->picture, u"AA-99"_s);
    QCOMPARE(remark()->inputMask(), u"AA-99"_s);
}

void TestFieldVisibility::nothingHappensWithoutAWindow()
{
    // No createWindow() follows, so this handler has no current form. Each call must return
    // without touching a widget.
    ScreenHandler empty;
    StderrCapture capture;
    empty.setFieldsHidden({{u"remark"_s, true}});
    empty.setElementHidden(u"remark"_s, true);
    empty.setAttributes(u"remark"_s, u"hidden"_s, u"1"_s);
    empty.setColumnLabel(u"name"_s, u"x"_s);
    QVERIFY(capture.text().contains("DEBUG setColumnLabel: ERROR - no current form\n"));
    QVERIFY(!capture.text().contains("widget not found"));
}

QTEST_MAIN(TestFieldVisibility)
#include "tst_fieldvisibility.moc"
