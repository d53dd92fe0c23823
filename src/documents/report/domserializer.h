#pragma once

#include <QByteArray>
#include <QDomNode>
#include <QPair>
#include <QString>

// Writes DOM nodes back as XML text exactly as they are: no indentation is added and no text is trimmed,
// so every blank of a text stays. Special characters are escaped; line ends and tabs inside attribute
// values are written as character references so that a reader gets them back. Characters that XML 1.0
// cannot hold (control characters but tab, line feed and carriage return, unpaired surrogates, U+FFFE and
// U+FFFF) are left out of every text and attribute value: this is the one place where the report's texts
// become XML, so a data value never makes the document unreadable.
class DomSerializer
{
public:
    // Appends the node and everything below it.
    static void append(const QDomNode &node, QString &out);

    // The whole document as UTF-8.
    static QByteArray document(const QDomDocument &document);

    // The document as UTF-8 in two parts: the text before the element placeholder and the text after it
    // (the placeholder itself is left out). Without such an element the second part is empty.
    static QPair<QByteArray, QByteArray> documentAround(const QDomDocument &document,
                                                        const QDomNode &placeholder);

    DomSerializer() = delete;
};
