#include "screen/fields/fieldfocus.h"

#include "forms/fglform.h"
#include "screen/fields/fieldlookup.h"
#include "widgets/context/context.h"
#include "widgets/fields/displayattributes.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"

#include <QWidget>

namespace FieldFocus {

namespace {

QList<QWidget *> focusableFields(const FglForm *form)
{
    QList<QWidget *> fields;
    for (const QPointer<QObject> &object : form->fieldWidgets) {
        auto *widget = qobject_cast<QWidget *>(object.data());
        if (widget && !widget->isHidden() && widget->focusPolicy() != Qt::NoFocus)
            fields.append(widget);
    }
    return fields;
}

void step(FglForm *form, int direction)
{
    const QList<QWidget *> fields = focusableFields(form);
    if (fields.isEmpty())
        return;
    const qsizetype at = fields.indexOf(form->currentFocus());
    qsizetype next = 0;
    if (at >= 0)
        next = (at + direction + fields.size()) % fields.size();
    focusField(form, fields.at(next));
}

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

} // namespace

void focusField(FglForm *form, QWidget *field)
{
    if (!form || !field)
        return;
    form->setCurrentFocus(field);
    field->setFocus(Qt::OtherFocusReason);
}

void moveTo(FglForm *form, const QString &fieldName)
{
    if (!form)
        return;
    const QString word = fieldName.toUpper();
    if (word == QLatin1StringView("NEXT")) {
        step(form, 1);
        return;
    }
    if (word == QLatin1StringView("PREVIOUS")) {
        step(form, -1);
        return;
    }
    if (word == QLatin1StringView("CURRENT")) {
        if (form->currentFocus())
            focusField(form, form->currentFocus());
        return;
    }
    if (form->isInInput() || form->isInConstruct()) {
        for (const QPointer<QObject> &object : form->fieldWidgets) {
            auto *widget = qobject_cast<QWidget *>(object.data());
            if (widget && widget->objectName() == fieldName) {
                focusField(form, widget);
                return;
            }
        }
    }
    focusField(form, FieldLookup::findField(form, fieldName));
}

void focusFirstVisible(FglForm *form, const Context *context)
{
    if (!form || !context)
        return;
    for (QObject *object : context->fieldList()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && !widget->isHidden()) {
            focusField(form, widget);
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
    QList<QWidget *> widgets;
    if (name.contains(QLatin1StringView(".*"))) {
        widgets = FieldLookup::findRecordFields(form, name);
    } else if (QWidget *widget = FieldLookup::findField(form, name)) {
        widgets.append(widget);
    } else {
        missing.append(name);
    }
    if (enable) {
        for (QWidget *widget : std::as_const(widgets)) {
            context->addField(widget);
            setDisplayAttributes(attr, widget);
        }
    }
    const QList<QObject *> fields = context->fieldList();
    if (fields.size() == 1)
        form->setCurrentFocus(qobject_cast<QWidget *>(fields.first()));
    return missing;
}

void setOrder(FglForm *form, const QStringList &fieldNames)
{
    if (!form)
        return;
    QList<QWidget *> candidates;
    for (const QPointer<QObject> &object : form->fieldWidgets) {
        auto *widget = qobject_cast<QWidget *>(object.data());
        if (qobject_cast<LineEdit *>(widget) || qobject_cast<TextEdit *>(widget))
            candidates.append(widget);
    }
    QWidget *previous = nullptr;
    QWidget *next = nullptr;
    for (const QString &name : fieldNames) {
        for (QWidget *candidate : std::as_const(candidates)) {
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
