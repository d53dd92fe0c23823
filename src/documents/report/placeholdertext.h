#pragma once

#include <QString>

// The markup of report templates inside one text: placeholders "@" + a capital letter + at least one more
// of A-Z, 0-9 and "_", and the block markers "[P1[" .. "[P5[" and "]P1]" .. "]P5]". A text that holds a line
// feed holds neither as far as the report is concerned.
class PlaceholderText
{
public:
    // The last placeholder of the text: its start (the "@") and length. False when there is none.
    static bool findLast(const QString &text, qsizetype *start, qsizetype *length);

    // The text without its block markers (each removal may close a new marker, which goes as well).
    static QString withoutMarkers(QString text);

    // "[P1[" .. "[P5[" and "]P1]" .. "]P5]"; empty for any other level.
    static const QString &startMarker(int level);
    static const QString &endMarker(int level);

    PlaceholderText() = delete;
};
