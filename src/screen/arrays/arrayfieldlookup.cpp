/*
 * Resolves field, column and record names to table views and their column delegates. A delegate
 * leads to its table through its QObject parent, and one without a table is left out of the
 * results. Record lookups use the form's record links when the record has them and compare table
 * names otherwise; findField builds on them and tries further places in a fixed order. Nothing is
 * stored between calls, and a null form or context gives an empty list or null.
 */
#include "screen/arrays/arrayfieldlookup.h"

#include "core/text/fieldnames.h"
#include "forms/builder/recordviewlink.h"
#include "forms/fglform.h"
#include "forms/lookup/formfieldlookup.h"
#include "screen/fields/fieldlookup.h"
#include "widgets/context/context.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QDebug>

namespace ArrayFieldLookup {

namespace {

constexpr QLatin1StringView recordSuffix(".*");

// Everything from the first ".*" on is dropped, so " items.* " becomes "items". A name like
// "items.price" has no star and stays whole.
QString recordPart(const QString &name)
{
    QString record = NYX::withoutSubscript(name).trimmed();
    const qsizetype star = record.indexOf(recordSuffix);
    if (star >= 0)
        record.truncate(star);
    return record.trimmed();
}

QList<LineEditDelegate *> formDelegates(const FglForm *form)
{
    QList<LineEditDelegate *> delegates;
    // Entries are QPointers and may have turned null; qobject_cast then yields null and the entry
    // is skipped.
    for (const QPointer<QObject> &entry : form->fieldWidgets) {
        if (auto *delegate = qobject_cast<LineEditDelegate *>(entry.data());
            delegate && tableOfDelegate(delegate))
            delegates.append(delegate);
    }
    return delegates;
}

// The column's field name in its table's model ("" when it has none).
QString columnName(LineEditDelegate *delegate)
{
    TableView *table = tableOfDelegate(delegate);
    TableModel *model = table ? table->tableModel() : nullptr;
    return model ? model->columnName(delegate->column()) : QString();
}

bool sameName(const QString &a, const QString &b)
{
    return NYX::normalizeFieldName(a) == NYX::normalizeFieldName(b);
}

} // namespace

TableView *tableOfDelegate(QObject *object)
{
    auto *delegate = qobject_cast<LineEditDelegate *>(object);
    return delegate ? qobject_cast<TableView *>(delegate->parent()) : nullptr;
}

QList<LineEditDelegate *> recordDelegates(const FglForm *form, const QString &name)
{
    QList<LineEditDelegate *> delegates;
    if (!form)
        return delegates;
    const QString record = recordPart(name);
    if (record.isEmpty())
        return delegates;
    // For a linked record the links have the last word: even an empty result is returned without
    // trying the table names. The lookup gets the full name, not just the record part.
    if (form->recordViews.contains(record)) {
        for (QObject *field : FormFieldLookup::findFieldsByName(form, name)) {
            if (auto *delegate = qobject_cast<LineEditDelegate *>(field);
                delegate && tableOfDelegate(delegate))
                delegates.append(delegate);
        }
        return delegates;
    }
    // A layout without record links: the record is the table of that name.
    for (LineEditDelegate *delegate : formDelegates(form)) {
        if (sameName(tableOfDelegate(delegate)->tableName(), record))
            delegates.append(delegate);
    }
    return delegates;
}

QObject *findField(const FglForm *form, const QString &name)
{
    if (!form)
        return nullptr;
    const QString wanted = NYX::normalizeFieldName(NYX::withoutSubscript(name));
    if (wanted.isEmpty())
        return nullptr;
    // Linked fields come first, then columns by record, then plain fields, and last the columns of
    // the whole form.
    if (QObject *linked = FormFieldLookup::findFieldByName(form, wanted))
        return linked;
    const qsizetype dot = wanted.indexOf(u'.');
    // "items.price" is split into the record "items" and the column "price". A dot at the very
    // start names no record and is not split.
    if (dot > 0) {
        const QString column = wanted.mid(dot + 1);
        for (LineEditDelegate *delegate : recordDelegates(form, wanted.left(dot))) {
            // A delegate matches by its column's name in the model or by its own object name,
            // which is compared with the full name.
            if (sameName(columnName(delegate), column) || sameName(delegate->objectName(), wanted))
                return delegate;
        }
        return FieldLookup::findField(form, wanted);
    }
    // A table of that name is not accepted as a plain field, so that the search goes on to a
    // column with the same name.
    if (QWidget *plain = FieldLookup::findField(form, wanted); plain && !qobject_cast<TableView *>(plain))
        return plain;
    for (LineEditDelegate *delegate : formDelegates(form)) {
        if (sameName(columnName(delegate), wanted) || sameName(delegate->objectName(), wanted))
            return delegate;
    }
    return nullptr;
}

QList<TableView *> contextTables(const Context *context)
{
    QList<TableView *> tables;
    if (!context)
        return tables;
    for (QObject *field : context->fieldList()) {
        if (auto *table = qobject_cast<TableView *>(field))
            tables.append(table);
    }
    return tables;
}

QList<TableView *> formTables(const FglForm *form)
{
    QList<TableView *> tables;
    if (!form)
        return tables;
    for (const QPointer<QObject> &entry : form->fieldWidgets) {
        TableView *table = qobject_cast<TableView *>(entry.data());
        // An entry can be the table itself or one of its column delegates. Since many delegates
        // share a table, the check below keeps it from being listed twice.
        if (!table)
            table = tableOfDelegate(entry.data());
        if (table && !tables.contains(table))
            tables.append(table);
    }
    return tables;
}

QObject *fieldById(const FglForm *form, int fieldId)
{
    return form ? FormFieldLookup::findFieldById(form, fieldId) : nullptr;
}

} // namespace ArrayFieldLookup
