/*
 * Resolves the names sent by the server and puts their values into widgets or hands them to the
 * array writer callback. A name is tried as a screen record first, then as a plain field and last
 * as a screen-array column, so a plain field wins over a column of the same name. The lookups are
 * repeated on each call, and the object keeps only the form and the callback between calls.
 */
#include "screen/fields/fieldbufferwriter.h"

#include "core/text/fieldnames.h"
#include "forms/fglform.h"
#include "screen/arrays/arrayfieldlookup.h"
#include "screen/fields/fieldlookup.h"
#include "widgets/context/arraycolumndelegate.h"
#include "widgets/context/context.h"
#include "widgets/fields/displayattributes.h"
#include "widgets/fields/fieldvalues.h"

#include <QWidget>

namespace {

// Searches the whole name, so a subscript behind the mark, as in "rec.*[2]", does not hide the
// record.
bool isRecordName(const QString &name)
{
    return name.contains(QLatin1StringView(".*"));
}

// The screen-array column a name refers to when no plain field has that name.
bool namesArrayColumn(const FglForm *form, const QString &name)
{
    return arrayColumnDelegate(ArrayFieldLookup::findField(form, name)) != nullptr;
}

} // namespace

FieldBufferWriter::FieldBufferWriter(FglForm *form, ArrayWriter arrayWriter)
    : m_form(form)
    , m_arrayWriter(std::move(arrayWriter))
{
}

void FieldBufferWriter::writeArray(const QString &name, const QStringList &values) const
{
    // For "qty[3]" the writer gets row 2 and the name without its subscript. Without a writer the
    // values are dropped.
    if (m_arrayWriter)
        m_arrayWriter(FieldLookup::subscriptRow(name), NYX::withoutSubscript(name), values);
}

QStringList FieldBufferWriter::writeByNames(const QStringList &fieldNames, const QStringList &fieldValues,
                                            int attr)
{
    QStringList missing;
    if (!m_form)
        return missing;
    // Position of the next value for record entries, moved on by those entries alone. With "r.*"
    // and "s.*" of two fields each, r takes values 0 and 1, s takes 2 and 3.
    qsizetype running = 0;
    for (qsizetype a = 0; a < fieldNames.size(); ++a) {
        const QString &name = fieldNames.at(a);
        if (isRecordName(name)) {
            const qsizetype cells = ArrayFieldLookup::recordDelegates(m_form, name).size();
            if (cells > 0) {
                // A table's record takes as many values as it has columns, as one row.
                writeArray(name, fieldValues.mid(running, cells));
                // The position moves by the full column count even when mid() returned fewer
                // values, so a following record still starts at its own place.
                running += cells;
                continue;
            }
            for (QWidget *widget : FieldLookup::findRecordFields(m_form, name)) {
                if (running < fieldValues.size())
                    setFieldText(widget, fieldValues.at(running));
                ++running;
            }
            continue;
        }
        QWidget *widget = FieldLookup::findField(m_form, name);
        if (!widget && namesArrayColumn(m_form, name)) {
            if (a < fieldValues.size())
                writeArray(name, {fieldValues.at(a)});
            continue;
        }
        if (!widget) {
            missing.append(name);
            continue;
        }
        // A known name without a value keeps its old text and attributes and is not reported as
        // missing.
        if (a >= fieldValues.size())
            continue;
        setDisplayAttributes(attr, widget);
        setFieldText(widget, fieldValues.at(a));
    }
    return missing;
}

bool FieldBufferWriter::writeByPosition(const Context *context, int fieldNo, const QString &fieldValue,
                                        int attr)
{
    if (!context || fieldNo < 0)
        return true;
    const QList<QObject *> fields = context->fieldList();
    if (fieldNo >= fields.size())
        return false;
    auto *widget = qobject_cast<QWidget *>(fields.at(fieldNo));
    // The context lists plain objects, so an entry need not be a widget. It counts as handled, and
    // false stays reserved for a position past the end.
    if (!widget)
        return true;
    setDisplayAttributes(attr, widget);
    setFieldText(widget, fieldValue);
    return true;
}

void FieldBufferWriter::clear(const QString &fieldName)
{
    if (!m_form)
        return;
    if (isRecordName(fieldName)) {
        for (QWidget *widget : FieldLookup::findRecordFields(m_form, fieldName))
            setFieldText(widget, QString());
        return;
    }
    if (QWidget *widget = FieldLookup::findField(m_form, fieldName))
        setFieldText(widget, QString());
    else if (namesArrayColumn(m_form, fieldName))
        writeArray(fieldName, {QString()});
}
