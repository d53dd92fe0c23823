#include "protocol/xml/xmltree.h"

#include <QDomDocument>

XmlTree XmlTree::fromDom(const QDomDocument &document)
{
    auto *data = new XmlTreeData;
    copyChildren(document, *data, 0);
    return XmlTree(data);
}

void XmlTree::copyChildren(const QDomNode &from, XmlTreeData &to, int parent)
{
    using Kind = XmlTreeData::Kind;
    for (QDomNode child = from.firstChild(); !child.isNull(); child = child.nextSibling()) {
        switch (child.nodeType()) {
        case QDomNode::ElementNode: {
            const int index = to.append(parent, Kind::Element);
            to.nodes[index].name = child.nodeName();
            const QDomNamedNodeMap attributes = child.attributes();
            to.nodes[index].firstAttribute = int(to.attributes.size());
            to.nodes[index].attributeCount = attributes.count();
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomNode attribute = attributes.item(i);
                XmlTreeData::Attribute &stored = to.attributes.emplace_back();
                stored.name = attribute.nodeName();
                to.store(attribute.nodeValue(), stored.valueStart, stored.valueLength);
            }
            copyChildren(child, to, index);
            break;
        }
        case QDomNode::TextNode:
        case QDomNode::CDATASectionNode:
        case QDomNode::CommentNode:
        case QDomNode::ProcessingInstructionNode: {
            const Kind kind = child.isCDATASection() ? Kind::CDataSection
                              : child.isText()       ? Kind::Text
                              : child.isComment()    ? Kind::Comment
                                                     : Kind::ProcessingInstruction;
            const int index = to.append(parent, kind);
            XmlTreeData::Node &node = to.nodes[index];
            if (kind == Kind::ProcessingInstruction) {
                node.name = child.nodeName();
            }
            to.store(child.nodeValue(), node.valueStart, node.valueLength);
            break;
        }
        case QDomNode::EntityReferenceNode:
            copyChildren(child, to, parent);
            break;
        default:
            break;
        }
    }
}

QDomDocument XmlTree::toDomDocument() const
{
    QDomDocument document;
    if (!isNull()) {
        copyChildren(0, document, document);
    }
    return document;
}

void XmlTree::copyChildren(int from, QDomDocument &document, QDomNode &to) const
{
    using Kind = XmlTreeData::Kind;
    for (int child = d->nodes[from].firstChild; child != XmlTreeData::none; child = d->nodes[child].nextSibling) {
        const XmlTreeData::Node &node = d->nodes[child];
        switch (node.kind) {
        case Kind::Element: {
            QDomElement element = document.createElement(node.name);
            for (int i = 0; i < node.attributeCount; ++i) {
                const XmlTreeData::Attribute &attribute = d->attributes[node.firstAttribute + i];
                element.setAttribute(attribute.name, d->pooled(attribute.valueStart, attribute.valueLength));
            }
            to.appendChild(element);
            copyChildren(child, document, element);
            break;
        }
        case Kind::Text:
            to.appendChild(document.createTextNode(d->value(child)));
            break;
        case Kind::CDataSection:
            to.appendChild(document.createCDATASection(d->value(child)));
            break;
        case Kind::Comment:
            to.appendChild(document.createComment(d->value(child)));
            break;
        case Kind::ProcessingInstruction:
            to.appendChild(document.createProcessingInstruction(node.name, d->value(child)));
            break;
        case Kind::Document:
            break;
        }
    }
}
