/*
 * Flattens a reply to one line by parsing it and writing the tree again without formatting.
 * Indentation disappears because the parser drops text nodes made up of white space alone.
 */
#include "screen/dialogs/onelinereply.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

namespace {

const QString kEncodedLineBreak = QStringLiteral("&#x0A;");

// Writes a node and, recursively, its children in document order. CDATA comes out as ordinary
// escaped text; comments and processing instructions are left out.
void writeNode(QXmlStreamWriter &writer, const QDomNode &node)
{
    if (node.isElement()) {
        const QDomElement element = node.toElement();
        writer.writeStartElement(element.tagName());
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            writer.writeAttribute(attribute.name(), attribute.value());
        }
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
            writeNode(writer, child);
        writer.writeEndElement();
    } else if (node.isText() || node.isCDATASection()) {
        writer.writeCharacters(node.nodeValue());
    }
}

} // namespace

QString oneLineReply(const QString &reply)
{
    QDomDocument document;
    if (!document.setContent(reply)) {
        // Trimming comes first, so that a final line break is dropped, not encoded: "a\r\nb\r\n"
        // becomes "a&#x0A;b".
        QString flat = reply.trimmed();
        flat.replace(QLatin1Char('\n'), kEncodedLineBreak);
        flat.remove(QLatin1Char('\r'));
        return flat;
    }
    QString flat;
    QXmlStreamWriter writer(&flat);
    writer.setAutoFormatting(false);
    // Starting at the root element leaves out any XML declaration. Line breaks are encoded only
    // afterwards, since the writer would escape the ampersand of the reference.
    writeNode(writer, document.documentElement());
    // Attribute values already carry their line breaks as character references; what is left is content.
    flat.replace(QLatin1Char('\n'), kEncodedLineBreak);
    return flat;
}
