#include "protocol/xml/xmltreereader.h"

#include "core/text/peerxml.h"

#include <QDomDocument>

#include <algorithm>

namespace {

// Slots of the name table (a power of two); when half of them are taken the table starts over, so that
// a peer sending ever new names cannot grow it without bound.
constexpr std::size_t nameSlots = 1024;
constexpr std::size_t nameLimit = nameSlots / 2;

} // namespace

XmlTreeReader::XmlTreeReader()
    : m_slots(nameSlots, -1)
{
    m_names.reserve(nameLimit);
}

QString XmlTreeReader::name(QStringView name)
{
    if (m_names.size() >= nameLimit) {
        m_names.clear();
        std::fill(m_slots.begin(), m_slots.end(), -1);
    }
    // Names are short and few: length and three of their characters spread them well enough, and a
    // full hash of each one would cost more than the rest of the lookup.
    const std::size_t size = std::size_t(name.size());
    const std::size_t mix = size == 0 ? 0
                                      : size * 31u + name.front().unicode() * 7u +
                                            name.back().unicode() * 3u + name.at(size / 2).unicode();
    std::size_t slot = mix & (nameSlots - 1);
    while (m_slots[slot] >= 0) {
        const QString &known = m_names[std::size_t(m_slots[slot])];
        if (known == name) {
            return known;
        }
        slot = (slot + 1) & (nameSlots - 1);
    }
    m_slots[slot] = int(m_names.size());
    return m_names.emplace_back(name.toString());
}

bool XmlTreeReader::read(const QString &text, XmlTree &tree, QString *message, int *line, int *column,
                         int checkedDepth)
{
    m_reader.clear();
    m_reader.setNamespaceProcessing(false);
    m_reader.addData(text);
    auto *data = new XmlTreeData;
    const Outcome outcome = readPlain(*data);
    m_reader.clear();
    if (outcome == Outcome::Plain) {
        tree = XmlTree(data);
        return true;
    }
    delete data;
    // The DOM frees its nodes one level after the other, on the stack: a tree it could not free is
    // never built.
    const int domLimit = m_maxDepth > 0 ? std::min(m_maxDepth, NYX::maxDomDepth) : NYX::maxDomDepth;
    bool tooDeep = outcome == Outcome::TooDeep;
    const bool checked = checkedDepth > 0 && checkedDepth <= domLimit;
    if (!tooDeep && !checked && !NYX::xmlNestsWithin(text, domLimit, &m_tooDeepLine, &m_tooDeepColumn)) {
        m_tooDeepLimit = domLimit;
        tooDeep = true;
    }
    if (tooDeep) {
        tellTooDeep(message, line, column);
        tree = XmlTree();
        return false;
    }

    QDomDocument document;
    m_reader.setNamespaceProcessing(false);
    m_reader.addData(text);
    const bool parsed = document.setContent(&m_reader, false, message, line, column);
    // The reader keeps no copy of a text once it is read.
    m_reader.clear();
    tree = parsed ? XmlTree::fromDom(document) : XmlTree();
    return parsed;
}

bool XmlTreeReader::readPlain(const QString &text, XmlTree &tree, StartTagObserver &observer)
{
    m_reader.clear();
    m_reader.setNamespaceProcessing(false);
    m_reader.addData(text);
    auto *data = new XmlTreeData;
    // The texts of a document never outgrow it: the pool is allocated once.
    data->pool.reserve(text.size());
    const Outcome outcome = readPlain(*data, &observer);
    m_reader.clear();
    if (outcome != Outcome::Plain) {
        delete data;
        return false;
    }
    tree = XmlTree(data);
    return true;
}

void XmlTreeReader::tellTooDeep(QString *message, int *line, int *column) const
{
    if (message) {
        *message = NYX::xmlTooDeepMessage(m_tooDeepLimit);
    }
    if (line) {
        *line = m_tooDeepLine;
    }
    if (column) {
        *column = m_tooDeepColumn;
    }
}

XmlTreeReader::Outcome XmlTreeReader::readPlain(XmlTreeData &data, StartTagObserver *observer)
{
    using Kind = XmlTreeData::Kind;
    int current = 0;
    int depth = 0;
    while (!m_reader.atEnd()) {
        switch (m_reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            // A declaration becomes a processing instruction in the DOM.
            if (!m_reader.documentVersion().isEmpty()) {
                return Outcome::NotPlain;
            }
            break;
        case QXmlStreamReader::EndDocument:
            break;
        case QXmlStreamReader::StartElement: {
            if (m_maxDepth > 0 && depth >= m_maxDepth) {
                m_tooDeepLimit = m_maxDepth;
                m_tooDeepLine = int(m_reader.lineNumber());
                m_tooDeepColumn = int(m_reader.columnNumber());
                return Outcome::TooDeep;
            }
            const int index = data.append(current, Kind::Element);
            XmlTreeData::Node &node = data.nodes[index];
            node.name = name(m_reader.qualifiedName());
            const QXmlStreamAttributes attributes = m_reader.attributes();
            node.firstAttribute = int(data.attributes.size());
            node.attributeCount = int(attributes.size());
            for (const QXmlStreamAttribute &attribute : attributes) {
                XmlTreeData::Attribute &stored = data.attributes.emplace_back();
                stored.name = name(attribute.qualifiedName());
                data.store(attribute.value(), stored.valueStart, stored.valueLength);
            }
            current = index;
            ++depth;
            if (observer &&
                !observer->startTag(depth, m_reader.qualifiedName(), m_reader.characterOffset())) {
                return Outcome::NotPlain;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            current = data.nodes[current].parent;
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Blank text is dropped as the DOM drops it, CDATA sections are kept; outside the root
            // element the reader allows only blanks.
            if (current != 0 && (m_reader.isCDATA() || !m_reader.text().trimmed().isEmpty())) {
                const int index = data.append(current, m_reader.isCDATA() ? Kind::CDataSection : Kind::Text);
                data.store(m_reader.text(), data.nodes[index].valueStart, data.nodes[index].valueLength);
            }
            break;
        case QXmlStreamReader::Comment:
            if (current == 0) {
                return Outcome::NotPlain;
            }
            {
                const int index = data.append(current, Kind::Comment);
                data.store(m_reader.text(), data.nodes[index].valueStart, data.nodes[index].valueLength);
            }
            break;
        default:
            // Document types, entity references, processing instructions and errors.
            return Outcome::NotPlain;
        }
    }
    return m_reader.hasError() ? Outcome::NotPlain : Outcome::Plain;
}
