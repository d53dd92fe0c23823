/*
 * Builds a DOM from XML only after a streaming pass has shown that its elements do not nest too
 * deep. The loading functions for text and bytes lead into setContentWithin, which runs
 * xmlNestsWithin on the same input and calls setContent only when that succeeds. An accepted
 * document is therefore parsed twice.
 */
#include "core/text/peerxml.h"

#include <QDomDocument>
#include <QXmlStreamReader>
#include <QtGlobal>

namespace NYX {

namespace {

bool nestsWithin(QXmlStreamReader &reader, int maxDepth, int *line, int *column)
{
    // Read as the DOM reads it, without namespace processing, so that it stops where the DOM stops.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    // atEnd is also true after a parse error, so malformed input passes here and setContent then
    // reports the error.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // depth grows only on start elements. With maxDepth 2, "<a><b/><c><d/></c></a>" counts
        // a=1, b=2, back to 1, c=2, d=3 and is refused at d; siblings do not add up, because
        // "<b/>" yields an end element too.
        if (token == QXmlStreamReader::StartElement && ++depth > maxDepth) {
            if (line)
                *line = int(reader.lineNumber());
            if (column)
                *column = int(reader.columnNumber());
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return true;
}

// A template, so that text and bytes each reach their own overloads without being converted first.
template<typename Text>
bool setContentWithin(QDomDocument &document, const Text &text, int maxDepth, QString *message, int *line,
                      int *column)
{
    // Own variables, because the warning needs the position even when the caller passes null
    // pointers.
    int tooDeepLine = 0;
    int tooDeepColumn = 0;
    if (!xmlNestsWithin(text, maxDepth, &tooDeepLine, &tooDeepColumn)) {
        qWarning("XML document refused unread: elements nested deeper than %d levels (line %d, column %d)",
                 maxDepth, tooDeepLine, tooDeepColumn);
        // setContent is not called on this path, so earlier content has to be cleared here.
        document = QDomDocument();
        if (line)
            *line = tooDeepLine;
        if (column)
            *column = tooDeepColumn;
        if (message)
            *message = xmlTooDeepMessage(maxDepth);
        return false;
    }
    return document.setContent(text, message, line, column);
}

} // namespace

QString xmlTooDeepMessage(int maxDepth)
{
    return QStringLiteral("elements nested deeper than %1 levels").arg(maxDepth);
}

bool xmlNestsWithin(const QString &text, int maxDepth, int *line, int *column)
{
    QXmlStreamReader reader(text);
    return nestsWithin(reader, maxDepth, line, column);
}

// Bytes go to the reader undecoded, so it can take the encoding from the byte order mark or the
// XML declaration.
bool xmlNestsWithin(const QByteArray &bytes, int maxDepth, int *line, int *column)
{
    QXmlStreamReader reader(bytes);
    return nestsWithin(reader, maxDepth, line, column);
}

bool setPeerXmlContent(QDomDocument &document, const QString &text, QString *message, int *line, int *column)
{
    return setContentWithin(document, text, maxPeerXmlDepth, message, line, column);
}

bool setPeerXmlContent(QDomDocument &document, const QByteArray &bytes, QString *message, int *line,
                       int *column)
{
    return setContentWithin(document, bytes, maxPeerXmlDepth, message, line, column);
}

// The caller sets the limit, counted with the root at 1: a maxDepth of 1 accepts only a root
// element without child elements.
bool setXmlContentWithin(QDomDocument &document, const QByteArray &bytes, int maxDepth, QString *message,
                         int *line, int *column)
{
    return setContentWithin(document, bytes, maxDepth, message, line, column);
}

} // namespace NYX
