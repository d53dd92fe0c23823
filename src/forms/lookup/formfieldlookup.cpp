/*
 * Resolves field ids and field names to the entries of a form, and lists the fields ready for
 * input. A field id is an index into the form's fieldWidgets; a name reaches that index through
 * the links in recordViews, each pairing a column name with an id. Entries are held by QPointer,
 * so a lookup can succeed and still give null once the object is deleted. The form is only read.
 */
#include "forms/lookup/formfieldlookup.h"

#include "core/text/fieldnames.h"
#include "forms/fglform.h"
#include "forms/formcontroller.h"
#include "forms/lookup/fieldshown.h"
#include "widgets/context/context.h"
#include "widgets/fields/buttonedit.h"
#include "widgets/fields/checkbox.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/dateedit.h"
#include "widgets/fields/edit.h"
#include "widgets/fields/textedit.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/tableview.h"

#include <QAbstractProxyModel>
#include <QtDebug>

namespace FormFieldLookup {

namespace {

constexpr QLatin1StringView recordSuffix(".*");
// findFieldIdByName returns this for an unknown name and findFieldById answers it with null and no
// warning, so the two can be chained.
constexpr int noField = -1;

bool isDelegate(const QObject *object)
{
    return qobject_cast<const LineEditDelegate *>(object) != nullptr;
}

// The field list entry of a record link, with the warning of a broken link.
bool linkedEntry(const FglForm *form, int fieldId, QObject **entry)
{
    if (fieldId < 0 || fieldId >= form->fieldWidgets.size()) {
        qWarning("Invalid fieldIdRef");
        return false;
    }
    *entry = form->fieldWidgets.at(fieldId).data();
    // True means only that the id is in range; the entry itself may be null. On false, *entry is
    // left untouched.
    return true;
}

bool takesInput(const QWidget *widget, const Context *context)
{
    if (auto *edit = qobject_cast<const LineEdit *>(widget)) {
        // Other kinds of LineEdit are refused even when they allow entry.
        const bool entryKind = qobject_cast<const Edit *>(edit) || qobject_cast<const DateEdit *>(edit) ||
                               qobject_cast<const ButtonEdit *>(edit);
        return entryKind && !edit->noEntry;
    }
    if (auto *text = qobject_cast<const TextEdit *>(widget))
        return !text->noEntry;
    if (qobject_cast<const ComboBox *>(widget) || qobject_cast<const CheckBox *>(widget)) {
        // These two kinds must also belong to the context, so without one they are refused, while
        // the edits above are unaffected. An unset noEntry property reads as 0 and allows input.
        return context && context->fieldList().contains(const_cast<QWidget *>(widget)) &&
               widget->property("noEntry").toInt() == 0;
    }
    return false;
}

} // namespace

QList<QObject *> formFieldWidgets(const FglForm *form)
{
    QList<QObject *> entries;
    if (!form)
        return entries;
    entries.reserve(form->fieldWidgets.size());
    // Deleted entries are kept as null so that positions in the result still match the field ids.
    for (const QPointer<QObject> &entry : form->fieldWidgets)
        entries.append(entry.data());
    return entries;
}

QObject *findFieldById(const FglForm *form, int fieldId)
{
    if (!form || fieldId == noField)
        return nullptr;
    // A filled list decides alone: with three entries, id 3 warns and gives null even if the
    // context has a fourth field. Only a form with an empty list falls back to the context, where
    // the id indexes the context's own field list.
    if (!form->fieldWidgets.isEmpty()) {
        if (fieldId >= 0 && fieldId < form->fieldWidgets.size())
            return form->fieldWidgets.at(fieldId).data();
        qWarning("Invalid FieldId");
        return nullptr;
    }
    const FormController *handler = form->screenHandler();
    const Context *context = handler ? handler->getCurrentContext() : nullptr;
    const QList<QObject *> fields = context ? context->fieldList() : QList<QObject *>();
    if (fieldId >= 0 && fieldId < fields.size())
        return fields.at(fieldId);
    qWarning("Invalid FieldId");
    return nullptr;
}

QObject *findFieldByName(const FglForm *form, const QString &fieldName)
{
    if (!form)
        return nullptr;
    const QString name = NYX::withoutSubscript(fieldName);
    const qsizetype dot = name.indexOf(u'.');
    // With a dot, only the named record is searched, and its first link with that column settles
    // the result. If that link is broken, the answer is null and later links are not tried.
    if (dot >= 0) {
        const QString column = name.mid(dot + 1);
        for (const RecordViewLink &link : form->recordViews.value(name.left(dot))) {
            if (link.colName != column)
                continue;
            QObject *entry = nullptr;
            return linkedEntry(form, link.fieldIdRef, &entry) ? entry : nullptr;
        }
        return nullptr;
    }
    // Without a dot, all records are candidates. The first delegate is remembered here and
    // returned only if no other kind of entry turns up.
    QObject *columnMatch = nullptr;
    for (auto record = form->recordViews.cbegin(); record != form->recordViews.cend(); ++record) {
        for (const RecordViewLink &link : record.value()) {
            if (link.colName != name)
                continue;
            QObject *entry = nullptr;
            // A broken link ends the whole search, even when a delegate has already been
            // remembered.
            if (!linkedEntry(form, link.fieldIdRef, &entry))
                return nullptr;
            // If "code" is linked to a delegate in one record and to an edit in a later one, the
            // edit is returned. A deleted entry is no delegate either, so it ends the search with
            // null.
            if (!isDelegate(entry))
                return entry;
            if (!columnMatch)
                columnMatch = entry;
        }
    }
    return columnMatch;
}

int findFieldIdByName(const FglForm *form, const QString &fieldName)
{
    if (!form)
        return noField;
    const QString name = NYX::withoutSubscript(fieldName);
    const qsizetype dot = name.indexOf(u'.');
    const QString column = dot >= 0 ? name.mid(dot + 1) : name;
    for (auto record = form->recordViews.cbegin(); record != form->recordViews.cend(); ++record) {
        if (dot >= 0 && record.key() != name.left(dot))
            continue;
        for (const RecordViewLink &link : record.value()) {
            // Takes the first match without checking the id's range or passing over delegates. For
            // a name without a dot, the id can therefore belong to a different entry than
            // findFieldByName returns.
            if (link.colName == column)
                return link.fieldIdRef;
        }
    }
    return noField;
}

QList<QObject *> findFieldsByName(const FglForm *form, const QString &fieldName)
{
    QList<QObject *> fields;
    if (!form)
        return fields;
    QString record = NYX::withoutSubscript(fieldName);
    // "orders.*" and "orders" both look up the record "orders". A name such as "orders.code" is
    // not split and is looked up whole.
    if (const qsizetype suffix = record.indexOf(recordSuffix); suffix >= 0)
        record.truncate(suffix);
    for (const RecordViewLink &link : form->recordViews.value(record)) {
        // Broken links are skipped without a warning, so positions in the result need not match
        // those of the record's links.
        if (link.fieldIdRef >= 0 && link.fieldIdRef < form->fieldWidgets.size())
            fields.append(form->fieldWidgets.at(link.fieldIdRef).data());
    }
    return fields;
}

QList<QWidget *> constrainList(const FglForm *form)
{
    QList<QWidget *> fields;
    if (!form)
        return fields;
    for (QWidget *widget : form->constrainList) {
        // The order of the form's list is kept. A field on a folder page that is not in front
        // still qualifies, but one that is hidden itself does not, and an invisible window leaves
        // the list empty.
        if (widget && !widget->isHidden() && widget->isEnabled() && isShownOnItsPage(widget) &&
            takesInput(widget, form->context()))
            fields.append(widget);
    }
    return fields;
}

QStringList currentCellReference(const FglForm *form)
{
    // Row "0" means no current row, because real rows are counted from 1.
    const QStringList none{QString(), QStringLiteral("0"), QString()};
    if (!form || !form->isInArray())
        return none;
    auto *table = qobject_cast<TableView *>(form->currentFocus());
    if (!table || !table->model())
        return none;
    const QModelIndex current = table->currentIndex();
    int row = current.row();
    // The row reported is the model's own, not the displayed one: if sorting shows source row 4 at
    // the top, the result is "5". An invalid index keeps row -1 and so gives "0".
    if (auto *proxy = qobject_cast<QAbstractProxyModel *>(table->model()); proxy && current.isValid())
        row = proxy->mapToSource(current).row();
    return {table->objectName(), QString::number(row + 1), table->getColumnName(current.column())};
}

} // namespace FormFieldLookup
