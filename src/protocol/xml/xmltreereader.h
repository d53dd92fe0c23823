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
// One reader serves many texts and shares the name strings between their trees.
class XmlTreeReader
{
public:
    XmlTreeReader();

    // False when the text is not well-formed; message, line and column then tell why and where, and
    // tree is null.
    bool read(const QString &text, XmlTree &tree, QString *message = nullptr, int *line = nullptr,
              int *column = nullptr);

private:
    bool readPlain(XmlTreeData &data);
    QString name(QStringView name);

    QXmlStreamReader m_reader;
    // Open addressing over m_names by hash, for the shared name strings.
    std::vector<QString> m_names;
    std::vector<int> m_slots;
};
