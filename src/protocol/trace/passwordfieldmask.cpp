#include "protocol/trace/passwordfieldmask.h"

#include "protocol/xml/xmlnode.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QLatin1String fieldTag("FIELD");
const QLatin1String fieldListTag("FIELDLIST");
const QLatin1String valueTag("SV");
const QLatin1String fieldNameAttribute("FN");
const QLatin1String acceptId("ACCEPT");
constexpr int noAttribute = -1;

bool isInvisible(const XmlElement &element, const char *attributeName)
{
    const int attribute = element.attribute(QLatin1String(attributeName)).toInt();
    return attribute != noAttribute && (attribute & PasswordFieldMask::invisibleAttribute) != 0;
}

// Every FIELD below element, at any depth; the tree is walked without recursion.
void collectAllFields(const XmlElement &element, QSet<QString> &names)
{
    for (const XmlNode &field : element.elementsByTagName(fieldTag)) {
        names.insert(field.toElement().attribute(QStringLiteral("NAME")));
    }
}

void collectChildFields(const XmlElement &element, QSet<QString> &names)
{
    for (XmlElement child = element.firstChildElement(fieldTag); !child.isNull();
         child = child.nextSiblingElement(fieldTag)) {
        names.insert(child.attribute(QStringLiteral("NAME")));
    }
}

} // namespace

void PasswordFieldMask::learn(const QString &name, const XmlElement &command)
{
    QSet<QString> names;
    if (name == QLatin1String("INPUT")) {
        if (isInvisible(command, "ATTRIBUTE")) {
            collectAllFields(command, names);
        }
    } else if (name == QLatin1String("CONSTRUCT")) {
        // The statement's attribute reaches only the FIELD elements directly below it.
        if (isInvisible(command, "ATTRIBUTE")) {
            collectChildFields(command, names);
        }
    } else if (name == QLatin1String("DISPLAYTO")) {
        if (isInvisible(command, "ATTRIBUTE")) {
            for (XmlElement list = command.firstChildElement(fieldListTag); !list.isNull();
                 list = list.nextSiblingElement(fieldListTag)) {
                collectChildFields(list, names);
            }
        }
    } else if (name == QLatin1String("PROMPT")) {
        QMutexLocker locker(&m_mutex);
        m_passwordPromptOpen = isInvisible(command, "FIELDATTRIBUTE");
        return;
    } else {
        return;
    }
    names.remove(QString());
    if (names.isEmpty()) {
        return;
    }
    QMutexLocker locker(&m_mutex);
    m_fields.unite(names);
}

QSet<QString> PasswordFieldMask::passwordFields() const
{
    QMutexLocker locker(&m_mutex);
    return m_fields;
}

namespace {

const QLatin1String triggeredTag("TRIGGERED");
const QLatin1String valueStart("<SV");
const QLatin1String valueEnd("</SV>");
// Wraps one line of a reply, so that the several elements a line may hold parse as one document.
const QLatin1String wrapperTag("NYXMASKLINE");

// What decides whether a value is secret, taken once per reply.
struct MaskRules
{
    QSet<QString> fields;
    bool promptOpen = false;
};

// Masks one well-formed line; false when the line is not well-formed (out is then unusable).
bool maskWellFormed(const QString &line, const MaskRules &rules, QString *out, bool *changed,
                    bool *acceptSeen)
{
    QXmlStreamReader reader(QLatin1Char('<') + wrapperTag + QLatin1Char('>') + line + QLatin1String("</") +
                            wrapperTag + QLatin1Char('>'));
    QXmlStreamWriter writer(out);
    bool isAcceptReply = false;
    int depth = 0;
    int maskDepth = 0; // > 0 while inside an SV whose value is masked
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            if (depth == 1) {
                break; // the wrapper
            }
            const QXmlStreamAttributes attributes = reader.attributes();
            if (reader.name() == triggeredTag) {
                isAcceptReply = attributes.value(QLatin1String("ID")) == acceptId;
                *acceptSeen = *acceptSeen || isAcceptReply;
            }
            if (maskDepth > 0) {
                ++maskDepth;
                break;
            }
            writer.writeStartElement(reader.qualifiedName().toString());
            writer.writeAttributes(attributes);
            if (reader.name() == valueTag) {
                const bool named = attributes.hasAttribute(fieldNameAttribute);
                const bool secret =
                    named ? rules.fields.contains(attributes.value(fieldNameAttribute).toString())
                          : (rules.promptOpen && isAcceptReply);
                if (secret) {
                    writer.writeCharacters(QString::fromLatin1(PasswordFieldMask::maskText));
                    maskDepth = 1;
                    *changed = true;
                }
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (depth == 0) {
                break; // the wrapper
            }
            if (maskDepth > 1) {
                --maskDepth;
                break;
            }
            maskDepth = 0;
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (maskDepth == 0) {
                writer.writeCharacters(reader.text().toString());
            }
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

// The value of the attribute name inside one start tag's text, unescaped as far as the reply writer
// escapes names; null when the tag does not carry it.
QString attributeInTag(QStringView tag, QLatin1String name)
{
    static const QRegularExpression attribute(
        QStringLiteral(R"re(\s([A-Za-z_][\w.-]*)\s*=\s*("([^"]*)"|'([^']*)'))re"));
    auto it = attribute.globalMatch(tag);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedView(1) != name) {
            continue;
        }
        QString value = match.capturedStart(3) >= 0 ? match.captured(3) : match.captured(4);
        value.replace(QLatin1String("&quot;"), QLatin1String("\""));
        value.replace(QLatin1String("&apos;"), QLatin1String("'"));
        value.replace(QLatin1String("&lt;"), QLatin1String("<"));
        value.replace(QLatin1String("&gt;"), QLatin1String(">"));
        value.replace(QLatin1String("&amp;"), QLatin1String("&"));
        return value;
    }
    return QString();
}

// A line that is not well-formed: each SV value of a password field (by its FN, or an unnamed one of an
// ACCEPT while a password prompt is open) is masked up to its closing tag, or to the end of the line when
// it has none. A start tag cut off before its ">" ends the line's text there.
QString maskByFieldName(const QString &line, const MaskRules &rules, bool *acceptSeen)
{
    static const QRegularExpression acceptReply(
        QStringLiteral(R"re(<TRIGGERED\s[^>]*\bID\s*=\s*["']ACCEPT["'])re"));
    const bool isAcceptReply = acceptReply.match(line).hasMatch();
    *acceptSeen = *acceptSeen || isAcceptReply;

    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = line.indexOf(valueStart, from);
        if (start < 0) {
            break;
        }
        const qsizetype afterName = start + valueStart.size();
        if (afterName < line.size() && !line.at(afterName).isSpace() &&
            line.at(afterName) != QLatin1Char('>') && line.at(afterName) != QLatin1Char('/')) {
            from = afterName; // another element whose name begins with "SV"
            continue;
        }
        const qsizetype tagEnd = line.indexOf(QLatin1Char('>'), afterName);
        if (tagEnd < 0) {
            // The value's start tag is cut off: what follows cannot be told apart from a value.
            const QString name = attributeInTag(QStringView(line).mid(start), fieldNameAttribute);
            if (name.isNull() || rules.fields.contains(name)) {
                out += QStringView(line).mid(copied, start - copied);
                out += valueStart + QLatin1Char(' ') + QString::fromLatin1(PasswordFieldMask::maskText);
                copied = line.size();
            }
            break;
        }
        const QStringView tag = QStringView(line).mid(start, tagEnd + 1 - start);
        if (tag.endsWith(QLatin1String("/>"))) {
            from = tagEnd + 1; // no value
            continue;
        }
        const QString name = attributeInTag(tag, fieldNameAttribute);
        const bool secret = name.isNull() ? (rules.promptOpen && isAcceptReply) : rules.fields.contains(name);
        const qsizetype valueEndAt = line.indexOf(valueEnd, tagEnd + 1);
        if (secret) {
            out += QStringView(line).mid(copied, tagEnd + 1 - copied);
            out += QString::fromLatin1(PasswordFieldMask::maskText);
            copied = valueEndAt < 0 ? line.size() : valueEndAt;
        }
        if (valueEndAt < 0) {
            break;
        }
        from = valueEndAt + valueEnd.size();
    }
    out += QStringView(line).mid(copied);
    return out;
}

} // namespace

QString PasswordFieldMask::masked(const QString &reply)
{
    MaskRules rules;
    {
        QMutexLocker locker(&m_mutex);
        if (m_fields.isEmpty() && !m_passwordPromptOpen) {
            return reply;
        }
        rules.fields = m_fields;
        rules.promptOpen = m_passwordPromptOpen;
    }
    if (!reply.contains(valueStart)) {
        return reply;
    }

    // A batch holds one element per line; each line is masked on its own, so that one line that is not
    // well-formed costs the others nothing and is itself masked by field name.
    const QStringList lines = reply.split(QLatin1Char('\n'));
    QStringList maskedLines;
    maskedLines.reserve(lines.size());
    bool acceptSeen = false;
    for (const QString &line : lines) {
        if (!line.contains(valueStart)) {
            maskedLines.append(line);
            continue;
        }
        QString out;
        bool changed = false;
        bool lineAccept = false;
        if (maskWellFormed(line, rules, &out, &changed, &lineAccept)) {
            maskedLines.append(changed ? out : line);
        } else {
            lineAccept = false;
            maskedLines.append(maskByFieldName(line, rules, &lineAccept));
        }
        acceptSeen = acceptSeen || lineAccept;
    }
    if (rules.promptOpen && acceptSeen) {
        QMutexLocker locker(&m_mutex);
        m_passwordPromptOpen = false;
    }
    return maskedLines.join(QLatin1Char('\n'));
}
