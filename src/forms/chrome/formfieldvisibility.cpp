/*
 * Connects the stored visibility choices of a form with its live fields and table columns. A
 * stored value of 0 means show, a positive one hide, and a negative one no choice.
 * applyVisibilityOverrides reads the choices and applies them, saveFieldSettings stores one from a
 * checkable action, and resetFieldSettings withdraws the hidden ones. Storing works without a
 * screen handler, but the two functions that store change the live form only when there is one.
 */
#include "forms/chrome/formfieldvisibility.h"

#include "forms/chrome/fieldvisibility.h"
#include "forms/fglform.h"
#include "widgets/columns/columnsettings.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/formfield.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/tableview.h"

#include <QAction>
#include <QPair>
#include <QSet>
#include <QVariantHash>

namespace NYX::FormFieldVisibility {

namespace {

// Serves both as the default for a name without a stored value and as the value written to
// withdraw a choice.
constexpr int noChoice = -1;
const QLatin1String kLabelPrefix("txx_");

// The name a listed field widget answers to in the visibility settings; empty for a non-widget.
QString fieldName(const QObject *entry)
{
    // Cell delegates in the field list are not widgets, so they get an empty name and are left to
    // the column pass of applyVisibilityOverrides.
    if (!entry || !entry->isWidgetType())
        return QString();
    if (const auto *lineEdit = qobject_cast<const LineEdit *>(entry))
        return lineEdit->colName.trimmed();
    if (const auto *textEdit = qobject_cast<const TextEdit *>(entry))
        return textEdit->colName.trimmed();
    return entry->objectName().trimmed();
}

// The key of a table column: its header label's object name, else the column's descriptor name.
QString columnKey(const TableView *table, const LineEditDelegate *delegate)
{
    if (const Label *label = table->getColumnLabel(delegate->column())) {
        const QString name = label->objectName().trimmed();
        if (!name.isEmpty())
            return name;
    }
    return delegate->objectName().trimmed();
}

void setHidden(FglForm *form, const QString &name, bool hidden)
{
    NYX::FieldVisibility::setFieldsHidden(form, {qMakePair(name, hidden)});
}

} // namespace

// Works in two passes. The first gathers the choices by field name and applies them in one batch,
// which can also reach table columns with that alias. The second reads the choices stored per
// table and runs last, so that these win for a column.
void applyVisibilityOverrides(FglForm *form)
{
    if (!form || form->isDestroying || !form->screenHandler())
        return;
    const ColumnSettings settings = loadColumnSettings(form);
    if (settings.primary.isEmpty() && settings.fallback.isEmpty())
        return;
    const QSet<Label *> headerLabels = form->tableColumnLabels();

    QSet<QString> seen;
    QList<QPair<QString, bool>> requests;
    for (const QPointer<QObject> &entry : std::as_const(form->fieldWidgets)) {
        const QString name = fieldName(entry.data());
        if (name.isEmpty())
            continue;
        const QString lower = name.toLower();
        // One request per name is enough, because setFieldsHidden applies it to every entry that
        // answers to the name.
        if (seen.contains(lower))
            continue;
        seen.insert(lower);
        const int value = hideColumnFromMaps(settings, name, noChoice);
        if (value == noChoice || value < 0)
            continue;
        if (value == 0) {
            // A column answers to the name of its header label, so a show request for that label
            // would also show the column. Header labels are therefore left out here, and showing a
            // column is left to the second pass.
            auto *label = qobject_cast<Label *>(entry.data());
            if (!label || !headerLabels.contains(label))
                requests.append(qMakePair(lower, false));
            continue;
        }
        requests.append(qMakePair(lower, true));
    }
    if (!requests.isEmpty())
        NYX::FieldVisibility::setFieldsHidden(form, requests);

    QSet<QPair<QString, QString>> seenColumns;
    for (const QPointer<QObject> &entry : std::as_const(form->fieldWidgets)) {
        auto *delegate = qobject_cast<LineEditDelegate *>(entry.data());
        auto *table = delegate ? qobject_cast<TableView *>(delegate->parent()) : nullptr;
        if (!table || delegate->column() < 0)
            continue;
        const QString key = columnKey(table, delegate);
        // The table's name is part of the key, so columns of the same name in two differently
        // named tables are each handled, while a repeat within one table name is skipped.
        const QPair<QString, QString> pair(table->accessibleName().toLower(), key.toLower());
        if (key.isEmpty() || seenColumns.contains(pair))
            continue;
        seenColumns.insert(pair);
        const int value = settings.hideColumn(table->accessibleName(), key, noChoice);
        if (value == 0)
            table->setColumnHidden(delegate->column(), false);
        else if (value > 0)
            table->setColumnHidden(delegate->column(), true);
    }
}

void resetFieldSettings(FglForm *form)
{
    if (!form)
        return;
    const ColumnSettings settings = loadColumnSettings(form);
    QVariantHash keys;
    QStringList shown;
    for (const FormField *field : std::as_const(form->formFields)) {
        if (!field)
            continue;
        const QString name = field->colName();
        // Only names that are hidden by a stored value are collected, once each; fields without a
        // choice or with an explicit show stay as they are.
        if (hideColumnFromMaps(settings, name, 0) > 0 && !shown.contains(name)) {
            setHideColumnValue(keys, name, noChoice);
            shown.append(name);
        }
    }
    // All withdrawn choices are saved in one call, before the screen handler is tested, so the
    // stored settings are reset even when the live form cannot be updated.
    if (!keys.isEmpty())
        saveColumnSettings(form, keys);
    if (!form->screenHandler())
        return;
    for (const QString &name : std::as_const(shown))
        setHidden(form, name, false);
}

// The action's object name is the column name of a field, and its check mark means visible. A
// choice for a label also covers the fields that follow it.
void saveFieldSettings(FglForm *form, const QAction *action)
{
    if (!form || !action || !action->isCheckable())
        return;
    const QString name = action->objectName();
    const QList<FormField *> &fields = form->formFields;
    qsizetype labelIndex = -1;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields.at(i) && fields.at(i)->colName() == name) {
            labelIndex = i;
            break;
        }
    }
    if (name.isEmpty() || labelIndex < 0)
        return;
    const bool hidden = !action->isChecked();
    const bool live = form->screenHandler() != nullptr;
    if (qobject_cast<Label *>(form->findFieldByName(name))) {
        saveHideColumn(form, name, hidden ? 1 : 0);
        if (live)
            setHidden(form, name, hidden);
    }
    // The label's fields begin at the first descriptor whose tab index is one higher than the
    // label's. With txx_a at 4, a at 5, b at 6 and txx_c at 7, listed in that order, the walk
    // starts at a, stores and applies the choice for a and b, and stops at txx_c.
    const int next = fields.at(labelIndex)->tabIndex() + 1;
    for (qsizetype first = 0; first < fields.size(); ++first) {
        if (!fields.at(first) || fields.at(first)->tabIndex() != next)
            continue;
        for (qsizetype k = first; k < fields.size(); ++k) {
            const FormField *field = fields.at(k);
            if (!field)
                continue;
            const QString column = field->colName();
            // The next label ends the group. The test looks for the prefix anywhere in the name,
            // not just at its start.
            if (column.contains(kLabelPrefix))
                return;
            saveHideColumn(form, column, hidden ? 1 : 0);
            if (live)
                setHidden(form, column, hidden);
        }
        // Only the first descriptor with the wanted tab index starts a group; later ones with the
        // same index are not tried.
        return;
    }
}

void restoreTableSettings(const QList<TableView *> &tables)
{
    // Each table restores its own layout (column order, widths, hidden columns and sort).
    for (TableView *table : tables) {
        if (table)
            table->restorePersistentSettings();
    }
}

} // namespace NYX::FormFieldVisibility
