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

// Writes the element tree read by the reader as one line. Empty when the text is not well-formed.
QString rewriteXml(const QString &reply)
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
            if (!pendingSpace.isEmpty()) {
                appendEscaped(out, pendingSpace, false);
                pendingSpace.clear();
            }
            appendEscaped(out, reader.text(), false);
            break;
        case QXmlStreamReader::Comment:
            closeStartTag();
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
    if (reader.hasError()) {
        return QString();
    }
    return out;
}

} // namespace

QString ReplyLine::toOneLine(const QString &reply)
{
    if (!hasLineBreak(reply)) {
        return reply;
    }
    const QString rewritten = rewriteXml(reply);
    if (!rewritten.isEmpty()) {
        return rewritten;
    }
    QString line = reply;
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line.replace(QLatin1Char('\n'), lineFeedReference);
    line.replace(QLatin1Char('\r'), carriageReturnReference);
    return line;
}

QByteArray ReplyLine::encode(const QString &reply, bool utf8)
{
    QByteArray bytes = utf8 ? reply.toUtf8() : reply.toLatin1();
    bytes.append('\n');
    return bytes;
}
