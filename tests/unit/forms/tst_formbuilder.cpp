/*
 * Checks how form XML becomes widgets. Apart from the direct check of the field sort, the tests
 * feed a layout to an FglForm, either from a fixture file or from markup put together by the
 * string helpers, and then inspect what the form exposes. setFormLayout does the building;
 * afterwards fieldWidgets holds the placed fields sorted by id, formFields the descriptors,
 * recordViews the screen records and formElements() the built widget tree. Widgets are often
 * looked up by object name, which comes from the column or table name in the markup. The tests
 * share no state, since each makes its own form, so they don't depend on their order.
 */
#include "forms/builder/formsplitter.h"
#include "forms/builder/xmlparser.h"
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/factory/widgetfactory.h"
#include "widgets/fields/edit.h"
#include "widgets/fields/formfield.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/tableview.h"

#include "support/xmldocument.h"
#include "webengineenvironment.h"

#include <QDomDocument>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

namespace {

// Chart views hold a web view.
const bool kWebEngineReady = prepareWebEngineForTests();

// Loads a layout from the folder compiled in as NYX_TEST_FIXTURES_DIR. A missing or malformed file
// ends the whole run through qFatal, because a document that did not load would make the tests
// fail later with misleading messages.
QDomDocument fixture(const char *name)
{
    QFile file(QStringLiteral(NYX_TEST_FIXTURES_DIR "/forms/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    QDomDocument document;
    if (!document.setContent(&file))
        qFatal("bad fixture %s", name);
    return document;
}

// Markup for one field that holds an Edit. Each arg() call replaces the lowest-numbered
// placeholder still left, so the order of the calls matters, and colName must not contain a
// percent sign followed by a digit.
QString editField(const QString &colName, int fieldId, int posX, int posY)
{
    return QStringLiteral(
               R"(<FormField colName="%1" fieldId="%2"><Edit width="5" posX="%3" posY="%4" gridWidth="5"/></FormField>)")
        .arg(colName)
        .arg(fieldId)
        .arg(posX)
        .arg(posY);
}

// Puts the content into a single grid, which is what gives the fields a place in the layout. A
// field directly below the form is built but not listed, see fieldOutsideLayoutIsNotListed.
QString gridForm(const QString &content)
{
    return QStringLiteral("<Form><Grid>%1</Grid></Form>").arg(content);
}

QStringList objectNames(const QList<QPointer<QObject>> &objects)
{
    QStringList names;
    for (const QPointer<QObject> &object : objects)
        names.append(object ? object->objectName() : QStringLiteral("<gone>"));
    return names;
}

// The plain labels (static texts) below a widget.
QList<QLabel *> staticLabels(const QWidget *root)
{
    QList<QLabel *> labels;
    const QList<QLabel *> all = root->findChildren<QLabel *>();
    for (QLabel *label : all) {
        // findChildren also returns objects of classes derived from QLabel. Comparing the meta
        // object keeps only those that are a QLabel itself.
        if (label->metaObject() == &QLabel::staticMetaObject)
            labels.append(label);
    }
    return labels;
}

// A screen controller that records the objects whose events it filters.
class RecordingHandler : public ScreenHandler
{
public:
    QList<QObject *> filtered;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the probe type sent by the test is recorded, so other events passing through the
        // filter while the form is built cannot blur the result.
        if (event->type() == QEvent::User)
            filtered.append(watched);
        // False lets the event go on to its target.
        return false;
    }
};

} // namespace

// A slot ending in _data fills the table for the test of the same name: Qt Test calls it first and
// then runs the test once for each row.
class TestFormBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldOrder_data();
    void fieldOrder();
    void fieldIdsOfFormOrderTheFieldList();
    void twoLabelledFields();
    void staticLabelKeepsItsGridPosition();
    void tableHeaderLabels();
    void arrayViews_data();
    void arrayViews();
    void recordViewsMerge();
    void folderAsWholeContent();
    void folderInsideGridStaysVisible();
    void hiddenGridHidesOnlyItsFields();
    void splitterBox();
    void delegatesFilteredByOwnScreenController();
    void fieldOutsideLayoutIsNotListed();
    void matrixSpansItsPageRows();
};

// The expected order is given as positions and not as ids, so that two entries with the same id
// can still be told apart.
void TestFormBuilder::fieldOrder_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<int>>("expected"); // positions in ids

    // Id 0 sits at position 1, id 1 at position 2 and id 2 at position 0, which gives 1, 2, 0.
    QTest::newRow("permuted") << QList<int>{2, 0, 1} << QList<int>{1, 2, 0};
    // The entries with -1 and -5 vanish. Of the rest, id 0 is at position 2 and id 1 at position
    // 0.
    QTest::newRow("negative dropped") << QList<int>{1, -1, 0, -5} << QList<int>{2, 0};
    // Id 0 at position 1 comes first, then both entries with id 1 in the order 0, 2, then id 2 at
    // position 3. A sort that is not stable could swap the equal pair.
    QTest::newRow("duplicate keeps document order") << QList<int>{1, 0, 1, 2} << QList<int>{1, 0, 2, 3};
    QTest::newRow("all zero") << QList<int>{0, 0, 0} << QList<int>{0, 1, 2};
    // The id is a sort key and not an index: 7 is larger than the list is long, yet its entry is
    // kept and comes last.
    QTest::newRow("id beyond length") << QList<int>{7, 0, 1} << QList<int>{1, 2, 0};
    QTest::newRow("empty") << QList<int>{} << QList<int>{};
}

void TestFormBuilder::fieldOrder()
{
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, expected);

    QList<QObject *> entries;
    // Deletes the entries when the test returns; the two lists only borrow the pointers.
    QObject owner;
    for (int id : ids) {
        auto *entry = new QObject(&owner);
        // Plain objects with a dynamic fieldId property are enough for the sort, so no form or
        // widget is needed here.
        entry->setProperty("fieldId", id);
        entries.append(entry);
    }
    QList<QObject *> wanted;
    for (int position : expected)
        wanted.append(entries.at(position));

    QCOMPARE(XmlParser::orderByFieldId(entries), wanted);
}

void TestFormBuilder::fieldIdsOfFormOrderTheFieldList()
{
    FglForm form(QStringLiteral("w_test"));
    // The ids in document order are 2, -1, 0, 1, 1. Sorted, that gives a, b, b2, c: x drops out
    // for its negative id, and b stays before b2 because equal ids keep their document order.
    form.setFormLayout(
        documentFrom(gridForm(editField("c", 2, 0, 0) + editField("x", -1, 10, 0) + editField("a", 0, 20, 0) +
                              editField("b", 1, 30, 0) + editField("b2", 1, 40, 0))));

    QCOMPARE(objectNames(form.fieldWidgets), (QStringList{"a", "b", "b2", "c"}));
    // The non-label list keeps document order and every placed field.
    QStringList constNames;
    for (QWidget *widget : std::as_const(form.constrainList))
        constNames.append(widget->objectName());
    QCOMPARE(constNames, (QStringList{"c", "x", "a", "b", "b2"}));
    // The field x has a descriptor too, although its negative id keeps it out of fieldWidgets.
    QCOMPARE(form.formFields.size(), 5);
}

void TestFormBuilder::twoLabelledFields()
{
    FglForm form(QStringLiteral("w_kunde"));
    form.setFormLayout(fixture("two_fields.xml"));

    QCOMPARE(form.fieldWidgets.size(), 2);
    for (const QPointer<QObject> &field : std::as_const(form.fieldWidgets))
        QVERIFY(qobject_cast<Edit *>(field.data()));
    QCOMPARE(objectNames(form.fieldWidgets), (QStringList{"name", "ort"}));

    QStringList texts;
    for (QLabel *label : staticLabels(form.formElements()))
        texts.append(label->text());
    QCOMPARE(texts, (QStringList{"Name:", "Ort:"})); // the ":" label made nothing
    QCOMPARE(form.formElements()->property("formWidth").toInt(), 40);
    QCOMPARE(form.formElements()->property("formHeight").toInt(), 2);
}

void TestFormBuilder::staticLabelKeepsItsGridPosition()
{
    FglForm form(QStringLiteral("w"));
    form.setFormLayout(documentFrom(gridForm(R"(<Label text="Name:" posX="4" posY="3" gridWidth="5"/>)"
                                             R"(<BlankLine text=" " posX="0" posY="4" gridWidth="1"/>)")));

    const QList<QLabel *> labels = staticLabels(form.formElements());
    QCOMPARE(labels.size(), 2);
    // The markup gives this label no fieldId. The expected 3 equals its posY, while posX 4 is kept
    // under its own name.
    QCOMPARE(labels.at(0)->property("fieldId").toInt(), 3);
    QCOMPARE(labels.at(0)->property("posX").toInt(), 4);
    // A blank line has no column name, so its object name is that of its element.
    QCOMPARE(labels.at(1)->objectName(), QStringLiteral("BlankLine"));
    QVERIFY(form.fieldWidgets.isEmpty()); // static labels are not fields
}

void TestFormBuilder::tableHeaderLabels()
{
    FglForm form(QStringLiteral("w_liste"));
    form.setFormLayout(fixture("table_headers.xml"));

    auto *table = form.findChild<TableView *>(QStringLiteral("s_kunde"));
    QVERIFY(table);
    QVERIFY(form.hasTable);
    // A form with this table in it gets no scroll area.
    QVERIFY(!form.formScrollArea());

    auto *nummer = form.findChild<Label *>(QStringLiteral("h_nr"));
    auto *name = form.findChild<Label *>(QStringLiteral("h_name"));
    auto *ort = form.findChild<Label *>(QStringLiteral("h_ort"));
    QVERIFY(nummer && name && ort);
    QCOMPARE(table->getColumnLabel(0), nummer);  // width 10 = 10
    QCOMPARE(table->getColumnLabel(1), name);    // width 20 within one of 21
    QCOMPARE(table->getColumnLabel(2), nullptr); // 8 is far from 30
    // Labels taken as column headers are hidden in the form, and h_ort, which matched no column,
    // stays. isHidden() is asked because the form is never shown here, so isVisible() would be
    // false for every widget.
    QVERIFY(nummer->isHidden());
    QVERIFY(name->isHidden());
    QVERIFY(!ort->isHidden());

    // Labels first (ids 0..2), then one delegate per column (ids 3..5).
    QCOMPARE(objectNames(form.fieldWidgets),
             (QStringList{"h_nr", "h_name", "h_ort", "s_kunde.nr", "s_kunde.name", "s_kunde.ort"}));
    for (int column = 0; column < 3; ++column) {
        // Each column has its own delegate, which knows its column number and its form. Delegates
        // are objects but not widgets, which is why fieldWidgets holds QObject pointers.
        auto *delegate = qobject_cast<LineEditDelegate *>(table->itemDelegateForColumn(column));
        QVERIFY(delegate);
        QCOMPARE(delegate->column(), column);
        QCOMPARE(delegate->form(), &form);
    }
    QCOMPARE(table->getColumnName(1), QStringLiteral("name"));
    // Three labels and three table columns have a descriptor each.
    QCOMPARE(form.formFields.size(), 6);
}

void TestFormBuilder::arrayViews_data()
{
    QTest::addColumn<QString>("tabName");
    QTest::addColumn<QString>("viewName"); // empty: the table itself is the view
    QTest::addColumn<QString>("chartKind");
    QTest::addColumn<bool>("tableHidden");

    QTest::newRow("graph") << "s_cust_graph"
                           << "KpiGraphWidget"
                           << "graph" << true;
    QTest::newRow("line") << "s_cust_line"
                          << "KpiGraphWidget"
                          << "line" << true;
    QTest::newRow("gantt") << "s_plan_gantt"
                           << "GanttWidget"
                           << "" << true;
    QTest::newRow("olap result") << "s_olap_result"
                                 << "OlapWidget"
                                 << "" << true;
    // This table is hidden although no view takes its place.
    QTest::newRow("olap meta") << "s_olap_meta"
                               << ""
                               << "" << true;
    // The same ending as in the row "olap result", but without the s_ prefix the table stays an
    // ordinary visible one.
    QTest::newRow("no s_ prefix") << "olap_result"
                                  << ""
                                  << "" << false;
    QTest::newRow("plain") << "s_kunde"
                           << ""
                           << "" << false;
}

void TestFormBuilder::arrayViews()
{
    QFETCH(QString, tabName);
    QFETCH(QString, viewName);
    QFETCH(QString, chartKind);
    QFETCH(bool, tableHidden);

    FglForm form(QStringLiteral("w"));
    form.setFormLayout(documentFrom(gridForm(
        QStringLiteral(
            R"(<Table tabName="%1" pageSize="3"><TableColumn colName="a" fieldId="0"><Edit width="5"/></TableColumn></Table>)")
            .arg(tabName))));

    // Searched from the form and not from formElements(), because a table replaced by a view need
    // not be part of the layout any more.
    auto *table = form.findChild<TableView *>(tabName);
    QVERIFY(table);
    QCOMPARE(table->isHidden(), tableHidden);
    QVERIFY(form.hasTable);
    const QStringList placeholderNames{"KpiGraphWidget", "GanttWidget", "OlapWidget"};
    for (const QString &name : placeholderNames) {
        QWidget *view = form.formElements()->findChild<QWidget *>(name);
        // Checks both directions: the expected view must exist and the others must not. With an
        // empty viewName none of the three may exist.
        QCOMPARE(view != nullptr, name == viewName);
        if (view) {
            QCOMPARE(view->property("chartKind").toString(), chartKind);
            // The view refers to the hidden table through this property, which must hold the very
            // table found above.
            QCOMPARE(view->property("arrayTable").value<QObject *>(), table);
        }
    }
    // Only the Gantt board keeps its hidden table in the form's layout beside it.
    if (tabName == QLatin1String("s_plan_gantt"))
        QVERIFY(form.formElements()->isAncestorOf(table));
}

void TestFormBuilder::recordViewsMerge()
{
    FglForm form(QStringLiteral("w"));
    form.setFormLayout(documentFrom(R"(<Form>
        <RecordView tabName="s_pos"><Link colName="nr" fieldIdRef="3"/><Link colName="menge" fieldIdRef="4"/></RecordView>
        <RecordView tabName="kopf"><Link colName="kdnr" fieldIdRef="0"/></RecordView>
        <RecordView tabName="s_pos"><Link colName="preis" fieldIdRef="5"/><Other colName="x"/></RecordView>
        <RecordView tabName="leer"/>
    </Form>)"));

    // The two s_pos elements become one record with the links in document order: nr and menge from
    // the first, preis from the second. The element Other is no Link and adds nothing, and leer
    // has no links and so gets no entry, which leaves s_pos and kopf.
    QCOMPARE(form.recordViews.size(), 2);
    QCOMPARE(form.recordViews.value("s_pos"), (QList<RecordViewLink>{{"nr", 3}, {"menge", 4}, {"preis", 5}}));
    QCOMPARE(form.recordViews.value("kopf"), (QList<RecordViewLink>{{"kdnr", 0}}));

    // A new layout starts with no screen records.
    form.setFormLayout(documentFrom("<Form/>"));
    QVERIFY(form.recordViews.isEmpty());
}

void TestFormBuilder::folderAsWholeContent()
{
    FglForm form(QStringLiteral("w_artikel"));
    form.setFormLayout(fixture("folder_pages.xml"));

    // The parser is itself the widget that holds the built content, so its layout and children can
    // be inspected directly.
    auto *builder = qobject_cast<XmlParser *>(form.formElements());
    QVERIFY(builder);
    // A form whose whole content is a folder gets a horizontal box with the tab widget as its
    // single item.
    auto *top = qobject_cast<QHBoxLayout *>(builder->layout());
    QVERIFY(top);
    QCOMPARE(top->count(), 1);
    auto *folder = qobject_cast<QTabWidget *>(top->itemAt(0)->widget());
    QVERIFY(folder);
    QCOMPARE(folder->count(), 2);
    QCOMPARE(folder->tabText(0), QStringLiteral("Allgemein"));
    QCOMPARE(folder->tabText(1), QStringLiteral("Preise"));
    QCOMPARE(folder->accessibleName(), QStringLiteral("Folder"));

    QCOMPARE(form.fieldWidgets.size(), 2);
    auto *nr = qobject_cast<QWidget *>(form.fieldWidgets.at(0).data());
    auto *preis = qobject_cast<QWidget *>(form.fieldWidgets.at(1).data());
    // Fields on different pages share one list, but each widget must lie on the page that declared
    // it.
    QVERIFY(folder->widget(0)->isAncestorOf(nr));
    QVERIFY(folder->widget(1)->isAncestorOf(preis));
    QVERIFY(qobject_cast<QGridLayout *>(folder->widget(0)->layout()));
    // No stray widgets left beside the folder.
    QCOMPARE(builder->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

void TestFormBuilder::folderInsideGridStaysVisible()
{
    FglForm form(QStringLiteral("w"));
    // The ids follow the document order, so positions 0, 1 and 2 of fieldWidgets are a before the
    // folder, b inside it and c after it.
    form.setFormLayout(documentFrom(gridForm(editField("a", 0, 0, 0) + R"(<Folder><Page text="Eins"><Grid>)" +
                                             editField("b", 1, 0, 0) + R"(</Grid></Page></Folder>)" +
                                             editField("c", 2, 10, 0))));

    auto *folder = form.formElements()->findChild<QTabWidget *>();
    QVERIFY(folder);
    QVERIFY(form.formElements()->isAncestorOf(folder));
    auto *a = qobject_cast<QWidget *>(form.fieldWidgets.at(0).data());
    auto *b = qobject_cast<QWidget *>(form.fieldWidgets.at(1).data());
    auto *c = qobject_cast<QWidget *>(form.fieldWidgets.at(2).data());
    QVERIFY(folder->widget(0)->isAncestorOf(b));
    // The field after the folder goes back into the grid around it.
    QCOMPARE(c->parentWidget(), a->parentWidget());
}

void TestFormBuilder::hiddenGridHidesOnlyItsFields()
{
    FglForm form(QStringLiteral("w"));
    // One arg() call with both texts replaces the placeholders in a single pass, so the text put
    // in for the first is not searched for the second.
    form.setFormLayout(
        documentFrom(QStringLiteral("<Form><VBox><Grid hidden=\"1\">%1</Grid><Grid>%2</Grid></VBox></Form>")
                         .arg(editField("a", 0, 0, 0), editField("b", 1, 0, 0))));

    QCOMPARE(form.fieldWidgets.size(), 2);
    // isHidden() reads the widget's own flag, so this shows that the field itself was hidden and
    // not merely a parent.
    QVERIFY(qobject_cast<QWidget *>(form.fieldWidgets.at(0).data())->isHidden());
    QVERIFY(!qobject_cast<QWidget *>(form.fieldWidgets.at(1).data())->isHidden());
}

void TestFormBuilder::splitterBox()
{
    FglForm form(QStringLiteral("w"));
    form.setFormLayout(documentFrom(
        QStringLiteral(
            R"(<Form><HBox style="splitter"><Grid>%1</Grid>)"
            R"(<Table tabName="s_pos" pageSize="2"><TableColumn colName="x" fieldId="1"><Edit width="4"/></TableColumn></Table>)"
            R"(</HBox></Form>)")
            .arg(editField("a", 0, 0, 0))));

    auto *splitter = form.formElements()->findChild<FormSplitter *>();
    QVERIFY(splitter);
    // One pane for each child of the box, in document order: the grid first, then the table.
    QCOMPARE(splitter->count(), 2);
    QVERIFY(splitter->widget(0)->isAncestorOf(qobject_cast<QWidget *>(form.fieldWidgets.at(0).data())));
    QCOMPARE(splitter->widget(1), form.findChild<TableView *>(QStringLiteral("s_pos")));
    // Laying out the panes while building must not count as a move by the user.
    QVERIFY(!splitter->userMoved());
    // QSplitter lets its children collapse by default, so the builder has to switch this off to
    // keep a pane from being dragged down to nothing.
    QVERIFY(!splitter->childrenCollapsible());
}

void TestFormBuilder::delegatesFilteredByOwnScreenController()
{
    // Both handlers are declared before the form, so the form and its delegates are destroyed
    // first, while the handler that filters their events still exists.
    RecordingHandler own;
    RecordingHandler newer; // the controller made last is not the form's
    FglForm form(QStringLiteral("w"));
    // Set before the layout, so that the form already has its controller when the delegates are
    // made.
    form.setScreenHandler(&own);
    form.setFormLayout(documentFrom(gridForm(
        R"(<Table tabName="s_a" pageSize="1"><TableColumn colName="x" fieldId="0"><Edit width="4"/></TableColumn></Table>)")));

    auto *table = form.findChild<TableView *>(QStringLiteral("s_a"));
    QVERIFY(table);
    QAbstractItemDelegate *delegate = table->itemDelegateForColumn(0);
    QVERIFY(delegate);
    QEvent probe(QEvent::User);
    // sendEvent delivers at once and runs the installed event filters first, so the recorded list
    // is complete when it returns, with no event loop needed.
    QCoreApplication::sendEvent(delegate, &probe);
    QCOMPARE(own.filtered, (QList<QObject *>{delegate}));
    QVERIFY(newer.filtered.isEmpty());
}

void TestFormBuilder::fieldOutsideLayoutIsNotListed()
{
    FglForm form(QStringLiteral("w"));
    // No grid or box surrounds the field. It is still built and gets a descriptor, but in spite of
    // its valid id 0 it is missing from fieldWidgets, and its widget is hidden.
    form.setFormLayout(documentFrom(QStringLiteral("<Form>%1</Form>").arg(editField("a", 0, 0, 0))));

    QVERIFY(form.fieldWidgets.isEmpty());
    QCOMPARE(form.formFields.size(), 1);
    QVERIFY(form.formFields.at(0)->widget()->isHidden());
}

void TestFormBuilder::matrixSpansItsPageRows()
{
    const QString matrix = QStringLiteral(
        R"(<Matrix colName="pos" fieldId="0" pageSize="3"><Edit width="6" posX="2" posY="1" gridWidth="6"/></Matrix>)");
    FglForm form(QStringLiteral("w"));
    form.setFormLayout(documentFrom(gridForm(matrix)));

    QCOMPARE(form.fieldWidgets.size(), 1);
    auto *widget = qobject_cast<QWidget *>(form.fieldWidgets.at(0).data());
    QVERIFY(widget);
    QCOMPARE(form.formFields.size(), 1);
    QCOMPARE(form.formFields.at(0)->widget(), nullptr); // a matrix descriptor keeps no widget

    // Three rows of the height a single field of the kind has.
    FglForm other(QStringLiteral("w2"));
    // Builds the same element a second time to learn the height of one row. It is made for another
    // form, which keeps it out of the lists of the form under test.
    const QWidget *single = WidgetHelper::createFormWidget(documentFrom(matrix).documentElement(), &other);
    // Equal minimum and maximum heights fix the matrix at exactly three rows, so the layout can
    // neither squeeze nor stretch it.
    QCOMPARE(widget->minimumHeight(), 3 * single->height());
    QCOMPARE(widget->maximumHeight(), 3 * single->height());

    auto *grid = qobject_cast<QGridLayout *>(widget->parentWidget()->layout());
    QVERIFY(grid);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // If the widget were not in this grid, indexOf would give -1 and the four values would stay 0,
    // so the checks below would fail.
    grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
    // posY 1 and posX 2 become row and column unchanged, pageSize 3 becomes the row span and
    // gridWidth 6 the column span.
    QCOMPARE(row, 1);
    QCOMPARE(column, 2);
    QCOMPARE(rowSpan, 3);
    QCOMPARE(columnSpan, 6);
}

// Provides main() with a QApplication, which widgets need. The include after it brings in the
// meta-object code for the Q_OBJECT class declared in this source file.
QTEST_MAIN(TestFormBuilder)
#include "tst_formbuilder.moc"
