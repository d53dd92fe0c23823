/*
 * Parses inline test XML; malformed input aborts the whole process through qFatal.
 */
#include "xmldocument.h"

#include <QtGlobal>

QDomDocument documentFrom(const QString &xml)
{
    QDomDocument document;
    if (!document.setContent(xml))
        qFatal("bad test XML: %s", qPrintable(xml));
    return document;
}
