#pragma once

#include <QByteArray>
#include <QString>

// The form in which a reply leaves the client: one line. A reply element is rewritten without line
// breaks: white space that only lays out elements is dropped, and line feeds and carriage returns inside
// values are written as "&#x0A;" and "&#x0D;". A text that is not XML gets its line breaks written the
// same way. A reply without line breaks is returned as it is.
class ReplyLine
{
public:
    static QString toOneLine(const QString &reply);

    // The reply followed by one "\n", encoded as UTF-8 when utf8 is true, else as Latin-1.
    static QByteArray encode(const QString &reply, bool utf8);

    ReplyLine() = delete;
};
