/*
 * Translates server names into widgets by comparing them with the names each form field can go by.
 * Single names are normalized and compared with an alias list, while records go through the links
 * of the layout first and the table name second. Fields without a live widget are passed over, so
 * callers can use the results directly.
 */
#include "screen/fields/fieldlookup.h"

#include "core/text/fieldnames.h"
#include "forms/fglform.h"
#include "forms/lookup/formfieldlookup.h"
#include "widgets/fields/formfield.h"

#include <QWidget>

namespace FieldLookup {

namespace {

constexpr QLatin1StringView recordSuffix(".*");

QStringList aliases(const FormField *field)
{
    QStringList names;
    NYX::appendFieldNameOnce(names, field->name());
    NYX::appendFieldNameOnce(names, field->colName());
    // Without a table name there is no qualified alias; otherwise it would begin with a bare dot.
    if (!field->sqlTabName().isEmpty())
        NYX::appendFieldNameOnce(names, field->sqlTabName() + u'.' + field->colName());
    return names;
}

} // namespace

// "qty[3]" gives 2. A missing bracket, "qty[0]" and "qty[x]" all give 0, as does a name that
// begins with the bracket, so the result is never negative.
int subscriptRow(const QString &name)
{
    const qsizetype open = name.indexOf(u'[');
    if (open <= 0)
        return 0;
    const qsizetype close = name.indexOf(u']', open);
    if (close < 0)
        return 0;
    bool ok = false;
    const int row = name.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok && row > 0 ? row - 1 : 0;
}

QWidget *findField(const FglForm *form, const QString &name)
{
    if (!form)
        return nullptr;
    const QString wanted = NYX::normalizeFieldName(NYX::withoutSubscript(name));
    if (wanted.isEmpty())
        return nullptr;
    // The order of formFields decides when two fields share a name: the first one wins.
    for (const FormField *field : form->formFields) {
        if (field && field->widget() && aliases(field).contains(wanted))
            return field->widget();
    }
    return nullptr;
}

QList<QWidget *> findRecordFields(const FglForm *form, const QString &name)
{
    QList<QWidget *> widgets;
    if (!form)
        return widgets;
    QString record = NYX::withoutSubscript(name).trimmed();
    if (record.endsWith(recordSuffix))
        record.chop(recordSuffix.size());
    record = record.trimmed();
    if (form->recordViews.contains(record)) {
        // A screen record of the layout: its linked fields, in link order.
        for (QObject *field : FormFieldLookup::findFieldsByName(form, record + recordSuffix)) {
            // The links may also name objects that are not widgets; these and null entries are
            // left out.
            if (auto *widget = qobject_cast<QWidget *>(field))
                widgets.append(widget);
        }
        return widgets;
    }
    // Lower case is applied only now, because the lookup in recordViews above takes the name as
    // written.
    record = record.toLower();
    for (const FormField *field : form->formFields) {
        if (field && field->widget() && field->sqlTabName().trimmed().toLower() == record)
            widgets.append(field->widget());
    }
    return widgets;
}

} // namespace FieldLookup
