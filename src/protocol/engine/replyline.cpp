/*
 * Turns a reply into text whose line feeds can serve purely as separators between elements.
 * toLines returns a reply without breaks untouched; otherwise elementLines walks it,
 * rewriteElement parsing and writing anew one element at a time, and a single failure sends the
 * whole reply to foldedText, which replaces breaks without parsing. encode folds nothing itself,
 * so a reply with breaks has to pass through toLines first.
 */
#include "protocol/engine/replyline.h"

#include <QList>
#include <QXmlStreamReader>

namespace {

const QLatin1String lineFeedReference("&#x0A;");
const QLatin1String carriageReturnReference("&#x0D;");

bool hasLineBreak(QStringView text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The XML reader delivers text with its references already resolved, so markup characters and line
// breaks are escaped again here. Quotes and tabs need it only in attributes, where a bare quote
// would end the value and a parser would turn a bare tab into a space.
void appendEscaped(QString &out, QStringView text, bool attribute)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'\n':
            out += lineFeedReference;
            break;
        case u'\r':
            out += carriageReturnReference;
            break;
        case u'"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case u'\t':
            out += attribute ? QLatin1String("&#x09;") : QLatin1String("\t");
            break;
        default:
            out += c;
        }
    }
}

// Writes the first element tree of the text (with what precedes it) as one line and sets *end to the
// offset just after that element. Empty when the text holds no well-formed element there.
QString rewriteElement(const QString &reply, qsizetype *end)
{
    struct Open
    {
        bool hasChildElement = false;
        bool tagClosed = false; // the '>' of the start tag is written
    };
    QXmlStreamReader reader(reply);
    QString out;
    out.reserve(reply.size());
    QList<Open> open;
    QString pendingSpace; // white space seen in the current element, kept only when it is a whole value

    // A start tag stays unfinished until content arrives, so that an element with none can end as
    // "/>".
    auto closeStartTag = [&] {
        if (!open.isEmpty() && !open.last().tagClosed) {
            out += QLatin1Char('>');
            open.last().tagClosed = true;
        }
    };

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (!reader.documentVersion().isEmpty()) {
                out += QLatin1String("<?xml version=\"");
                out += reader.documentVersion();
                out += QLatin1Char('"');
                if (!reader.documentEncoding().isEmpty()) {
                    out += QLatin1String(" encoding=\"");
                    out += reader.documentEncoding();
                    out += QLatin1Char('"');
                }
                out += QLatin1String("?>");
            }
            break;
        case QXmlStreamReader::StartElement:
            // Space held back before a child element is layout: a "b" element indented on its own
            // line inside "a" comes out as "<a><b/></a>".
            pendingSpace.clear();
            closeStartTag();
            if (!open.isEmpty()) {
                open.last().hasChildElement = true;
            }
            out += QLatin1Char('<');
            out += reader.qualifiedName();
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                out += QLatin1Char(' ');
                out += attribute.qualifiedName();
                out += QLatin1String("=\"");
                appendEscaped(out, attribute.value(), true);
                out += QLatin1Char('"');
            }
            open.append(Open());
            break;
        case QXmlStreamReader::EndElement:
            // Space alone in an element without children is its value, so it is written, with its
            // line breaks as references.
            if (!open.last().hasChildElement && !pendingSpace.isEmpty()) {
                closeStartTag();
                appendEscaped(out, pendingSpace, false);
            }
            pendingSpace.clear();
            if (open.last().tagClosed) {
                out += QLatin1String("</");
                out += reader.qualifiedName();
                out += QLatin1Char('>');
            } else {
                out += QLatin1String("/>");
            }
            open.removeLast();
            if (open.isEmpty()) {
                // A batch holds further elements after this one; each is read on its own.
                *end = reader.characterOffset();
                return out;
            }
            break;
        case QXmlStreamReader::Characters:
            if (open.isEmpty()) {
                break; // white space around the document element
            }
            if (reader.isWhitespace() && !reader.isCDATA()) {
                pendingSpace += reader.text();
                break;
            }
            closeStartTag();
            // Text follows after all, so the held space is part of the value and must come out
            // first.
            if (!pendingSpace.isEmpty()) {
                appendEscaped(out, pendingSpace, false);
                pendingSpace.clear();
            }
            appendEscaped(out, reader.text(), false);
            break;
        case QXmlStreamReader::Comment:
            closeStartTag();
            // References are not expanded inside an XML comment, so its line breaks become spaces.
            out += QLatin1String("<!--") +
                   reader.text()
                       .toString()
                       .replace(QLatin1Char('\n'), QLatin1Char(' '))
                       .replace(QLatin1Char('\r'), QLatin1Char(' ')) +
                   QLatin1String("-->");
            break;
        default:
            break;
        }
    }
    // The loop also ends on a parse error; what was written up to then is dropped.
    return QString(); // not well-formed, or no element at all
}

// Only XML's own white space may stand between the elements of a batch.
bool isBlank(QStringView text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r')) {
            return false;
        }
    }
    return true;
}

QString foldedText(const QString &reply)
{
    // Pairs are reduced first so that each gives one reference, not two: "a\r\nb\rc" becomes
    // "a&#x0A;b&#x0D;c".
    QString line = reply;
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line.replace(QLatin1Char('\n'), lineFeedReference);
    line.replace(QLatin1Char('\r'), carriageReturnReference);
    return line;
}

} // namespace

QStringList ReplyLine::elementLines(const QString &reply)
{
    QStringList lines;
    qsizetype offset = 0;
    while (offset < reply.size()) {
        // An XML document has just one root, so each element gets a fresh reader on the remaining
        // text; the end offset counts from the start of that remainder.
        const QString rest = reply.mid(offset);
        if (isBlank(rest)) {
            break;
        }
        qsizetype end = 0;
        const QString line = rewriteElement(rest, &end);
        // A successful rewrite holds at least a tag, so an empty line can only mean failure. Lines
        // already gathered are dropped too: the caller gets all elements or none.
        if (line.isEmpty()) {
            return QStringList();
        }
        lines.append(line);
        offset += end;
    }
    return lines;
}

QString ReplyLine::toLines(const QString &reply)
{
    if (!hasLineBreak(reply)) {
        return reply;
    }
    const QStringList lines = elementLines(reply);
    // A reply of nothing but white space also yields no lines, so a lone line feed becomes
    // "&#x0A;".
    return lines.isEmpty() ? foldedText(reply) : lines.join(QLatin1Char('\n'));
}

QByteArray ReplyLine::encode(const QString &reply, bool utf8)
{
    // Characters above U+00FF do not survive the Latin-1 conversion.
    QByteArray bytes = utf8 ? reply.toUtf8() : reply.toLatin1();
    bytes.append('\n');
    return bytes;
}
