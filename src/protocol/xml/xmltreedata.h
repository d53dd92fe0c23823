#pragma once

#include <QSharedData>
#include <QString>

#include <vector>

// The storage of one XmlTree: nodes and attributes in two arrays, their texts in one pool. Names are
// shared strings (one per distinct name of the reader that filled the tree), so an element costs no
// allocation of its own. Node 0 is the document.
class XmlTreeData : public QSharedData
{
public:
    enum class Kind : quint8 { Document, Element, Text, CDataSection, Comment, ProcessingInstruction };

    static constexpr int none = -1;

    struct Node
    {
        QString name; // tag name, or the target of a processing instruction
        int parent = none;
        int firstChild = none;
        int lastChild = none;
        int nextSibling = none;
        int firstAttribute = 0;
        int attributeCount = 0;
        qsizetype valueStart = 0; // the data of a text, comment or processing instruction in the pool
        qsizetype valueLength = 0;
        Kind kind = Kind::Document;
    };

    struct Attribute
    {
        QString name;
        qsizetype valueStart = 0;
        qsizetype valueLength = 0;
    };

    XmlTreeData() { nodes.emplace_back(); }

    // Empty values are empty, not null, as the DOM gives them.
    QString pooled(qsizetype start, qsizetype length) const
    {
        return length == 0 ? QString(QLatin1StringView(""))
                           : QStringView(pool).sliced(start, length).toString();
    }
    QString value(int node) const { return pooled(nodes[node].valueStart, nodes[node].valueLength); }

    // Appends a node below parent (after its last child) and returns its index.
    int append(int parent, Kind kind)
    {
        const int index = int(nodes.size());
        Node &node = nodes.emplace_back();
        node.kind = kind;
        node.parent = parent;
        Node &owner = nodes[parent];
        if (owner.lastChild == none) {
            owner.firstChild = index;
        } else {
            nodes[owner.lastChild].nextSibling = index;
        }
        owner.lastChild = index;
        return index;
    }

    // Stores text in the pool; start and length locate it.
    void store(QStringView text, qsizetype &start, qsizetype &length)
    {
        start = pool.size();
        length = text.size();
        pool.append(text);
    }

    std::vector<Node> nodes;
    std::vector<Attribute> attributes;
    QString pool;
};
