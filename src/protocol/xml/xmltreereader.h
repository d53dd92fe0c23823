#pragma once

#include "protocol/xml/xmltree.h"

#include <QString>
#include <QXmlStreamReader>

#include <vector>

// Reads texts into XmlTrees in one streaming pass. Acceptance, errors and content are those of
// QDomDocument::setContent on the same text without namespace processing: the plain documents of the
// protocol (elements, attributes, texts, comments) are read straight into the tree; anything else (a
// document that is not well-formed, a declaration, a document type, an entity reference, a processing
// instruction) is read by the DOM and copied, so that its answer and error position stay the DOM's.
// One reader serves many texts and shares the name strings between their trees. A plain document is read
// without recursion at any depth unless a depth limit is set; a document for the DOM is refused beyond
// NYX::maxDomDepth (or the limit, when lower) before the DOM is built. A refused document reads
// as one that is not well-formed, with a message of its own.
class XmlTreeReader
{
public:
    // Told of every start tag while a plain document is read: its depth (the root element at 1), its
    // name and the offset right after the tag. Returning false gives the read up.
    class StartTagObserver
    {
    public:
        virtual ~StartTagObserver() = default;
        virtual bool startTag(int depth, QStringView name, qsizetype offsetAfterTag) = 0;
    };

    XmlTreeReader();

    // The deepest nesting accepted (the root element at 1); 0, the default, means no limit on a plain
    // document.
    void setMaxDepth(int depth) { m_maxDepth = depth; }

    // False when the text is not well-formed; message, line and column then tell why and where, and
    // tree is null. A caller that has already seen the text nest no deeper than checkedDepth says so:
    // when that is within the limit, a document for the DOM is not scanned for its depth a second time.
    bool read(const QString &text, XmlTree &tree, QString *message = nullptr, int *line = nullptr,
              int *column = nullptr, int checkedDepth = 0);

    // Reads a plain document (see above) in one pass, telling the observer of its start tags; false, with
    // the tree untouched, when the text is not plain, not well-formed or the observer gave up. No DOM is
    // consulted and no error told: the caller then reads the text another way.
    bool readPlain(const QString &text, XmlTree &tree, StartTagObserver &observer);

private:
    enum class Outcome { Plain, NotPlain, TooDeep };

    Outcome readPlain(XmlTreeData &data, StartTagObserver *observer = nullptr);
    void tellTooDeep(QString *message, int *line, int *column) const;
    QString name(QStringView name);

    QXmlStreamReader m_reader;
    int m_maxDepth = 0;
    // The limit a document was refused by, and where its first element nested too deep was found.
    int m_tooDeepLimit = 0;
    int m_tooDeepLine = 0;
    int m_tooDeepColumn = 0;
    // Open addressing over m_names by hash, for the shared name strings.
    std::vector<QString> m_names;
    std::vector<int> m_slots;
};
