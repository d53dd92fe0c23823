/*
 * Decides which field of a form gets the cursor, which fields the running context contains and how
 * Tab walks through them. Names are resolved by the field lookups into widgets or table column
 * delegates, and the form or the context then carries out the change. Since both kinds travel as
 * plain objects, a failed cast to a widget marks the places where table columns are left out or
 * treated differently. The functions keep no state of their own.
 */
#include "screen/fields/fieldfocus.h"

#include "core/startup/fatalerror.h"
#include "core/text/fieldnames.h"
#include "forms/fglform.h"
#include "forms/lookup/formfieldlookup.h"
#include "screen/arrays/arrayfieldlookup.h"
#include "screen/fields/fieldlookup.h"
#include "widgets/context/context.h"
#include "widgets/fields/displayattributes.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "widgets/table/lineeditdelegate.h"
#include "widgets/table/tableview.h"

#include <QWidget>

namespace FieldFocus {

namespace {

// Gives an empty string for other widget types; setOrder compares this name and the column name
// with the wanted one.
QString fieldNameOf(const QWidget *widget)
{
    if (auto *line = qobject_cast<const LineEdit *>(widget))
        return line->name;
    if (auto *text = qobject_cast<const TextEdit *>(widget))
        return text->name;
    return QString();
}

QString columnNameOf(const QWidget *widget)
{
    if (auto *line = qobject_cast<const LineEdit *>(widget))
        return line->colName;
    if (auto *text = qobject_cast<const TextEdit *>(widget))
        return text->colName;
    return QString();
}

// The fields of a screen record: its record links where the layout has them (a destroyed field there
// is a broken form and ends the program), else the fields of that table name.
QList<QObject *> recordFields(const FglForm *form, const QString &name)
{
    QString record = NYX::withoutSubscript(name).trimmed();
    // Reached only for names that contain ".*". "orders.*" becomes "orders", the form in which
    // recordViews is asked.
    record.truncate(record.indexOf(QLatin1StringView(".*")));
    if (!form->recordViews.contains(record.trimmed())) {
        const QList<QWidget *> widgets = FieldLookup::findRecordFields(form, name);
        return QList<QObject *>(widgets.cbegin(), widgets.cend());
    }
    const QList<QObject *> fields = FormFieldLookup::findFieldsByName(form, name);
    for (QObject *field : fields) {
        if (field)
            continue;
        NYX::fatalError(QStringLiteral("Field not found"),
                        QStringLiteral("Form: %1\nField: %2\n\nfindFieldsByName matched a NULL entry. Likely "
                                       "cause: the form XML or the 4GL references a field that was not "
                                       "created on the current form.")
                            .arg(form->formName().isEmpty() ? QStringLiteral("?") : form->formName(), name));
    }
    return fields;
}

} // namespace

void moveTo(FglForm *form, const QString &fieldName)
{
    if (!form)
        return;
    // Upper case serves only the comparison with the keywords; the field name itself is passed on
    // as it was written.
    const QString word = fieldName.toUpper();
    if (word == QLatin1StringView("NEXT")) {
        form->nextfield(false);
        return;
    }
    if (word == QLatin1StringView("PREVIOUS")) {
        form->prevfield(true);
        return;
    }
    if (word == QLatin1StringView("CURRENT")) {
        // Without a focused widget there is no current field to return to, and the request ends
        // here.
        if (QWidget *current = form->currentFocus())
            form->setCurrentField(current->objectName(), false);
        return;
    }
    // In these two modes the widget is reached directly by its object name, compared with its
    // letter case. If none matches, control falls through to setCurrentField below.
    if (form->isInInput() || form->isInConstruct()) {
        for (const QPointer<QObject> &object : form->fieldWidgets) {
            auto *widget = qobject_cast<QWidget *>(object.data());
            if (widget && widget->objectName() == fieldName) {
                form->jumpToField(widget, false);
                return;
            }
        }
    }
    form->setCurrentField(fieldName, true);
}

// An unknown name gives false, so a caller cannot tell it from a visible field. For widgets
// isHidden() is used and not the opposite of isVisible(), because a field whose window is not
// shown yet is invisible without being hidden.
bool isHiddenField(const FglForm *form, const QString &fieldName)
{
    QObject *field = ArrayFieldLookup::findField(form, fieldName);
    if (auto *widget = qobject_cast<QWidget *>(field))
        return widget->isHidden();
    if (auto *delegate = qobject_cast<LineEditDelegate *>(field)) {
        const TableView *table = ArrayFieldLookup::tableOfDelegate(delegate);
        return table && table->isColumnHidden(delegate->column());
    }
    return false;
}

void focusFirstVisible(FglForm *form, const Context *context)
{
    if (!form || !context)
        return;
    for (QObject *object : context->fieldList()) {
        // Table columns are delegates and not widgets, so the cast skips them. A context made of
        // columns alone leaves the focus where it is.
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && !widget->isHidden()) {
            form->jumpToField(widget, false);
            return;
        }
    }
}

QStringList enable(FglForm *form, Context *context, const QString &fieldName, bool enable, int attr)
{
    QStringList missing;
    if (!form || !context)
        return missing;
    const QString name = fieldName.trimmed();
    QList<QObject *> fields;
    if (name.contains(QLatin1StringView(".*"))) {
        fields = recordFields(form, name);
    } else if (QObject *field = ArrayFieldLookup::findField(form, name)) {
        fields.append(field);
    } else {
        // The lookup runs even when enable is false, so an unknown name is reported in both cases.
        missing.append(name);
    }
    if (enable) {
        for (QObject *field : std::as_const(fields)) {
            context->addField(field);
            // Column delegates join the context too, but only widgets can carry the display
            // attributes.
            if (auto *widget = qobject_cast<QWidget *>(field))
                setDisplayAttributes(attr, widget);
        }
    }
    const QList<QObject *> current = context->fieldList();
    // Tests the whole context and not just the fields of this call. When fields are opened one by
    // one, the first becomes the focus and the later ones leave it alone.
    if (current.size() == 1)
        form->setCurrentFocus(qobject_cast<QWidget *>(current.first()));
    return missing;
}

// Builds a chain out of pairs. For the names a, b, c it links a to b, then b becomes the start of
// the next pair and is linked to c. A name that matches no widget is passed over, so without b the
// link goes from a to c.
void setOrder(FglForm *form, const QStringList &fieldNames)
{
    if (!form)
        return;
    QList<QWidget *> candidates;
    // The guarded pointers are null for destroyed objects, and the casts below drop those together
    // with widgets that are not text fields.
    for (const QPointer<QObject> &object : form->fieldWidgets) {
        auto *widget = qobject_cast<QWidget *>(object.data());
        if (qobject_cast<LineEdit *>(widget) || qobject_cast<TextEdit *>(widget))
            candidates.append(widget);
    }
    QWidget *previous = nullptr;
    QWidget *next = nullptr;
    for (const QString &name : fieldNames) {
        for (QWidget *candidate : std::as_const(candidates)) {
            // A widget answers to its field name or its column name. When several match one name,
            // those found after both ends of the pair are set are ignored.
            if (fieldNameOf(candidate) != name && columnNameOf(candidate) != name)
                continue;
            if (!previous)
                previous = candidate;
            else if (!next)
                next = candidate;
        }
        if (previous && next) {
            QWidget::setTabOrder(previous, next);
            previous = next;
            next = nullptr;
        }
    }
}

} // namespace FieldFocus
