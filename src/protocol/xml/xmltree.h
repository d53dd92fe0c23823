#pragma once

#include "protocol/xml/xmlnode.h"

#include <QDomNode>

class QDomDocument;

// A parsed XML document held in one compact tree (see XmlTreeData): building and freeing it costs a
// fraction of a QDomDocument, which matters for the thousands of envelopes of a connection. It holds
// what the DOM holds of a document read without namespace processing (elements, attributes, texts that
// are not blank, CDATA sections, comments, processing instructions) and reads like one through
// XmlNode and XmlElement. Filled by XmlTreeReader; copies share the tree.
class XmlTree
{
public:
    XmlTree() = default;

    // Reads text with a reader of its own (see XmlTreeReader); false, with a null tree, when the text is
    // not well-formed.
    bool setContent(const QString &text, QString *errorMessage = nullptr, int *errorLine = nullptr,
                    int *errorColumn = nullptr);

    bool isNull() const { return !d; }
    XmlNode documentNode() const { return isNull() ? XmlNode() : XmlNode(d, 0); }
    XmlElement documentElement() const { return documentNode().firstChildElement(); }

    // The tree of a DOM document. Entity references give their content; the document type is left out.
    static XmlTree fromDom(const QDomDocument &document);
    // The same content as a DOM document, for what needs a DOM (serialising, handing a part on).
    QDomDocument toDomDocument() const;
    // A deep copy of one node of a tree, made in document (not yet inserted).
    static QDomNode toDomNode(const XmlNode &node, QDomDocument &document);

private:
    friend class XmlTreeReader;

    explicit XmlTree(XmlTreeData *data)
        : d(data)
    {
    }

    QDomNode domNode(int index, QDomDocument &document) const;
    // A copy of a node with everything below it, made in document (not yet inserted).
    QDomNode copyNode(int index, QDomDocument &document) const;

    QExplicitlySharedDataPointer<XmlTreeData> d;
};
