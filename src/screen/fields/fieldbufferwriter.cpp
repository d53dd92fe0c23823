#include "screen/fields/fieldbufferwriter.h"

#include "forms/fglform.h"
#include "screen/fields/fieldlookup.h"
#include "widgets/context/context.h"
#include "widgets/fields/displayattributes.h"
#include "widgets/fields/fieldvalues.h"

#include <QWidget>

namespace {

bool isRecordName(const QString &name)
{
    return name.contains(QLatin1StringView(".*"));
}

} // namespace

FieldBufferWriter::FieldBufferWriter(FglForm *form)
    : m_form(form)
{
}

QStringList FieldBufferWriter::writeByNames(const QStringList &fieldNames, const QStringList &fieldValues,
                                            int attr)
{
    QStringList missing;
    if (!m_form)
        return missing;
    qsizetype running = 0;
    for (qsizetype a = 0; a < fieldNames.size(); ++a) {
        const QString &name = fieldNames.at(a);
        if (isRecordName(name)) {
            for (QWidget *widget : FieldLookup::findRecordFields(m_form, name)) {
                if (running < fieldValues.size())
                    setFieldText(widget, fieldValues.at(running));
                ++running;
            }
            continue;
        }
        QWidget *widget = FieldLookup::findField(m_form, name);
        if (!widget) {
            missing.append(name);
            continue;
        }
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
    if (!context)
        return false;
    const QList<QObject *> fields = context->fieldList();
    if (fieldNo < 0 || fieldNo >= fields.size())
        return false;
    auto *widget = qobject_cast<QWidget *>(fields.at(fieldNo));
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
}
