/*
 * Holds the fields and screen arrays that take part in one statement, together with its type and
 * named options, and keeps options and tables in step. Adding a field or table enables and
 * prepares it according to the type and options known at that moment, so those have to be set
 * first. Options live in one map: setOption stores a value and checkOptions hands the
 * table-related ones to the tables, while row changes in a connected table flow back into the map.
 * Fields are held by guarded pointers, so a deleted one leaves a null entry in the list.
 */
#include "widgets/context/context.h"

#include "core/log/functiontrace.h"
#include "core/text/textcleaning.h"
#include "core/values/fieldvalueformatter.h"
#include "widgets/context/arraycolumndelegate.h"
#include "widgets/context/screenarray.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/touchedflag.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>

namespace {

const char kTraceClass[] = "Context";
// The model role that holds a cell's value as the server sent it.
constexpr int kRawValueRole = Qt::UserRole + 2;

// Undoes one proxy level only; an index of a plain model, or an invalid one, comes back unchanged.
QModelIndex toSourceIndex(const QModelIndex &index)
{
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        return proxy->mapToSource(index);
    return index;
}

// The first column that is neither read-only nor hidden; 0 when every column is.
int firstInputColumn(QTableView *view, const ScreenArray *array)
{
    const int columns = view->model() ? view->model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        if (!array->isReadOnlyColumn(column) && !view->isColumnHidden(column))
            return column;
    }
    return 0;
}

// Opens the cell editor on row 0 of a column of the source model, seen through the view's proxy.
void editFirstRow(QTableView *view, int column)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    if (auto *proxy = qobject_cast<QAbstractProxyModel *>(model)) {
        // Source row 0 need not be the top row of a sorted view; the mapping opens the editor
        // wherever the proxy shows that row.
        if (QAbstractItemModel *source = proxy->sourceModel())
            view->edit(proxy->mapFromSource(source->index(0, column)));
        return;
    }
    view->edit(model->index(0, column));
}

QString cellValue(QTableView *view, int row, int column, ArrayColumnDelegate *delegate)
{
    const QString raw = view->model()->index(row, column).data(kRawValueRole).toString();
    QString format;
    int typeCode = 0;
    // Without a LineEdit as template the format stays empty and the type code 0.
    if (auto *edit = qobject_cast<LineEdit *>(delegate->templateEditor())) {
        format = edit->format;
        typeCode = edit->sqlTypeCode();
    }
    return NYX::cleanTextForServer(NYX::normalizeNumberText(format, raw, typeCode), true, false);
}

} // namespace

Context::Context(QObject *parent)
    : QObject(parent)
{
    NYX::traceFunction(kTraceClass, "Context", "QObject *parent");
}

Context::~Context()
{
    NYX::traceFunction(kTraceClass, "~Context", "");
}

void Context::setType(int type)
{
    // The context goes on with another statement: the query is over.
    if (type != Construct)
        m_freeTextFields.restoreAll();
    m_type = type;
}

bool Context::contains(const QObject *object) const
{
    // Null entries of deleted fields stay in the list and would match a null object, which is why
    // addField and addScreenRecord test for null before they ask.
    for (const QPointer<QObject> &field : m_fields) {
        if (field.data() == object)
            return true;
    }
    return false;
}

QList<QObject *> Context::tables() const
{
    QList<QObject *> result;
    for (const QPointer<QObject> &field : m_fields) {
        if (screenArray(field.data()))
            result.append(field.data());
    }
    return result;
}

void Context::addField(QObject *field)
{
    NYX::traceFunction(kTraceClass, "addField", "QWidget *field");
    if (!field || contains(field))
        return;
    m_fields.append(field);

    if (auto *widget = qobject_cast<QWidget *>(field)) {
        // A field marked noEntry still joins the context, but its enabled state is left as it was.
        if (!widget->property("noEntry").toBool())
            widget->setEnabled(true);
    } else if (arrayColumnDelegate(field)) {
        // A column delegate is no widget and cannot be enabled itself; the table that is its
        // parent is enabled in its place.
        if (auto *table = qobject_cast<QWidget *>(field->parent()))
            table->setEnabled(true);
    }

    // A missing option reads as 0, so default texts are filled in unless WithoutDefaults was set
    // before the field was added.
    if (m_options.value(ContextOption::WithoutDefaults) == 0)
        setDefaultFieldText(field);

    // Looks at the type as it is now: a field added before setType(Construct) is not turned into
    // free text by that later call.
    if (m_type == Construct)
        m_freeTextFields.makeFreeText(qobject_cast<LineEdit *>(field));
    // Whatever the program displayed before, the statement starts with nothing changed by the user.
    if (field->isWidgetType())
        TouchedFlag::clear(field);
    if (auto *edit = qobject_cast<LineEdit *>(field))
        edit->startEntry();
}

void Context::clearTouchedFields()
{
    // Tables are widgets and are covered too; column delegates are passed over.
    for (const QPointer<QObject> &field : m_fields) {
        if (field && field->isWidgetType())
            TouchedFlag::clear(field.data());
    }
}

void Context::addScreenRecord(QObject *screenRecord, bool input)
{
    NYX::traceFunction(kTraceClass, "addScreenRecord", "QWidget *screenRec, bool input");
    if (!screenRecord || contains(screenRecord))
        return;
    m_fields.append(screenRecord);

    // An object that is no screen array still stays in the field list, but gets none of the setup
    // below.
    ScreenArray *array = screenArray(screenRecord);
    if (!array)
        return;
    auto *view = qobject_cast<QTableView *>(screenRecord);

    array->setInputArrayMode(input);
    // Qt gives a view a new selection model when another model is set on it, and these connections
    // do not move along; the table needs its model before it is added here.
    if (QItemSelectionModel *selection = view->selectionModel()) {
        connect(selection, &QItemSelectionModel::currentRowChanged, this, &Context::screenRecordRowChanged,
                Qt::UniqueConnection);
        connect(selection, &QItemSelectionModel::currentColumnChanged, this,
                &Context::screenRecordColumnChanged, Qt::UniqueConnection);
    }
    array->setInputEnabled(input);
    if (!input)
        view->horizontalHeader()->setSectionsMovable(true);
    view->setEnabled(true);

    // Besides resetting the lines, setOption runs checkOptions. As the table is already in the
    // list, it now receives the size, new-line mode and count that were set before it was added.
    setOption(ContextOption::ArrLine, 0);
    setOption(ContextOption::ScrLine, 0);

    // Only the first entry of the context gets the cursor or the selection; later ones leave the
    // current position alone. Entries of deleted fields count here as well.
    if (m_fields.size() != 1)
        return;
    if (input) {
        const int column = firstInputColumn(view, array);
        // Row and field numbers count from 1 here, while the view counts columns from 0: column 2
        // is passed as field 3 of row 1.
        array->setCurrentField(1, column + 1, true);
        editFirstRow(view, column);
    } else {
        view->selectRow(0);
    }
}

void Context::setOption(const QString &name, int value)
{
    NYX::traceFunction(kTraceClass, "setOption", "QString name, int value");
    // Stored before checkOptions runs, because that reads the map and would otherwise hand the
    // tables the old value.
    m_options.insert(name, value);
    checkOptions();

    const QList<QObject *> arrays = tables();
    if (name == ContextOption::ArrCount) {
        for (QObject *table : arrays)
            screenArray(table)->setArrCount(value);
        // Set even when the count is the same as before; without a table in the context it stays
        // as it was.
        if (!arrays.isEmpty())
            m_arrCountChanged = true;
    } else if (name == ContextOption::MaxArrSize) {
        for (QObject *table : arrays)
            screenArray(table)->setMaxArrSize(value);
    }
}

int Context::getOption(const QString &name)
{
    auto it = m_options.find(name);
    // The first question for a missing option stores it as 0. From then on it counts as set, and
    // checkOptions passes that 0 to the tables if it is one of the options handled there.
    if (it == m_options.end())
        it = m_options.insert(name, 0);
    return it.value();
}

void Context::checkOptions()
{
    NYX::traceFunction(kTraceClass, "checkOptions", "");
    const QList<QObject *> arrays = tables();
    if (arrays.isEmpty())
        return;
    // A fixed order: the size first, so that the count pads within it.
    const auto maxArrSize = m_options.constFind(ContextOption::MaxArrSize);
    const auto noNewLines = m_options.constFind(ContextOption::NoNewLines);
    const auto arrCount = m_options.constFind(ContextOption::ArrCount);
    for (QObject *table : arrays) {
        ScreenArray *array = screenArray(table);
        // The comparison with the end tells an option that was not set from one set to 0; a table
        // keeps its own value for the former.
        if (maxArrSize != m_options.constEnd())
            array->setMaxArrSize(maxArrSize.value());
        if (noNewLines != m_options.constEnd())
            array->setNoNewLinesMode(noNewLines.value() != 0);
        if (arrCount != m_options.constEnd())
            array->setArrCount(arrCount.value());
    }
}

QList<QObject *> Context::fieldList() const
{
    NYX::traceFunction(kTraceClass, "fieldList", "");
    QList<QObject *> result;
    result.reserve(m_fields.size());
    // Deleted fields are left out, so a position in the result can differ from the position in
    // m_fields.
    for (const QPointer<QObject> &field : m_fields) {
        if (field)
            result.append(field.data());
    }
    return result;
}

QStringList Context::getScreenRecordValues(int row) const
{
    NYX::traceFunction(kTraceClass, "getScreenRecordValues", "int row");
    QStringList values;
    // Values follow the order in which the fields were added, and a table contributes one for each
    // column with a cell-editor delegate. A plain field followed by a table with three columns,
    // two of them with such a delegate, gives three values. The row counts from 0 in the view's
    // own model, so behind a proxy it is the displayed row.
    for (const QPointer<QObject> &field : m_fields) {
        if (!field)
            continue;
        if (screenArray(field.data())) {
            auto *view = qobject_cast<QTableView *>(field.data());
            const int columns = view->model() ? view->model()->columnCount() : 0;
            for (int column = 0; column < columns; ++column) {
                if (ArrayColumnDelegate *delegate = arrayColumnDelegate(view->itemDelegateForColumn(column)))
                    values.append(cellValue(view, row, column, delegate));
            }
        } else if (!arrayColumnDelegate(field.data())) {
            // A column's delegate is represented by its table's cells, not by a value of its own.
            values.append(fieldText(field.data()));
        }
    }
    return values;
}

void Context::refreshScreenRecordRow()
{
    if (!isArray())
        return;
    const QList<QObject *> arrays = tables();
    if (arrays.isEmpty())
        return;
    ScreenArray *array = screenArray(arrays.first());
    const QModelIndex pending = array->pendingRowIndex();
    // Replays the row change that the first table kept as pending. The index serves for both
    // arguments because the previous one is not used; an invalid index has no model and so updates
    // no line options. The table's copy is cleared only after it was handled.
    screenRecordRowChanged(pending, pending);
    array->clearPendingRowIndex();
}

void Context::screenRecordRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(previous)
    NYX::traceFunction(kTraceClass, "screenRecordRowChanged",
                       "const QModelIndex &current, const QModelIndex &previous");
    checkOptions();
    if (!isArray())
        return;
    for (QObject *table : tables()) {
        auto *view = qobject_cast<QTableView *>(table);
        // The signal does not name its view, so the table is recognized by its model; two views on
        // one model would both match.
        if (!current.model() || view->model() != current.model())
            continue;
        const QModelIndex index = view->currentIndex();
        // ScrLine is the row as displayed and ArrLine the row in the source model, both from 1. If
        // a sorted view shows source row 4 at the top, selecting it gives ScrLine 1 and ArrLine 5.
        m_options.insert(ContextOption::ScrLine, index.row() + 1);
        m_options.insert(ContextOption::ArrLine, toSourceIndex(index).row() + 1);
        // Stepping past the counted rows raises the count: with 3 rows counted, entering row index
        // 3 makes it 4. This goes through setOption so that the tables learn the new count too.
        if (m_type == InputArray && screenArray(table)->arrayCount() < current.row() + 1)
            setOption(ContextOption::ArrCount, current.row() + 1);
    }
}

void Context::screenRecordColumnChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(current)
    Q_UNUSED(previous)
    NYX::traceFunction(kTraceClass, "screenRecordColumnChanged",
                       "const QModelIndex &current, const QModelIndex &previous");
}

void Context::focusChanged()
{
    // sender() is set only while a signal is being delivered; after a direct call, or a signal
    // from anything but a push button, the button remembered before is kept.
    if (auto *button = qobject_cast<QPushButton *>(sender()))
        m_lastFocus = button;
}
