#pragma once

#include <QByteArray>
#include <QDomNode>
#include <QString>

// Writes DOM nodes back as XML text exactly as they are: no indentation is added and no text is trimmed,
// so every blank of a text stays. Special characters are escaped; line ends and tabs inside attribute
// values are written as character references so that a reader gets them back.
class DomSerializer
{
public:
    // Appends the node and everything below it.
    static void append(const QDomNode &node, QString &out);

    // The whole document as UTF-8. When placeholder is an element of the document, inserted stands in its
    // place (already XML text).
    static QByteArray document(const QDomDocument &document, const QDomNode &placeholder = QDomNode(),
                               const QString &inserted = QString());

    DomSerializer() = delete;
};
