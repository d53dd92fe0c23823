#pragma once

#include "protocol/xml/xmltreedata.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QString>

class XmlElement;

// A read-only handle on one node of an XmlTree, with the reading calls of QDomNode under the same names.
// A handle keeps its tree alive; a null handle answers every call with a null or empty result.
class XmlNode
{
public:
    XmlNode() = default;

    bool isNull() const { return !d; }
    bool isDocument() const { return is(XmlTreeData::Kind::Document); }
    bool isElement() const { return is(XmlTreeData::Kind::Element); }
    // True for CDATA sections too, as for QDomNode.
    bool isText() const { return is(XmlTreeData::Kind::Text) || isCDATASection(); }
    bool isCDATASection() const { return is(XmlTreeData::Kind::CDataSection); }
    bool isComment() const { return is(XmlTreeData::Kind::Comment); }
    bool isProcessingInstruction() const { return is(XmlTreeData::Kind::ProcessingInstruction); }

    // The tag name, "#text", "#cdata-section", "#comment", "#document" or the instruction's target.
    QString nodeName() const;
    // The data of a text, comment or processing instruction; null for elements and the document.
    QString nodeValue() const;

    XmlNode parentNode() const { return at(isNull() ? XmlTreeData::none : node().parent); }
    XmlNode firstChild() const { return at(isNull() ? XmlTreeData::none : node().firstChild); }
    XmlNode lastChild() const { return at(isNull() ? XmlTreeData::none : node().lastChild); }
    XmlNode nextSibling() const { return at(isNull() ? XmlTreeData::none : node().nextSibling); }
    bool hasChildNodes() const { return !isNull() && node().firstChild != XmlTreeData::none; }
    QList<XmlNode> childNodes() const;

    // A null element when this node is none.
    XmlElement toElement() const;
    // The first child element, or the next element after this node, of that tag name (any when empty).
    XmlElement firstChildElement(const QString &tagName = QString()) const;
    XmlElement nextSiblingElement(const QString &tagName = QString()) const;

    bool operator==(const XmlNode &other) const { return d == other.d && m_index == other.m_index; }
    bool operator!=(const XmlNode &other) const { return !(*this == other); }

protected:
    friend class XmlTree;

    XmlNode(const QExplicitlySharedDataPointer<XmlTreeData> &tree, int index);

    bool is(XmlTreeData::Kind kind) const { return d && node().kind == kind; }
    const XmlTreeData::Node &node() const { return d->nodes[m_index]; }
    XmlNode at(int index) const;
    // The first element from index on along the siblings, of that tag name (any when empty).
    XmlElement elementFrom(int index, const QString &tagName) const;
    // The node after index in document order below this node, or none.
    int following(int index) const;

    QExplicitlySharedDataPointer<XmlTreeData> d;
    int m_index = XmlTreeData::none;
};

// An element of an XmlTree, with the reading calls of QDomElement under the same names.
class XmlElement : public XmlNode
{
public:
    XmlElement() = default;

    QString tagName() const { return isNull() ? QString() : node().name; }
    QString attribute(const QString &name, const QString &defaultValue = QString()) const;
    bool hasAttribute(const QString &name) const { return find(name) >= 0; }
    // The attributes in the order of the text.
    int attributeCount() const { return isNull() ? 0 : node().attributeCount; }
    QString attributeName(int index) const;
    QString attributeValue(int index) const;
    // The elements of that tag name below this one, in document order.
    QList<XmlNode> elementsByTagName(const QString &tagName) const;
    // The texts and CDATA sections below the element, in document order.
    QString text() const;

private:
    friend class XmlNode;

    XmlElement(const QExplicitlySharedDataPointer<XmlTreeData> &tree, int index)
        : XmlNode(tree, index)
    {
    }

    int find(const QString &name) const;
};
