/*
 * Finds the table column behind an entry of a form's field list and collects the names by which
 * that column can be addressed. A caller first turns the entry into a table and column index, then
 * compares a normalised request with the column's aliases, and uses the display name for messages.
 * Nothing here keeps state or changes a widget.
 */
#include "forms/chrome/columnnames.h"

#include "core/text/fieldnames.h"
#include "widgets/context/arraycolumndelegate.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/tableview.h"

namespace NYX::ColumnNames {

QStringList columnAliases(const TableView *table, int column, const QObject *delegate)
{
    QStringList names;
    if (!table || column < 0)
        return names;
    if (Label *label = table->getColumnLabel(column)) {
        appendFieldNameOnce(names, label->objectName());
        appendFieldNameOnce(names, label->accessibleName());
        appendFieldNameOnce(names, label->name);
        appendFieldNameOnce(names, label->colName);
    }
    appendFieldNameOnce(names, table->getColumnName(column));
    // The delegate may be null or of another class: both casts then give null, and the names come
    // from the header label and the column name alone.
    const auto *columnDelegate = dynamic_cast<const ArrayColumnDelegate *>(delegate);
    QWidget *widget = columnDelegate ? columnDelegate->templateEditor() : nullptr;
    if (auto *lineEdit = qobject_cast<LineEdit *>(widget)) {
        appendFieldNameOnce(names, lineEdit->name);
        appendFieldNameOnce(names, lineEdit->colName);
    } else if (auto *textEdit = qobject_cast<TextEdit *>(widget)) {
        appendFieldNameOnce(names, textEdit->name);
        appendFieldNameOnce(names, textEdit->colName);
    }
    return names;
}

QString columnDisplayName(const TableView *table, int column)
{
    if (!table || column < 0)
        return QString();
    if (Label *label = table->getColumnLabel(column)) {
        const QString name = label->objectName().trimmed();
        if (!name.isEmpty())
            return name;
    }
    return table->getColumnName(column).trimmed();
}

TableColumn tableColumnOf(QObject *entry)
{
    // The table is taken from the delegate's QObject parent, so any other entry, null included,
    // gives a null table with column -1, which isValid() rejects.
    auto *delegate = qobject_cast<LineEditDelegate *>(entry);
    auto *table = delegate ? qobject_cast<TableView *>(delegate->parent()) : nullptr;
    if (!table)
        return {};
    return {table, delegate->column()};
}

} // namespace NYX::ColumnNames
