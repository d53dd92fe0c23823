/*
 * Turns a DOM tree into XML text by a recursive walk that appends to a single string. appendNode
 * chooses the form by node type and passes text and attribute values through appendEscaped, which
 * uses outsideXml to find the characters to drop. The public functions differ in where the walk
 * starts and whether a placeholder is cut out. Conversion to UTF-8 comes last, so positions inside
 * the walk count UTF-16 units.
 */
#include "documents/report/domserializer.h"

#include <QDomDocument>
#include <QDomNamedNodeMap>

namespace {

constexpr char16_t firstPrintable = 0x20;
constexpr char16_t firstSurrogate = 0xd800;
constexpr char16_t firstNonCharacter = 0xfffe;

// Whether the UTF-16 unit at is part of a character XML 1.0 cannot hold: a control character other than
// tab, line feed and carriage return, a surrogate without its partner, U+FFFE or U+FFFF.
bool outsideXml(const QString &text, qsizetype at)
{
    const char16_t c = text.at(at).unicode();
    if (c < firstPrintable)
        return c != u'\t' && c != u'\n' && c != u'\r';
    // A high surrogate looks ahead and a low one looks back, so both halves of a pair are judged
    // alike. In high, high, low only the first unit is dropped.
    if (QChar::isHighSurrogate(c))
        return at + 1 >= text.size() || !QChar::isLowSurrogate(text.at(at + 1).unicode());
    if (QChar::isLowSurrogate(c))
        return at == 0 || !QChar::isHighSurrogate(text.at(at - 1).unicode());
    // A unit has 16 bits, so this comparison matches just 0xFFFE and 0xFFFF.
    return c >= firstNonCharacter;
}

// Every text and attribute value of the report's XML passes here: markup characters are escaped, and
// characters an XML reader refuses are left out, so that a data value can never break the document.
void appendEscaped(QString &out, const QString &text, bool attribute)
{
    // Start of the stretch not yet copied. For "a<b" the loop copies "a" and "&lt;" at index 1 and
    // sets this to 2; the append after the loop adds "b".
    qsizetype plainFrom = 0;
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t c = text.at(at).unicode();
        const char *reference = nullptr;
        // Units from 0x20 to 0xD7FF are all legal in XML, so ordinary text skips the closer test.
        if (c < firstPrintable || c >= firstSurrogate) {
            if (outsideXml(text, at)) {
                out.append(QStringView(text).mid(plainFrom, at - plainFrom));
                // Moving past the unit without appending anything is what drops it.
                plainFrom = at + 1;
                continue;
            }
        }
        switch (c) {
        case u'&':
            reference = "&amp;";
            break;
        case u'<':
            reference = "&lt;";
            break;
        case u'>':
            // Text may not contain "]]>", so ">" is escaped there; inside an attribute value it
            // may stand as it is.
            reference = attribute ? nullptr : "&gt;";
            break;
        case u'"':
            // Attribute values are written between double quotes, so a bare one would end the
            // value early.
            reference = attribute ? "&quot;" : nullptr;
            break;
        case u'\r':
            // A parser turns a bare carriage return into a line feed, in text as well as in
            // attributes, so it needs a reference in both.
            reference = "&#13;";
            break;
        case u'\n':
            reference = attribute ? "&#10;" : nullptr;
            break;
        case u'\t':
            reference = attribute ? "&#9;" : nullptr;
            break;
        default:
            break;
        }
        if (!reference)
            continue;
        out.append(QStringView(text).mid(plainFrom, at - plainFrom));
        out.append(QLatin1String(reference));
        plainFrom = at + 1;
    }
    out.append(QStringView(text).mid(plainFrom));
}

// At the placeholder (when it is not null) only its position in out is noted.
void appendNode(const QDomNode &node, QString &out, const QDomNode &placeholder, qsizetype *placeholderAt)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        // The comparison asks whether both handles refer to the same node, not whether the
        // contents are equal. placeholderAt is written only here, so a caller with a null
        // placeholder may pass nullptr.
        if (!placeholder.isNull() && node == placeholder) {
            *placeholderAt = out.size();
            return;
        }
        const QDomElement element = node.toElement();
        const QString tag = element.tagName();
        out.append(QLatin1Char('<'));
        out.append(tag);
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomNode attribute = attributes.item(i);
            out.append(QLatin1Char(' '));
            out.append(attribute.nodeName());
            out.append(QLatin1String("=\""));
            appendEscaped(out, attribute.nodeValue(), true);
            out.append(QLatin1Char('"'));
        }
        if (!element.hasChildNodes()) {
            out.append(QLatin1String("/>"));
            return;
        }
        out.append(QLatin1Char('>'));
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
            appendNode(child, out, placeholder, placeholderAt);
        out.append(QLatin1String("</"));
        out.append(tag);
        out.append(QLatin1Char('>'));
        return;
    }
    case QDomNode::TextNode:
        appendEscaped(out, node.nodeValue(), false);
        return;
    // References are not recognised inside CDATA sections and comments, so escaping would change
    // their content.
    case QDomNode::CDATASectionNode:
        out.append(QLatin1String("<![CDATA["));
        out.append(node.nodeValue());
        out.append(QLatin1String("]]>"));
        return;
    case QDomNode::CommentNode:
        out.append(QLatin1String("<!--"));
        out.append(node.nodeValue());
        out.append(QLatin1String("-->"));
        return;
    // Qt's DOM keeps the XML declaration as a processing instruction, so it is written here too.
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction instruction = node.toProcessingInstruction();
        out.append(QLatin1String("<?"));
        out.append(instruction.target());
        if (!instruction.data().isEmpty()) {
            out.append(QLatin1Char(' '));
            out.append(instruction.data());
        }
        out.append(QLatin1String("?>"));
        return;
    }
    case QDomNode::DocumentNode:
    case QDomNode::DocumentFragmentNode:
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            appendNode(child, out, placeholder, placeholderAt);
        return;
    // Other kinds of node, such as a document type, leave nothing in the output.
    default:
        return;
    }
}

} // namespace

void DomSerializer::append(const QDomNode &node, QString &out)
{
    appendNode(node, out, QDomNode(), nullptr);
}

QByteArray DomSerializer::document(const QDomDocument &document)
{
    QString out;
    appendNode(document, out, QDomNode(), nullptr);
    return out.toUtf8();
}

QPair<QByteArray, QByteArray> DomSerializer::documentAround(const QDomDocument &document,
                                                            const QDomNode &placeholder)
{
    QString out;
    // -1 means the placeholder was not met, since 0 would be a valid position.
    qsizetype at = -1;
    appendNode(document, out, placeholder, &at);
    if (at < 0)
        return {out.toUtf8(), QByteArray()};
    // The cut comes before the conversion because at counts UTF-16 units: an "ä" is one unit but
    // two bytes in UTF-8.
    return {QStringView(out).left(at).toUtf8(), QStringView(out).mid(at).toUtf8()};
}
