#pragma once

#include "protocol/xml/xmlnode.h"

class QDomDocument;
class QDomNode;

// A parsed XML document held in one compact tree (see XmlTreeData): building and freeing it costs a
// fraction of a QDomDocument, which matters for the thousands of envelopes of a connection. It holds
// what the DOM holds of a document read without namespace processing (elements, attributes, texts that
// are not blank, CDATA sections, comments, processing instructions) and reads like one through
// XmlNode and XmlElement. Filled by XmlTreeReader; copies share the tree.
class XmlTree
{
public:
    XmlTree() = default;

    bool isNull() const { return !d; }
    XmlNode documentNode() const { return isNull() ? XmlNode() : XmlNode(d, 0); }
    XmlElement documentElement() const { return documentNode().firstChildElement(); }

    // The tree of a DOM document. Entity references give their content; the document type is left out.
    static XmlTree fromDom(const QDomDocument &document);
    // The same content as a DOM document, for what needs a DOM (serialising, handing a part on).
    QDomDocument toDomDocument() const;

private:
    friend class XmlTreeReader;

    explicit XmlTree(XmlTreeData *data)
        : d(data)
    {
    }

    static void copyChildren(const QDomNode &from, XmlTreeData &to, int parent);
    void copyChildren(int from, QDomDocument &document, QDomNode &to) const;

    QExplicitlySharedDataPointer<XmlTreeData> d;
};
