/*
 * Builds the reply as a DOM tree, which leaves the escaping of values to the library, and then
 * turns the line breaks in the serialized text into references.
 */
#include "protocol/dispatch/frontcallreply.h"

#include <QDomDocument>
#include <QDomElement>

namespace {
constexpr int replyId = -123;
}

QString FrontcallReply::build(const QStringList &values)
{
    QDomDocument document;
    QDomElement triggered = document.createElement(QStringLiteral("TRIGGERED"));
    triggered.setAttribute(QStringLiteral("ID"), replyId);
    document.appendChild(triggered);
    QDomElement svs = document.createElement(QStringLiteral("SVS"));
    triggered.appendChild(svs);
    for (const QString &value : values) {
        QDomElement sv = document.createElement(QStringLiteral("SV"));
        sv.appendChild(document.createTextNode(value));
        svs.appendChild(sv);
    }
    // Without indentation the only line breaks left are those of the values.
    QString reply = document.toString(-1).trimmed();
    // Done on the finished text: put into a value earlier, the "&" would itself be escaped.
    // Trimming comes first, so a line break at the end of the document does not become a
    // reference.
    reply.replace(QLatin1Char('\r'), QLatin1String("&#x0D;"));
    reply.replace(QLatin1Char('\n'), QLatin1String("&#x0A;"));
    return reply;
}
