/*
 * Builds the JSON records that describe a program's situation, reading the controller and its
 * current form at the moment of the call and keeping no state. A null controller or a missing form
 * shortens a record instead of failing. Both kinds of context take their company from the same
 * helper, and the conversation key is read back from the "form" member of a help context.
 */
#include "assist/ai/aicontext.h"

#include "assist/assistcontroller.h"
#include "core/build/buildversion.h"
#include "forms/fglform.h"
#include "protocol/seams/mainframelink.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/fields/lineedit.h"

namespace NYX::Ai {

namespace {

constexpr int schemaVersion = 1;
const QLatin1String customerColumn("nr_kunde");

// The first non-empty customer-number line edit of the form, trimmed; empty fields are passed over.
QString customerNumberOf(const FglForm *form)
{
    const QList<QWidget *> fields = form->getConstrainList();
    for (QWidget *widget : fields) {
        const auto *edit = qobject_cast<const LineEdit *>(widget);
        if (!edit || edit->colName.compare(customerColumn, Qt::CaseInsensitive) != 0)
            continue;
        const QString number = edit->text().trimmed();
        if (!number.isEmpty())
            return number;
    }
    return {};
}

} // namespace

// Without a controller the company is an empty string, so the "firma" member is present in both
// records all the same.
QString controllerCompany(const AssistController *controller)
{
    if (!controller)
        return {};
    const QString firma = controller->firma();
    return firma.isEmpty() ? controller->companyId() : firma;
}

QJsonObject buildAiContext(const AssistController *controller, const QString &requestId)
{
    QJsonObject context{{QStringLiteral("schema_version"), schemaVersion},
                        {QStringLiteral("request_id"), requestId},
                        {QStringLiteral("database"), controller ? controller->database() : QString()},
                        {QStringLiteral("firma"), controllerCompany(controller)}};
    context.insert(QStringLiteral("user_id"), MainFrameLink::userName());
    context.insert(QStringLiteral("nyx_version"), QLatin1String(NYX::clientVersion));
    // Set empty first, so that both members exist at each return below; insert replaces the value
    // of an existing key, which lets the customer branch overwrite them. The eight members so far
    // become nine with the module, eleven with form and field, and twelve with a customer's
    // "object_key".
    context.insert(QStringLiteral("object_type"), QString());
    context.insert(QStringLiteral("object_keys"), QJsonObject());
    if (!controller)
        return context;
    context.insert(QStringLiteral("module"), controller->moduleContext());
    const auto *form = qobject_cast<const FglForm *>(controller->currForm());
    // The cast gives null both when there is no current form and when it is of another class; the
    // record then ends with the module.
    if (!form)
        return context;
    context.insert(QStringLiteral("form"), form->formName());
    const QWidget *field = form->currentFieldWidget();
    context.insert(QStringLiteral("selected_field"), field ? field->objectName() : QString());
    const QString customer = customerNumberOf(form);
    if (!customer.isEmpty()) {
        // A field holding " 4711 " gives the key "4711" and the keys {"nr_kunde":"4711"}. Without
        // a customer "object_key" is left out, not sent empty.
        context.insert(QStringLiteral("object_type"), QStringLiteral("customer"));
        context.insert(QStringLiteral("object_key"), customer);
        context.insert(QStringLiteral("object_keys"), QJsonObject{{customerColumn, customer}});
    }
    return context;
}

// Document mode takes precedence over an open form: the record then has no "form", so its
// conversation key is empty. "module" is the program name here, whereas buildAiContext sends the
// module context.
QJsonObject buildHelpContext(const AssistController *controller, const QString &lang, const QString &helpId,
                             const QString &address, bool documentMode)
{
    QJsonObject context{{QStringLiteral("lang"), lang},
                        {QStringLiteral("nr_hilfe"), helpId},
                        {QStringLiteral("module"), controller ? controller->programName() : QString()},
                        {QStringLiteral("firma"), controllerCompany(controller)}};
    if (documentMode) {
        context.insert(QStringLiteral("taste"), QStringLiteral("F10"));
        context.insert(QStringLiteral("doku"), address);
    } else if (const FglForm *form =
                   controller ? qobject_cast<const FglForm *>(controller->currForm()) : nullptr) {
        context.insert(QStringLiteral("form"), form->formName());
        // The column name of the field, not the object name that buildAiContext sends as
        // "selected_field".
        context.insert(QStringLiteral("field"), getWidgetColName(form->currentFieldWidget()));
    }
    return context;
}

QJsonArray quickActions()
{
    return {QJsonObject{{QStringLiteral("id"), QStringLiteral("system.context")},
                        {QStringLiteral("label"), QStringLiteral("Kontext anzeigen")}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("ai.briefing")},
                        {QStringLiteral("label"), QStringLiteral("Analysiere diesen Kunden")}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("customer.get")},
                        {QStringLiteral("label"), QStringLiteral("Kunde erklären")}}};
}

// " Kunde01" and "kunde01" give the same key; a missing or non-string "form" gives an empty one.
QString helpFormKey(const QJsonObject &helpContext)
{
    return helpContext.value(QStringLiteral("form")).toString().trimmed().toLower();
}

} // namespace NYX::Ai
