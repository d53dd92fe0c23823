/*
 * Turns the envelope of a tool answer into the small JSON object that is shown as a card. A status
 * other than "ok" gives a card with an error text alone; otherwise the tool name decides between a
 * customer card, a session card and a plain dump of the data. Lookups yield empty values for
 * missing members, so an incomplete envelope gives a card with gaps, not a failure.
 */
#include "assist/ai/aianswercard.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace NYX::Ai {

namespace {

// Numbers, booleans and null also come back empty, since toString() converts nothing: a
// customer_id of 17 sent as a number would show as blank.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

QJsonObject row(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

void fillCustomer(QJsonObject &card, const QJsonObject &customer)
{
    // An explicit null means not blocked and shows "nein"; a missing member is undefined, not
    // null, and leaves the value empty.
    const QJsonValue blocked = customer.value(QLatin1String("blocked_code"));
    card.insert(QStringLiteral("title"), text(customer, "name").trimmed());
    card.insert(QStringLiteral("rows"),
                QJsonArray{row(QStringLiteral("Kunde"), text(customer, "customer_id")),
                           row(QStringLiteral("Ort"), text(customer, "city")),
                           row(QStringLiteral("Land"), text(customer, "country_id")),
                           row(QStringLiteral("Vertreter"), text(customer, "representative_id")),
                           row(QStringLiteral("Gesperrt"),
                               blocked.isNull() ? QStringLiteral("nein") : blocked.toString())});
    // The action names its target by type and key; the key is the same customer_id as in the first
    // row.
    card.insert(QStringLiteral("actions"),
                QJsonArray{QJsonObject{{QStringLiteral("label"), QStringLiteral("Kunde öffnen")},
                                       {QStringLiteral("object_type"), QStringLiteral("customer")},
                                       {QStringLiteral("object_key"), text(customer, "customer_id")}}});
}

void fillSessionContext(QJsonObject &card, const QJsonObject &scope)
{
    card.insert(QStringLiteral("title"), QStringLiteral("Sitzungskontext"));
    card.insert(QStringLiteral("rows"), QJsonArray{row(QStringLiteral("Datenbank"), text(scope, "database")),
                                                   row(QStringLiteral("Firma"), text(scope, "firma")),
                                                   row(QStringLiteral("Benutzer"), text(scope, "user_id"))});
}

} // namespace

QJsonObject buildAnswerCard(const QJsonObject &envelope)
{
    // A missing status counts as a failure too.
    if (text(envelope, "status") != QLatin1String("ok")) {
        const QJsonValue message =
            envelope.value(QLatin1String("error")).toObject().value(QLatin1String("message"));
        return {{QStringLiteral("error"),
                 message.isString() ? message.toString() : QStringLiteral("Die Anfrage war nicht möglich.")}};
    }
    QJsonObject card;
    const QJsonArray evidence = envelope.value(QLatin1String("evidence")).toArray();
    // The source comes from the first evidence entry alone; without evidence the card has no such
    // member.
    if (!evidence.isEmpty())
        card.insert(QStringLiteral("source"), text(evidence.first().toObject(), "source"));
    const QString tool = text(envelope, "tool");
    const QJsonObject data = envelope.value(QLatin1String("data")).toObject();
    if (tool == QLatin1String("customer.get")) {
        fillCustomer(card, data.value(QLatin1String("customer")).toObject());
    } else if (tool == QLatin1String("system.context")) {
        fillSessionContext(card, data.value(QLatin1String("effective_scope")).toObject());
    } else {
        card.insert(QStringLiteral("title"), tool);
        card.insert(QStringLiteral("text"),
                    QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    }
    return card;
}

} // namespace NYX::Ai
