#pragma once

#include "protocol/engine/arrayrowsextractor.h"
#include "protocol/xml/xmltreereader.h"

#include <QList>
#include <QString>

// Reads the repaired envelopes of one connection into element trees, one after the other. The rows of
// array statements are taken out first (ArrayRowsExtractor) and paired with their emptied ROWS
// elements. One XML reader serves every envelope: setting up a reader costs more than reading a short
// envelope, and a connection reads thousands of them. Trees and errors are those of
// QDomDocument::setContent on the same text without namespace processing.
class EnvelopeParser
{
public:
    struct Error
    {
        QString message;
        int line = 0;
        int column = 0;
    };

    EnvelopeParser();

    // False when the text is not well-formed, or nests deeper than XmlNesting::maxEnvelopeDepth; error then
    // tells why and where, rows stays empty.
    bool parse(const QString &text, XmlTree &document, QList<ArrayRowsExtractor::ElementRows> &rows,
               Error *error = nullptr);

private:
    // The common case in one pass: rows scanned out of the text (ArrayRowsScanner), the rest read as a
    // plain document. False when the envelope needs the general way.
    bool parseDirect(const QString &text, XmlTree &document, QList<ArrayRowsExtractor::ElementRows> &rows);
    // The text is the envelope, or the envelope with its rows taken out, once parse saw it nest within
    // XmlNesting::maxEnvelopeDepth.
    bool read(const QString &text, XmlTree &document, Error *error);

    QXmlStreamReader m_rowsReader;
    XmlTreeReader m_reader;
};
