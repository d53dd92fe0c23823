#pragma once

#include <QString>

// A document received as Base64 text (FILE, SETAPPLICATIONLAUNCHERXML, the adapter's XML commands).
class ReceivedDocument
{
public:
    // The document text: the Base64 text decoded (characters outside the alphabet skipped), read as
    // UTF-8 up to its first zero byte, without line feeds and without a leading XML declaration. A
    // document that mentions "?xml" anywhere else keeps its text as it is.
    static QString decode(const QString &base64Text);

    ReceivedDocument() = delete;
};
