#include "protocol/trace/passwordfieldmask.h"

#include "protocol/xml/xmlnode.h"

#include <QMutexLocker>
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

void PasswordFieldMask::learn(const XmlElement &command)
{
    const QString tag = command.tagName().toUpper();
    QSet<QString> names;
    if (tag == QLatin1String("INPUT")) {
        if (isInvisible(command, "ATTRIBUTE")) {
            collectAllFields(command, names);
        }
    } else if (tag == QLatin1String("CONSTRUCT")) {
        // The statement's attribute reaches only the FIELD elements directly below it.
        if (isInvisible(command, "ATTRIBUTE")) {
            collectChildFields(command, names);
        }
    } else if (tag == QLatin1String("DISPLAYTO")) {
        if (isInvisible(command, "ATTRIBUTE")) {
            for (XmlElement list = command.firstChildElement(fieldListTag); !list.isNull();
                 list = list.nextSiblingElement(fieldListTag)) {
                collectChildFields(list, names);
            }
        }
    } else if (tag == QLatin1String("PROMPT")) {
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

QString PasswordFieldMask::masked(const QString &reply)
{
    QSet<QString> fields;
    bool promptOpen = false;
    {
        QMutexLocker locker(&m_mutex);
        if (m_fields.isEmpty() && !m_passwordPromptOpen) {
            return reply;
        }
        fields = m_fields;
        promptOpen = m_passwordPromptOpen;
    }
    if (!reply.contains(QLatin1String("<SV"))) {
        return reply;
    }

    QXmlStreamReader reader(reply);
    QString out;
    QXmlStreamWriter writer(&out);
    bool isAcceptReply = false;
    bool changed = false;
    int maskDepth = 0; // > 0 while inside an SV whose value is masked
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QXmlStreamAttributes attributes = reader.attributes();
            if (reader.name() == QLatin1String("TRIGGERED")) {
                isAcceptReply = attributes.value(QLatin1String("ID")) == acceptId;
            }
            if (maskDepth > 0) {
                ++maskDepth;
                break;
            }
            writer.writeStartElement(reader.qualifiedName().toString());
            writer.writeAttributes(attributes);
            if (reader.name() == valueTag) {
                const bool named = attributes.hasAttribute(fieldNameAttribute);
                const bool secret = named ? fields.contains(attributes.value(fieldNameAttribute).toString())
                                          : (promptOpen && isAcceptReply);
                if (secret) {
                    writer.writeCharacters(QString::fromLatin1(maskText));
                    maskDepth = 1;
                    changed = true;
                }
            }
            break;
        }
        case QXmlStreamReader::EndElement:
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
    if (promptOpen && isAcceptReply) {
        QMutexLocker locker(&m_mutex);
        m_passwordPromptOpen = false;
    }
    if (reader.hasError()) {
        // Not a reply this client builds; it holds no field values that could be recognised.
        return reply;
    }
    return changed ? out : reply;
}
