/*
 * Turns a Table element into a working table on a recording form. The fixture's constructor parses
 * the XML, builds model, view and proxy, connects the view's signals to the form and then sets up
 * the columns; startDialog, loadRows and show bring the table into the state a test needs. The
 * form answers the table's questions from plain members that the tests set, and keeps what arrives
 * in lists and counters that they read. Dialog, view and form share one Context, which the form
 * holds by a guarded pointer.
 */
#include "tablefixture.h"

#include "widgets/fields/label.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QHeaderView>
#include <QTest>

FakeTableForm::FakeTableForm(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("FGLFORM"));
    // Larger than the 600 by 300 that show() gives the view, so the table fits into the window.
    resize(640, 400);
}

// The list is what currentContextEvents returns. startDialog doesn't clear it, so events may be
// registered before or after the dialog starts; registering one twice leaves two entries.
void FakeTableForm::registerEvent(Fgl::EventType type, const QString &id, const QString &attribute)
{
    Fgl::Event event;
    event.type = type;
    event.id = id;
    event.attribute = attribute;
    registered.append(event);
}

QStringList FakeTableForm::signalledIds() const
{
    QStringList ids;
    for (const Queued &queued : signalled)
        ids.append(queued.event.id);
    return ids;
}

void FakeTableForm::setCurrentFocus(QWidget *widget)
{
    currentField = widget;
    // The pointer is null before the first dialog and after the context is destroyed; then just
    // the form's own field is set.
    if (context)
        context->setLastFocus(widget);
}

// The swap leaves the queue empty, so events come out once and those queued while the caller works
// through the list wait for the next call.
QList<Fgl::Event> FakeTableForm::takeQueuedEvents()
{
    QList<Fgl::Event> events;
    events.swap(queue);
    return events;
}

void FakeTableForm::addToQueue(Fgl::Event event)
{
    Queued queued;
    queued.event = event;
    // The cursor options are copied now, because they may have changed by the time a test looks.
    // Without a context both lines stay 0. The event goes to the signalled list and not to the
    // queue that takeQueuedEvents empties.
    if (context) {
        queued.scrLine = context->getOption(ContextOption::ScrLine);
        queued.arrLine = context->getOption(ContextOption::ArrLine);
    }
    signalled.append(queued);
}

void FakeTableForm::fieldEvent(Fgl::Event event)
{
    raised.append(event);
}

TableFixture::TableFixture(const QString &tableXml, QWidget *formParent)
    : form(formParent)
{
    Fgl::registerEventMetaTypes();
    // A bad table is a mistake in the test itself, and nothing below could be built from it, so
    // the program ends here with the XML in its message.
    if (!document.setContent(tableXml))
        qFatal("bad table XML: %s", qPrintable(tableXml));
    const QDomElement table = document.documentElement();
    const QDomNodeList columns = table.childNodes();

    // The child nodes of the Table element are counted as columns. A missing pageSize reads as 0
    // rows.
    model = new TableModel(table.attribute(QStringLiteral("pageSize")).toInt(), columns.count(), &form);
    view = new TableView(&form);
    view->setTableName(table.attribute(QStringLiteral("tabName")));
    view->setObjectName(view->tableName());
    view->setAccessibleName(view->tableName());
    proxy = new MyFilter(&form);
    proxy->setSourceModel(model);
    view->setModel(proxy);
    // Gives the model its way to the view, which it needs for column alignment; a model without a
    // view returns none.
    model->setTableView(view);
    // setModel gives the view a new selection model, so this connection has to come after it.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     &TableView::fieldChanged);
    QObject::connect(view, &TableView::addToQueue, &form, &FakeTableForm::addToQueue);
    QObject::connect(view, &TableView::fieldEvent, &form, &FakeTableForm::fieldEvent);
    QObject::connect(view, &TableView::nextfield, &form, &FakeTableForm::nextfield);
    QObject::connect(view, &TableView::prevfield, &form, &FakeTableForm::prevfield);
    QObject::connect(view, &TableView::error, &form, &FakeTableForm::error);

    // The position in the XML is the column index used for name, label, delegate and header
    // section alike.
    for (int k = 0; k < columns.count(); ++k) {
        const QDomElement column = columns.at(k).toElement();
        view->setColumnName(k, column.attribute(QStringLiteral("colName")));
        const QString text = column.attribute(QStringLiteral("text"));
        if (!text.isEmpty()) {
            auto *label = new Label(&form);
            label->setText(text);
            // The label supplies the header text and is not shown on the form itself. A column
            // without "text" gets no label.
            label->hide();
            view->setColumnLabel(k, label);
        }
        auto *delegate = new LineEditDelegate(column, view);
        delegate->setObjectName(column.attribute(QStringLiteral("name")));
        delegate->setProperty("fieldId", column.attribute(QStringLiteral("fieldId")).toInt());
        delegate->setForm(&form);
        delegate->setColumn(k);
        view->setItemDelegateForColumn(k, delegate);
        // Ten pixels for one character of the field's width: width 10 gives 100 pixels. The width
        // is read from the field element inside the FormField.
        const int width = column.firstChildElement().attribute(QStringLiteral("width")).toInt() * 10;
        view->horizontalHeader()->resizeSection(k, width);
        const bool hidden = column.attribute(QStringLiteral("hidden")).toInt() != 0;
        if (hidden)
            view->setColumnHidden(k, true);
        view->setColumnDefaults(k, width, hidden);
    }
}

TableFixture::~TableFixture()
{
    // The form owns the view and the model; the proxy follows its form.
    delete view;
    // View, proxy and then, with the form, the model: none of them outlives the one it reads from.
    // A deleted child leaves its parent's list, so the form does not delete these two again.
    delete proxy;
}

// A second call puts a new context in place of the old one, which lives on as a child of the form
// until the form goes.
void TableFixture::startDialog(Context::ContextType type, int maxArrSize, int arrCount, bool noNewLines)
{
    auto *context = new Context(&form);
    context->setType(type);
    form.mode = type;
    form.setDialogContext(context);
    // Negative means that the option is not set; 0 is passed on as a real value.
    if (maxArrSize >= 0)
        context->setOption(ContextOption::MaxArrSize, maxArrSize);
    if (noNewLines)
        context->setOption(ContextOption::NoNewLines, 1);
    // The record is added after the size options and before ARRCOUNT. The second argument is true
    // for INPUT ARRAY alone.
    context->addScreenRecord(view, type == Context::InputArray);
    if (arrCount >= 0)
        context->setOption(ContextOption::ArrCount, arrCount);
}

void TableFixture::loadRows(int rows)
{
    QList<QStringList> values;
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        // Row 1, column 2 gets "r1c2", so a value tells where it was loaded.
        for (int col = 0; col < model->columnCount(); ++col)
            cells.append(QStringLiteral("r%1c%2").arg(row).arg(col));
        values.append(cells);
    }
    view->setRows(values);
}

void TableFixture::show()
{
    view->setGeometry(0, 0, 600, 300);
    form.show();
    // Grabs, focus and clicks depend on an exposed window, so a test doesn't go on without one.
    if (!QTest::qWaitForWindowExposed(&form))
        qFatal("form window not exposed");
}

QString threeColumnTable(int pageSize)
{
    return QStringLiteral(
               R"X(<Table tabName="s_kunden" pageSize="%1">)X"
               R"X(<FormField name="kunde.nr" colName="nr" sqlType="INTEGER" fieldId="0" text="Nr"><Edit width="6"/></FormField>)X"
               R"X(<FormField name="kunde.name" colName="name" sqlType="CHAR(10)" fieldId="1" text="Name"><Edit width="10"/></FormField>)X"
               R"X(<FormField name="kunde.ort" colName="ort" sqlType="CHAR(8)" fieldId="2" text="Ort"><Edit width="8"/></FormField>)X"
               R"X(</Table>)X")
        .arg(pageSize);
}

// The first digit is the column counted from 1: "ort" at c = 2 gets "31" and "34". The letters are
// case-sensitive, and BEFORE INSERT and AFTER DELETE are registered whatever the letters say.
void registerRowEvents(FakeTableForm &form, const QString &kinds)
{
    const QStringList columns = {QStringLiteral("nr"), QStringLiteral("name"), QStringLiteral("ort")};
    for (int c = 0; c < columns.size(); ++c) {
        if (kinds.contains(QLatin1Char('a')))
            form.registerEvent(Fgl::AfterField, QStringLiteral("%1").arg(c + 1) + QLatin1Char('1'),
                               columns.at(c));
        if (kinds.contains(QLatin1Char('b')))
            form.registerEvent(Fgl::BeforeField, QStringLiteral("%1").arg(c + 1) + QLatin1Char('4'),
                               columns.at(c));
    }
    if (kinds.contains(QLatin1Char('A')))
        form.registerEvent(Fgl::AfterRow, QStringLiteral("12"));
    if (kinds.contains(QLatin1Char('B')))
        form.registerEvent(Fgl::BeforeRow, QStringLiteral("13"));
    form.registerEvent(Fgl::BeforeInsert, QStringLiteral("17"));
    form.registerEvent(Fgl::AfterDelete, QStringLiteral("20"));
}

bool FakeTableForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        filteredReleases.append(watched);
    // The base class doesn't stop the event, so the watched object still gets the release after it
    // was noted.
    return QWidget::eventFilter(watched, event);
}
