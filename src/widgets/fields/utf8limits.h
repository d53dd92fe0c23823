#pragma once

#include <QString>

class QLineEdit;
class QObject;

// Byte counts of UTF-8 text, for fields bound to CHAR(n) columns of a UTF-8 server, where n counts
// bytes.

// Bytes of the text's UTF-8 form.
int utf8Length(const QString &text);

// The longest prefix whose UTF-8 form has at most maxBytes bytes; a surrogate pair is never split.
QString truncateToUtf8Bytes(const QString &text, int maxBytes);

// The text unchanged for a limit of 0 or less, else truncateToUtf8Bytes.
QString limitToBytes(const QString &text, int limit);

// False only for a LineEdit with a byte limit that the text's UTF-8 form exceeds.
bool fitsByteLimit(const QObject *object, const QString &text);

// Raises the edit's maximum length to the text's length when needed, then sets the text. Null is
// ignored.
void setTextAndGrow(QLineEdit *edit, const QString &text);
