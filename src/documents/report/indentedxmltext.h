#pragma once

#include <QString>
#include <QStringList>

// An XML file as the line scans of the template check and the diagram fields read it: parsed and written
// back with one blank of indentation per level, so that every element starts a line of its own. An
// unreadable or malformed file, or one nested deeper than NYX::maxDomDepth, gives no lines.
class IndentedXmlText
{
public:
    static QStringList lines(const QString &path);

    // The placeholder names of a line from the last to the first (@AA x @BB gives BB, AA).
    static QStringList placeholderNamesFromRight(QString line);

    IndentedXmlText() = delete;
};
