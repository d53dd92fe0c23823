#include "widgets/context/replyelement.h"

#include <QXmlStreamWriter>

namespace {

const char kMaskedValue[] = "***";
const char kLineFeedReference[] = "#x0A";
const char kCarriageReturnReference[] = "#x0D";

// XML 1.0 allows tab, line feed, carriage return, U+0020..U+D7FF, U+E000..U+FFFD and, as surrogate
// pairs, the planes above.
bool isXmlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x09 || u == 0x0A || u == 0x0D || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
}

// Characters XML cannot carry at all would make the whole reply unreadable; they are left out.
QString xmlCharactersOnly(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result.append(c);
            result.append(text.at(++i));
        } else if (isXmlCharacter(c)) {
            result.append(c);
        }
    }
    return result;
}

} // namespace

// Writes a reply element and its children through QXmlStreamWriter, without formatting.
class ReplyLineWriter
{
public:
    ReplyLineWriter(QString *out, ReplyElement::Secrets secrets)
        : m_writer(out)
        , m_secrets(secrets)
    {
        m_writer.setAutoFormatting(false);
    }

    void write(const ReplyElement &element)
    {
        m_writer.writeStartElement(element.m_name);
        for (const auto &attribute : element.m_attributes)
            m_writer.writeAttribute(attribute.first, xmlCharactersOnly(attribute.second));
        if (element.m_secret && m_secrets == ReplyElement::Secrets::Mask && !element.m_text.isEmpty())
            m_writer.writeCharacters(QString::fromLatin1(kMaskedValue));
        else
            writeText(element.m_text);
        for (const ReplyElement &child : element.m_children)
            write(child);
        m_writer.writeEndElement();
    }

private:
    void writeText(const QString &text)
    {
        if (text.isEmpty())
            return;
        const QString clean = xmlCharactersOnly(text);
        qsizetype start = 0;
        for (qsizetype i = 0; i < clean.size(); ++i) {
            const QChar c = clean.at(i);
            if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                continue;
            if (i > start)
                m_writer.writeCharacters(clean.mid(start, i - start));
            m_writer.writeEntityReference(
                QString::fromLatin1(c == QLatin1Char('\n') ? kLineFeedReference : kCarriageReturnReference));
            start = i + 1;
        }
        if (start < clean.size())
            m_writer.writeCharacters(clean.mid(start));
    }

    QXmlStreamWriter m_writer;
    ReplyElement::Secrets m_secrets;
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

QString ReplyElement::toLine(Secrets secrets) const
{
    QString line;
    ReplyLineWriter writer(&line, secrets);
    writer.write(*this);
    return line;
}
