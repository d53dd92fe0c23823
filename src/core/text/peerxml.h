#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

namespace NYX {

// Documents a program sends (forms, style, action, toolbar and menu documents) are read into DOMs, and
// the DOM and the walks over it go one level deeper on the stack for each level of nesting. A document
// nested deeper than this (the root element at 1) is refused unread; no form or configuration document
// nests anywhere near as deep.
constexpr int maxPeerXmlDepth = 256;

// Any document read into a DOM (a program's envelope read the general way, the parts of a report
// template): the DOM frees (and writes) its nodes one level after the other, on the stack, so a deeper
// tree is never built.
constexpr int maxDomDepth = 4096;

// Whether the elements of the text nest at most maxDepth deep, read up to its end or its first error;
// when not, line and column tell where the first element too deep starts.
bool xmlNestsWithin(const QString &text, int maxDepth, int *line = nullptr, int *column = nullptr);
bool xmlNestsWithin(const QByteArray &bytes, int maxDepth, int *line = nullptr, int *column = nullptr);

// The message of a document refused for its nesting: "elements nested deeper than <maxDepth> levels".
QString xmlTooDeepMessage(int maxDepth);

// QDomDocument::setContent (without namespace processing) for a program's document; a document nested
// deeper than maxPeerXmlDepth is refused as one that does not parse: false, the document left empty,
// message, line and column telling why and where.
bool setPeerXmlContent(QDomDocument &document, const QString &text, QString *message = nullptr,
                       int *line = nullptr, int *column = nullptr);
bool setPeerXmlContent(QDomDocument &document, const QByteArray &bytes, QString *message = nullptr,
                       int *line = nullptr, int *column = nullptr);

// The same for a document that may nest maxDepth deep.
bool setXmlContentWithin(QDomDocument &document, const QByteArray &bytes, int maxDepth,
                         QString *message = nullptr, int *line = nullptr, int *column = nullptr);

} // namespace NYX
