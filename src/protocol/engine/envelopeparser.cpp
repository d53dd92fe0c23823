#include "protocol/engine/envelopeparser.h"

#include <QtDebug>

bool EnvelopeParser::parse(const QString &text, XmlTree &document,
                           QList<ArrayRowsExtractor::ElementRows> &rows, Error *error)
{
    rows.clear();
    ArrayRowsExtractor::Result extract = ArrayRowsExtractor::extract(text, m_rowsReader);
    if (!extract.extracted) {
        return read(text, document, error);
    }
    if (read(extract.text, document, error)) {
        if (ArrayRowsExtractor::assign(document, extract, rows)) {
            return true;
        }
        qWarning("ProtocolHandler: the rows taken out of the envelope do not match its tree; read whole");
    }
    rows.clear();
    document = XmlTree();
    return read(text, document, error);
}

bool EnvelopeParser::read(const QString &text, XmlTree &document, Error *error)
{
    Error unused;
    Error &out = error ? *error : unused;
    return m_reader.read(text, document, &out.message, &out.line, &out.column);
}
