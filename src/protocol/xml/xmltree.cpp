/*
 * Fills the compact tree from text or from a DOM document and copies it, whole or in part, back
 * into DOM nodes. Both DOM conversions walk the source with one cursor and keep a second one on
 * the parent that receives the next node; the two must descend and climb together, or nodes land
 * under the wrong parent.
 */
#include "protocol/xml/xmltree.h"

#include "protocol/xml/xmltreereader.h"

#include <QDomDocument>

bool XmlTree::setContent(const QString &text, QString *errorMessage, int *errorLine, int *errorColumn)
{
    XmlTreeReader reader;
    return reader.read(text, *this, errorMessage, errorLine, errorColumn);
}

XmlTree XmlTree::fromDom(const QDomDocument &document)
{
    using Kind = XmlTreeData::Kind;
    // Starts with node 0, the document, which is why parent begins at 0. The XmlTree returned at
    // the end takes ownership.
    auto *data = new XmlTreeData;
    // Depth first without recursion: a peer's document may nest deeper than a stack allows.
    int parent = 0;
    QDomNode node = document.firstChild();
    while (!node.isNull()) {
        bool descend = false;
        switch (node.nodeType()) {
        case QDomNode::ElementNode: {
            const int index = data->append(parent, Kind::Element);
            data->nodes[index].name = node.nodeName();
            const QDomNamedNodeMap attributes = node.attributes();
            // Taken before the loop appends, so the element's attributes form one unbroken run:
            // with 5 already stored, an element with 2 gets firstAttribute 5 and owns entries 5
            // and 6.
            data->nodes[index].firstAttribute = int(data->attributes.size());
            data->nodes[index].attributeCount = attributes.count();
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomNode attribute = attributes.item(i);
                XmlTreeData::Attribute &stored = data->attributes.emplace_back();
                stored.name = attribute.nodeName();
                data->store(attribute.nodeValue(), stored.valueStart, stored.valueLength);
            }
            // parent moves only for an element that is entered, because the climb below moves it
            // back only when leaving one.
            if (node.hasChildNodes()) {
                parent = index;
                descend = true;
            }
            break;
        }
        case QDomNode::TextNode:
        case QDomNode::CDATASectionNode:
        case QDomNode::CommentNode:
        case QDomNode::ProcessingInstructionNode: {
            // CDATA is tested first because isText is true for CDATA sections as well.
            const Kind kind = node.isCDATASection() ? Kind::CDataSection
                              : node.isText()       ? Kind::Text
                              : node.isComment()    ? Kind::Comment
                                                    : Kind::ProcessingInstruction;
            const int index = data->append(parent, kind);
            if (kind == Kind::ProcessingInstruction) {
                data->nodes[index].name = node.nodeName();
            }
            data->store(node.nodeValue(), data->nodes[index].valueStart, data->nodes[index].valueLength);
            break;
        }
        // parent stays as it is, so the content is appended to the enclosing element; climbing out
        // leaves parent alone too.
        case QDomNode::EntityReferenceNode:
            // Its content stands in its place.
            descend = node.hasChildNodes();
            break;
        default:
            break;
        }
        if (descend) {
            node = node.firstChild();
            continue;
        }
        // Each element climbed out of is finished, so parent steps up with it; reaching the
        // document ends the walk. With a as 1, b inside it as 2 and a text as 3, leaving the text
        // climbs to b (parent 1), to a (parent 0), then to the document.
        while (!node.isNull() && node.nextSibling().isNull()) {
            node = node.parentNode();
            if (node.isElement()) {
                parent = data->nodes[parent].parent;
            } else if (node.isDocument()) {
                node = QDomNode();
            }
        }
        if (!node.isNull()) {
            node = node.nextSibling();
        }
    }
    return XmlTree(data);
}

QDomDocument XmlTree::toDomDocument() const
{
    QDomDocument document;
    if (!isNull()) {
        // Top-level nodes are copied one by one, since domNode has no counterpart for the document
        // node itself.
        for (int child = d->nodes[0].firstChild; child != XmlTreeData::none; child = d->nodes[child].nextSibling) {
            document.appendChild(copyNode(child, document));
        }
    }
    return document;
}

QDomNode XmlTree::toDomNode(const XmlNode &node, QDomDocument &document)
{
    if (node.isNull() || node.isDocument()) {
        return QDomNode();
    }
    // The reference count sits in the data, so this temporary tree shares ownership with the
    // node's handle.
    return XmlTree(node.d.data()).copyNode(node.m_index, document);
}

QDomNode XmlTree::domNode(int index, QDomDocument &document) const
{
    using Kind = XmlTreeData::Kind;
    const XmlTreeData::Node &node = d->nodes[index];
    switch (node.kind) {
    case Kind::Element: {
        QDomElement element = document.createElement(node.name);
        for (int i = 0; i < node.attributeCount; ++i) {
            const XmlTreeData::Attribute &attribute = d->attributes[node.firstAttribute + i];
            element.setAttribute(attribute.name, d->pooled(attribute.valueStart, attribute.valueLength));
        }
        return element;
    }
    case Kind::Text:
        return document.createTextNode(d->value(index));
    case Kind::CDataSection:
        return document.createCDATASection(d->value(index));
    case Kind::Comment:
        return document.createComment(d->value(index));
    case Kind::ProcessingInstruction:
        return document.createProcessingInstruction(node.name, d->value(index));
    case Kind::Document:
        break;
    }
    return QDomNode();
}

QDomNode XmlTree::copyNode(int index, QDomDocument &document) const
{
    // Depth first without recursion, as in fromDom.
    const QDomNode top = domNode(index, document);
    // QDomNode copies refer to the same node, so what is appended through to also appears below
    // top.
    QDomNode to = top;
    int current = d->nodes[index].firstChild;
    while (current != XmlTreeData::none) {
        const QDomNode made = to.appendChild(domNode(current, document));
        if (d->nodes[current].firstChild != XmlTreeData::none) {
            to = made;
            current = d->nodes[current].firstChild;
            continue;
        }
        // to holds the copy of current's parent, so both climb one level at a time. Reaching index
        // ends the copy before its own siblings are looked at: copying 2, whose only child is 3,
        // stops there even if 2 has a next sibling 4.
        while (current != XmlTreeData::none && d->nodes[current].nextSibling == XmlTreeData::none) {
            current = d->nodes[current].parent;
            if (current == index) {
                current = XmlTreeData::none;
            } else {
                to = to.parentNode();
            }
        }
        if (current != XmlTreeData::none) {
            current = d->nodes[current].nextSibling;
        }
    }
    return top;
}
