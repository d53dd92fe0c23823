/*
 * Re-indents an XML file into lines for scanning and takes the placeholder names out of such a
 * line.
 */
#include "documents/report/indentedxmltext.h"

#include "core/text/peerxml.h"
#include "documents/report/placeholdertext.h"

#include <QDomDocument>
#include <QFile>

QStringList IndentedXmlText::lines(const QString &path)
{
    QFile file(path);
    QDomDocument document;
    if (file.open(QIODevice::ReadOnly))
        NYX::setXmlContentWithin(document, file.readAll(), NYX::maxDomDepth);
    return document.toString(1).split(QLatin1Char('\n'));
}

QStringList IndentedXmlText::placeholderNamesFromRight(QString line)
{
    QStringList names;
    qsizetype start = 0;
    qsizetype length = 0;
    while (PlaceholderText::findLast(line, &start, &length)) {
        // Skips the leading mark, so @AA with length 3 gives AA; removing the match then exposes
        // the one to its left.
        names.append(line.mid(start + 1, length - 1));
        line.remove(start, length);
    }
    return names;
}
