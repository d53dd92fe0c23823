#include "widgets/context/replyelement.h"

namespace {

const QLatin1StringView kLineFeedReference("&#x0A;");
const QLatin1StringView kCarriageReturnReference("&#x0D;");

// XML 1.0 allows tab, line feed, carriage return, U+0020..U+D7FF, U+E000..U+FFFD and, as surrogate
// pairs, the planes above.
bool isXmlCharacter(char16_t u)
{
    return u == 0x09 || u == 0x0A || u == 0x0D || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
}

// What a character costs in markup: 0 for one written as it is.
enum class Escape { None, Drop, Amp, Lt, Gt, Quot, Tab, LineFeed, CarriageReturn };

} // namespace

// Writes a reply element and its children as one line, exactly as QXmlStreamWriter without formatting
// writes them (its escapes: "&amp;", "&lt;", "&gt;", "&quot;", and in attribute values "&#9;", "&#10;",
// "&#13;"), straight into one string: a reply of hundreds of values leaves on every key press.
// Characters XML cannot carry at all would make the whole reply unreadable; they are left out.
class ReplyLineWriter
{
public:
    explicit ReplyLineWriter(QString *out)
        : m_out(*out)
    {
    }

    void write(const ReplyElement &element)
    {
        m_out += QLatin1Char('<');
        m_out += element.m_name;
        for (const auto &attribute : element.m_attributes) {
            m_out += QLatin1Char(' ');
            m_out += attribute.first;
            m_out += QLatin1String("=\"");
            writeEscaped(attribute.second, Context::Attribute);
            m_out += QLatin1Char('"');
        }
        const qsizetype startTagEnd = m_out.size();
        m_out += QLatin1Char('>');
        const qsizetype contentStart = m_out.size();
        writeEscaped(element.m_text, Context::Text);
        for (const ReplyElement &child : element.m_children)
            write(child);
        if (m_out.size() == contentStart) {
            // Nothing inside: an empty-element tag.
            m_out.truncate(startTagEnd);
            m_out += QLatin1String("/>");
            return;
        }
        m_out += QLatin1String("</");
        m_out += element.m_name;
        m_out += QLatin1Char('>');
    }

private:
    enum class Context { Attribute, Text };

    static Escape escapeOf(char16_t u, Context context)
    {
        switch (u) {
        case u'&':
            return Escape::Amp;
        case u'<':
            return Escape::Lt;
        case u'>':
            return Escape::Gt;
        case u'"':
            return Escape::Quot;
        case u'\t':
            return context == Context::Attribute ? Escape::Tab : Escape::None;
        case u'\n':
            return Escape::LineFeed;
        case u'\r':
            return Escape::CarriageReturn;
        default:
            return isXmlCharacter(u) || QChar::isSurrogate(u) ? Escape::None : Escape::Drop;
        }
    }

    void writeEscaped(const QString &text, Context context)
    {
        const auto *data = reinterpret_cast<const char16_t *>(text.constData());
        const qsizetype size = text.size();
        qsizetype plainFrom = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t u = data[i];
            Escape escape = escapeOf(u, context);
            if (QChar::isHighSurrogate(u)) {
                // A pair stands for a character of the planes above; a lone half is none.
                if (i + 1 < size && QChar::isLowSurrogate(data[i + 1])) {
                    ++i;
                    continue;
                }
                escape = Escape::Drop;
            } else if (QChar::isLowSurrogate(u)) {
                escape = Escape::Drop;
            }
            if (escape == Escape::None)
                continue;
            m_out.append(reinterpret_cast<const QChar *>(data + plainFrom), i - plainFrom);
            plainFrom = i + 1;
            appendEscape(escape, context);
        }
        m_out.append(reinterpret_cast<const QChar *>(data + plainFrom), size - plainFrom);
    }

    void appendEscape(Escape escape, Context context)
    {
        const bool attribute = context == Context::Attribute;
        switch (escape) {
        case Escape::None:
        case Escape::Drop:
            break;
        case Escape::Amp:
            m_out += QLatin1String("&amp;");
            break;
        case Escape::Lt:
            m_out += QLatin1String("&lt;");
            break;
        case Escape::Gt:
            m_out += QLatin1String("&gt;");
            break;
        case Escape::Quot:
            m_out += QLatin1String("&quot;");
            break;
        case Escape::Tab:
            m_out += QLatin1String("&#9;");
            break;
        case Escape::LineFeed:
            // A text keeps its line breaks as character references, so that the reply stays one line.
            m_out += attribute ? QLatin1String("&#10;") : kLineFeedReference;
            break;
        case Escape::CarriageReturn:
            m_out += attribute ? QLatin1String("&#13;") : kCarriageReturnReference;
            break;
        }
    }

    QString &m_out;
};

ReplyElement::ReplyElement(const QString &name)
    : m_name(name)
{
}

void ReplyElement::setAttribute(const QString &name, const QString &value)
{
    for (auto &attribute : m_attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    m_attributes.append({name, value});
}

void ReplyElement::setAttribute(const QString &name, int value)
{
    setAttribute(name, QString::number(value));
}

bool ReplyElement::hasAttribute(const QString &name) const
{
    for (const auto &attribute : m_attributes) {
        if (attribute.first == name)
            return true;
    }
    return false;
}

QString ReplyElement::attribute(const QString &name) const
{
    for (const auto &attribute : m_attributes) {
        if (attribute.first == name)
            return attribute.second;
    }
    return QString();
}

QString ReplyElement::toLine() const
{
    QString line;
    ReplyLineWriter writer(&line);
    writer.write(*this);
    return line;
}
