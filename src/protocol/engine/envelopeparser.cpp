#include "protocol/engine/envelopeparser.h"

#include <QDomDocument>
#include <QtDebug>

bool EnvelopeParser::parse(const QString &text, QDomDocument &document,
                           QList<ArrayRowsExtractor::ElementRows> &rows, Error *error)
{
    rows.clear();
    ArrayRowsExtractor::Result extract = ArrayRowsExtractor::extract(text, m_reader);
    if (!extract.extracted) {
        return read(text, document, error);
    }
    if (read(extract.text, document, error)) {
        if (ArrayRowsExtractor::assign(document, extract, rows)) {
            return true;
        }
        qWarning("ProtocolHandler: the rows taken out of the envelope do not match its DOM; read whole");
    }
    rows.clear();
    document = QDomDocument();
    return read(text, document, error);
}

bool EnvelopeParser::read(const QString &text, QDomDocument &document, Error *error)
{
    m_reader.clear();
    m_reader.setNamespaceProcessing(false);
    m_reader.addData(text);
    Error unused;
    Error &out = error ? *error : unused;
    const bool parsed = document.setContent(&m_reader, false, &out.message, &out.line, &out.column);
    // The reader keeps no copy of an envelope once it is read.
    m_reader.clear();
    return parsed;
}
