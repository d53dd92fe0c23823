#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The form in which a reply leaves the client: one line per reply element. A reply is one element, or,
// for a batch, several elements one after the other (as they are joined by "\n"). Each element is
// rewritten without line breaks: white space that only lays out elements is dropped, and line feeds and
// carriage returns inside values are written as "&#x0A;" and "&#x0D;". A text that is not XML gets its
// line breaks written the same way, on one line. A reply without line breaks is returned as it is.
class ReplyLine
{
public:
    // The reply's elements each on one line, the lines joined by "\n" (no "\n" after the last).
    static QString toLines(const QString &reply);

    // The reply's elements, each written as one line; empty when the text is not a sequence of
    // well-formed elements (white space between them allowed).
    static QStringList elementLines(const QString &reply);

    // The reply followed by one "\n", encoded as UTF-8 when utf8 is true, else as Latin-1.
    static QByteArray encode(const QString &reply, bool utf8);

    ReplyLine() = delete;
};
