#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

// Builds a DOM document from XML text without namespace processing (prefixed names such as
// "table:table-row" stay plain names) and keeps every text node, also one of white space only: the blank
// between two spans of a paragraph is text the reader sees.
class XmlDomReader
{
public:
    // False, with the reader's message in error, when the text is no well-formed XML or nests its
    // elements deeper than NYX::maxDomDepth; the document is then empty.
    static bool read(const QByteArray &text, QDomDocument *document, QString *error = nullptr);

    // Reads a file the same way; false when it cannot be read or parsed.
    static bool readFile(const QString &path, QDomDocument *document, QString *error = nullptr);

    XmlDomReader() = delete;
};
