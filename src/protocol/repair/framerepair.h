#pragma once

#include <QString>

// The repair of one received frame before it is parsed: stray ampersands first, then the characters
// XML forbids (see xmlrepair.h).
struct RepairedFrame
{
    QString beforeControlPass; // after the ampersand pass
    QString text;              // after both passes: what is parsed
    int replacedCount = 0;
    int firstReplacement = -1; // position in text; -1 when nothing was replaced

    static RepairedFrame repair(const QString &frame);

    // The 120 characters of text from 60 before the first replacement (from 0 when it lies nearer the
    // front), for the log line that tells of replaced characters.
    QString excerptNearFirstReplacement() const;
};
