/*
 * Answers reads on a tree whose nodes sit in one array and refer to each other by index. A handle
 * is the shared tree plus such an index, so each move follows an index link and wraps the result
 * in a new handle. Sibling searches go through elementFrom, walks below a node through following,
 * and callers of both test isNull first.
 */
#include "protocol/xml/xmlnode.h"

XmlNode::XmlNode(const QExplicitlySharedDataPointer<XmlTreeData> &tree, int index)
    : d(tree)
    , m_index(index)
{
}

XmlNode XmlNode::at(int index) const
{
    // isNull looks at the tree pointer alone, so a missing link must give a handle without a tree;
    // with the tree and index -1 it would read nodes[-1].
    return index == XmlTreeData::none ? XmlNode() : XmlNode(d, index);
}

QString XmlNode::nodeName() const
{
    if (isNull()) {
        return QString();
    }
    switch (node().kind) {
    case XmlTreeData::Kind::Document:
        return QStringLiteral("#document");
    case XmlTreeData::Kind::Text:
        return QStringLiteral("#text");
    case XmlTreeData::Kind::CDataSection:
        return QStringLiteral("#cdata-section");
    case XmlTreeData::Kind::Comment:
        return QStringLiteral("#comment");
    case XmlTreeData::Kind::Element:
    case XmlTreeData::Kind::ProcessingInstruction:
        break;
    }
    return node().name;
}

QString XmlNode::nodeValue() const
{
    if (isNull() || isElement() || isDocument()) {
        return QString();
    }
    return d->value(m_index);
}

QList<XmlNode> XmlNode::childNodes() const
{
    QList<XmlNode> children;
    for (XmlNode child = firstChild(); !child.isNull(); child = child.nextSibling()) {
        children.append(child);
    }
    return children;
}

XmlElement XmlNode::toElement() const
{
    return isElement() ? XmlElement(d, m_index) : XmlElement();
}

XmlElement XmlNode::elementFrom(int index, const QString &tagName) const
{
    // The node at index is itself a candidate: with siblings text 5, element a 6 and element b 8,
    // asking from 5 for "b" gives 8.
    for (; index != XmlTreeData::none; index = d->nodes[index].nextSibling) {
        const XmlTreeData::Node &candidate = d->nodes[index];
        if (candidate.kind == XmlTreeData::Kind::Element &&
            (tagName.isEmpty() || candidate.name == tagName)) {
            return XmlElement(d, index);
        }
    }
    return XmlElement();
}

XmlElement XmlNode::firstChildElement(const QString &tagName) const
{
    return isNull() ? XmlElement() : elementFrom(node().firstChild, tagName);
}

XmlElement XmlNode::nextSiblingElement(const QString &tagName) const
{
    return isNull() ? XmlElement() : elementFrom(node().nextSibling, tagName);
}

// Gives an index into the attribute array of the whole tree, not a position within the element:
// with firstAttribute 4, a match on the second attribute gives 5.
int XmlElement::find(const QString &name) const
{
    if (isNull()) {
        return -1;
    }
    const XmlTreeData::Node &element = node();
    for (int i = 0; i < element.attributeCount; ++i) {
        if (d->attributes[element.firstAttribute + i].name == name) {
            return element.firstAttribute + i;
        }
    }
    return -1;
}

QString XmlElement::attribute(const QString &name, const QString &defaultValue) const
{
    const int index = find(name);
    if (index < 0) {
        return defaultValue;
    }
    const XmlTreeData::Attribute &found = d->attributes[index];
    return d->pooled(found.valueStart, found.valueLength);
}

QString XmlElement::attributeName(int index) const
{
    // Attributes of other elements can follow in the same array, hence the bound by this element's
    // count. A null element counts 0, so node() is not reached.
    if (index < 0 || index >= attributeCount()) {
        return QString();
    }
    return d->attributes[node().firstAttribute + index].name;
}

QString XmlElement::attributeValue(int index) const
{
    if (index < 0 || index >= attributeCount()) {
        return QString();
    }
    const XmlTreeData::Attribute &found = d->attributes[node().firstAttribute + index];
    return d->pooled(found.valueStart, found.valueLength);
}

int XmlNode::following(int index) const
{
    // Depth first without recursion: a peer's document may nest deeper than a stack allows.
    if (d->nodes[index].firstChild != XmlTreeData::none) {
        return d->nodes[index].firstChild;
    }
    // Climbs to the nearest node with a next sibling, but not past the handle's own node, whose
    // siblings are outside the walk. With children 2 and 4 of element 1, and 3 below 2, 3 climbs
    // to 2 and gives 4, then 4 climbs to 1 and gives none. index must be the handle's node or lie
    // below it.
    while (index != m_index && d->nodes[index].nextSibling == XmlTreeData::none) {
        index = d->nodes[index].parent;
    }
    return index == m_index ? XmlTreeData::none : d->nodes[index].nextSibling;
}

QString XmlElement::text() const
{
    // Empty rather than null, as the DOM answers.
    QString text(QLatin1StringView(""));
    if (isNull()) {
        return text;
    }
    for (int index = following(m_index); index != XmlTreeData::none; index = following(index)) {
        const XmlTreeData::Node &node = d->nodes[index];
        if (node.kind == XmlTreeData::Kind::Text || node.kind == XmlTreeData::Kind::CDataSection) {
            text.append(QStringView(d->pool).sliced(node.valueStart, node.valueLength));
        }
    }
    return text;
}

QList<XmlNode> XmlElement::elementsByTagName(const QString &tagName) const
{
    QList<XmlNode> elements;
    if (isNull()) {
        return elements;
    }
    // Starts below the element, so it is not in its own result. An empty tagName is no wildcard
    // here, unlike in elementFrom.
    for (int index = following(m_index); index != XmlTreeData::none; index = following(index)) {
        const XmlTreeData::Node &node = d->nodes[index];
        if (node.kind == XmlTreeData::Kind::Element && node.name == tagName) {
            elements.append(XmlElement(d, index));
        }
    }
    return elements;
}
