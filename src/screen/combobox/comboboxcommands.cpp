/*
 * Turns field ids into combo boxes and reads or changes their items, answering questions as text.
 * Changes go through listTarget, which also accepts table columns, and questions through
 * queryTarget, which doesn't. A failed lookup is no error: changes do nothing and questions give
 * their default answer.
 */
#include "screen/combobox/comboboxcommands.h"

#include "forms/fglform.h"
#include "screen/arrays/arrayfieldlookup.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/fields/widgethelper.h"
#include "widgets/table/lineeditdelegate.h"

// The form is held as a plain pointer and not owned, so it must outlive this object; null is
// allowed.
ComboBoxCommands::ComboBoxCommands(FglForm *form)
    : m_form(form)
{
}

QComboBox *ComboBoxCommands::listTarget(int fieldId) const
{
    if (!m_form)
        return nullptr;
    QObject *field = ArrayFieldLookup::fieldById(m_form, fieldId);
    if (auto *combo = qobject_cast<ComboBox *>(field))
        return combo;
    // A table column is represented by its delegate, so the list to change belongs to its template
    // editor. The cast gives null when that editor is another kind of widget.
    if (auto *delegate = qobject_cast<LineEditDelegate *>(field))
        return qobject_cast<ComboBox *>(delegate->templateEditor());
    return nullptr;
}

QComboBox *ComboBoxCommands::queryTarget(int fieldId) const
{
    return m_form ? qobject_cast<ComboBox *>(ArrayFieldLookup::fieldById(m_form, fieldId)) : nullptr;
}

void ComboBoxCommands::addItem(int fieldId, const QString &value, const QString &text)
{
    if (QComboBox *combo = listTarget(fieldId))
        combo->addItem(text, value);
}

void ComboBoxCommands::removeItem(int fieldId, const QString &text)
{
    QComboBox *combo = listTarget(fieldId);
    if (!combo)
        return;
    // Stops at the first match, so later items with the same text stay and the shifted rows are
    // never visited.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) {
            combo->removeItem(i);
            return;
        }
    }
}

void ComboBoxCommands::clear(int fieldId)
{
    if (fieldId == -1)
        return;
    if (QComboBox *combo = listTarget(fieldId)) {
        combo->clear();
        combo->clearEditText();
    }
}

QString ComboBoxCommands::itemCount(int fieldId) const
{
    const QComboBox *combo = queryTarget(fieldId);
    return combo ? QString::number(combo->count()) : QString(notFound);
}

QString ComboBoxCommands::itemName(int fieldId, int position) const
{
    const QComboBox *combo = queryTarget(fieldId);
    // With three items, positions 1 to 3 read rows 0 to 2, while 0 and 4 give an empty string.
    if (!combo || position < 1 || position > combo->count())
        return QString();
    return combo->itemData(position - 1).toString();
}

QString ComboBoxCommands::itemText(int fieldId, int position) const
{
    const QComboBox *combo = queryTarget(fieldId);
    if (!combo || position < 1 || position > combo->count())
        return QString();
    return combo->itemText(position - 1);
}

QString ComboBoxCommands::indexOf(int fieldId, const QString &text) const
{
    const QComboBox *combo = queryTarget(fieldId);
    if (!combo)
        return QString(notFound);
    // The row is returned as it is: a match on the first item gives "0", so a caller must add 1
    // before passing it to itemName or itemText.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text)
            return QString::number(i);
    }
    return QString(notFound);
}

QString ComboBoxCommands::columnName(int fieldId) const
{
    return m_form ? getWidgetColName(ArrayFieldLookup::fieldById(m_form, fieldId)) : QString();
}

QString ComboBoxCommands::tableName(int fieldId) const
{
    return m_form ? WidgetHelper::getWidgetTabName(ArrayFieldLookup::fieldById(m_form, fieldId)) : QString();
}

QString ComboBoxCommands::fieldIdOf(const QString &fieldName) const
{
    return m_form ? QString::number(m_form->findFieldIdByName(fieldName)) : QString(notFound);
}
