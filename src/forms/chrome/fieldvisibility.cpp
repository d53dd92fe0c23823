/*
 * Applies label and visibility changes to every widget or table column of a form that answers to a
 * name. Both by-name functions walk the form's field list once, turn each entry into normalised
 * aliases and compare these with the normalised request; entries that are cell delegates lead to
 * their table's column. setElementHidden instead relies on the form's own lookup and changes one
 * target. A name that matches nothing changes nothing and, except in setElementHidden, leaves a
 * warning on standard error.
 */
#include "forms/chrome/fieldvisibility.h"

#include "core/log/traceswitches.h"
#include "core/text/fieldnames.h"
#include "forms/chrome/columnnames.h"
#include "forms/fglform.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "widgets/table/tableview.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace NYX::FieldVisibility {

namespace {

// The returned array is a temporary, so its constData() may be used within the same fprintf
// statement but must not be kept beyond it.
QByteArray local(const QString &text)
{
    return text.toLocal8Bit();
}

// Accepts a null form, because setColumnLabel prints its trace line before it tests the form.
QByteArray formNameOf(const FglForm *form)
{
    return form ? local(form->formName()) : QByteArrayLiteral("NULL");
}

void appendTrimmed(QStringList &aliases, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty())
        aliases.append(trimmed);
}

// The names a field widget answers to (trimmed, not yet normalised).
QStringList widgetAliases(const QWidget *widget)
{
    QStringList aliases;
    appendTrimmed(aliases, widget->objectName());
    if (auto *lineEdit = qobject_cast<const LineEdit *>(widget)) {
        appendTrimmed(aliases, lineEdit->colName);
    } else if (auto *textEdit = qobject_cast<const TextEdit *>(widget)) {
        appendTrimmed(aliases, textEdit->colName);
    } else if (auto *label = qobject_cast<const Label *>(widget)) {
        appendTrimmed(aliases, label->name);
        appendTrimmed(aliases, label->colName);
    }
    return aliases;
}

// Keeps one key per name, so the result can hold repeated or empty keys. That does no harm in
// setFieldsHidden: its lookup skips repeats, and no request is stored under an empty key.
QStringList normalised(const QStringList &names)
{
    QStringList keys;
    for (const QString &name : names)
        keys.append(normalizeFieldName(name));
    return keys;
}

} // namespace

void setColumnLabel(FglForm *form, const QString &fieldName, const QString &label)
{
    const QString name = fieldName.trimmed();
    std::fprintf(stderr, "DEBUG setColumnLabel: field='%s' label='%s' form='%s'\n", local(name).constData(),
                 local(label).constData(), formNameOf(form).constData());
    if (!form) {
        std::fprintf(stderr, "DEBUG setColumnLabel: ERROR - no current form\n");
        return;
    }
    const QString key = normalizeFieldName(fieldName);
    bool changed = false;
    if (!name.isEmpty() && !key.isEmpty()) {
        // The list holds guarded pointers: an entry whose object was destroyed reads as null and
        // is passed over as an invalid cell. The loop does not stop at the first match, since
        // several tables may have a column of this name.
        for (const QPointer<QObject> &entry : std::as_const(form->fieldWidgets)) {
            const ColumnNames::TableColumn cell = ColumnNames::tableColumnOf(entry.data());
            if (!cell.isValid() ||
                !ColumnNames::columnAliases(cell.table, cell.column, entry.data()).contains(key))
                continue;
            const QString display = ColumnNames::columnDisplayName(cell.table, cell.column);
            if (Label *header = cell.table->getColumnLabel(cell.column)) {
                header->setText(label);
                changed = true;
                std::fprintf(stderr, "DEBUG setColumnLabel: applied to TABLE column '%s' col=%d\n",
                             local(display).constData(), cell.column);
            } else {
                std::fprintf(stderr,
                             "DEBUG setColumnLabel: WARNING - TABLE column '%s' col=%d has no Label widget\n",
                             local(display).constData(), cell.column);
            }
        }
    }
    if (!changed)
        std::fprintf(stderr, "DEBUG setColumnLabel: WARNING - no TABLE column found for '%s'\n",
                     local(name).constData());
    std::fflush(stderr);
}

void setFieldsHidden(FglForm *form, const QList<QPair<QString, bool>> &requests)
{
    struct Request
    {
        QString key;
        bool hidden;
    };
    // Requests whose name normalises to nothing are dropped here. Once one request is kept, the
    // form is read without a null test, so callers must pass a form.
    QList<Request> kept;
    // The first spelling used for each key, kept only so that messages can show the name as it was
    // requested.
    QHash<QString, QString> firstName;
    for (const auto &[name, hidden] : requests) {
        const QString key = normalizeFieldName(name);
        if (key.isEmpty())
            continue;
        kept.append({key, hidden});
        if (!firstName.contains(key))
            firstName.insert(key, name.trimmed());
    }
    if (kept.isEmpty())
        return;

    // The requests by key, in their order: a form of many fields gets many requests at once (the saved
    // field visibility when it is shown), so each alias is looked up instead of compared with each one.
    QHash<QString, QList<qsizetype>> requestsByKey;
    for (qsizetype index = 0; index < kept.size(); ++index)
        requestsByKey[kept.at(index).key].append(index);
    // Collects the positions of all requests that match any key and sorts them, so they are
    // applied in request order and the last one wins. With kept keys a, b, a and an entry with
    // keys b, a, a, it appends 1, then 0 and 2, skips the repeated a, and returns 0, 1, 2.
    const auto matching = [&requestsByKey](const QStringList &keys) {
        QList<qsizetype> indexes;
        QSet<QString> seen;
        for (const QString &key : keys) {
            const auto found = requestsByKey.constFind(key);
            if (found != requestsByKey.cend() && !seen.contains(key)) {
                seen.insert(key);
                indexes.append(*found);
            }
        }
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    };

    const bool trace = fieldTraceEnabled();
    // Keys that matched at least one widget or column. A key counts as applied even when the
    // widget already had the wanted state, so no warning is given for it.
    QSet<QString> applied;
    for (const QPointer<QObject> &entry : std::as_const(form->fieldWidgets)) {
        if (auto *widget = qobject_cast<QWidget *>(entry.data())) {
            const QStringList aliases = widgetAliases(widget);
            for (const qsizetype index : matching(normalised(aliases))) {
                const Request &request = kept.at(index);
                // Showing a shown field would still re-lay out its grid: only a change is applied.
                if (widget->isHidden() != request.hidden)
                    widget->setHidden(request.hidden);
                applied.insert(request.key);
                if (trace)
                    std::fprintf(
                        stderr,
                        "DEBUG setFieldHidden: applying to widget '%s' (requested '%s') hidden=%d class=%s "
                        "(aliases=%s)\n",
                        local(request.key).constData(), local(firstName.value(request.key)).constData(),
                        request.hidden ? 1 : 0, widget->metaObject()->className(),
                        local(aliases.join(QLatin1Char(','))).constData());
            }
        }
        const ColumnNames::TableColumn cell = ColumnNames::tableColumnOf(entry.data());
        if (!cell.isValid())
            continue;
        // These aliases are already normalised, unlike those of widgetAliases, so they go into the
        // lookup directly.
        const QStringList aliases = ColumnNames::columnAliases(cell.table, cell.column, entry.data());
        for (const qsizetype index : matching(aliases)) {
            const Request &request = kept.at(index);
            request.hidden ? cell.table->hideColumn(cell.column) : cell.table->showColumn(cell.column);
            applied.insert(request.key);
            if (trace)
                std::fprintf(stderr, "DEBUG setFieldHidden: TABLE col=%d (%s) hidden=%d\n", cell.column,
                             local(ColumnNames::columnDisplayName(cell.table, cell.column)).constData(),
                             request.hidden ? 1 : 0);
        }
    }
    // Runs only after the whole field list was walked, because a later entry could still match. A
    // key that was requested twice without a match is reported twice.
    for (const Request &request : std::as_const(kept)) {
        if (applied.contains(request.key))
            continue;
        std::fprintf(stderr, "DEBUG setFieldHidden: WARNING - widget not found for '%s' (form='%s')\n",
                     local(firstName.value(request.key)).constData(), formNameOf(form).constData());
    }
    std::fflush(stderr);
}

void setElementHidden(FglForm *form, const QString &fieldName, bool hidden)
{
    if (!form)
        return;
    const QString name = fieldName.trimmed();
    // A lookup without a result gives null, both casts below then fail, and the call ends without
    // a change or a message.
    QObject *found = form->findFieldByName(name);
    if (auto *widget = qobject_cast<QWidget *>(found)) {
        widget->setHidden(hidden);
        return;
    }
    const ColumnNames::TableColumn cell = ColumnNames::tableColumnOf(found);
    if (cell.isValid())
        hidden ? cell.table->hideColumn(cell.column) : cell.table->showColumn(cell.column);
}

} // namespace NYX::FieldVisibility
