/*
 * Turns the Base64 text of a received document into XML text that starts at its first markup after
 * the declaration. decode() cuts and cleans the bytes first and removes the declaration last.
 */
#include "protocol/dispatch/receiveddocument.h"

#include "core/log/functiontrace.h"

#include <QByteArray>

namespace {

const QLatin1String declarationStart("<?xml");
const QLatin1String declarationEnd("?>");

// Drops an XML declaration at the front (after white space), and what lies between it and the root.
QString withoutLeadingDeclaration(const QString &text)
{
    qsizetype start = 0;
    // The byte order mark is tested separately because isSpace() does not cover it.
    while (start < text.size() && (text.at(start).isSpace() || text.at(start) == QChar(0xFEFF))) {
        ++start;
    }
    if (!text.mid(start, declarationStart.size()).startsWith(declarationStart)) {
        return text;
    }
    const qsizetype end = text.indexOf(declarationEnd, start);
    if (end < 0) {
        return text;
    }
    // For example, "<?xml version="1.0"?> <a/>" becomes "<a/>". With no "<" after the declaration
    // the result is empty.
    const qsizetype root = text.indexOf(QLatin1Char('<'), end + declarationEnd.size());
    return root < 0 ? QString() : text.mid(root);
}

} // namespace

QString ReceivedDocument::decode(const QString &base64Text)
{
    NYX::traceFunction("ProtocolHandler", "encodeXMLFile", "QString xmlString");
    QByteArray bytes = QByteArray::fromBase64(base64Text.toUtf8());
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes.truncate(zero);
    }
    QString text = QString::fromUtf8(bytes);
    text.remove(QLatin1Char('\n'));
    return withoutLeadingDeclaration(text);
}
