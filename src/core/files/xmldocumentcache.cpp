/*
 * Parses each path at most once, holding one lock during the parse as well; the returned
 * QDomDocument shares its nodes with the cached one, so callers must not modify it.
 */
#include "core/files/xmldocumentcache.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

QDomDocument loadXmlDocumentCached(const QString &path)
{
    static QMutex mutex;
    static QHash<QString, QDomDocument> cache;
    QMutexLocker locker(&mutex);
    const auto found = cache.constFind(path);
    if (found != cache.constEnd())
        return *found;
    QDomDocument document;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (!document.setContent(&file))
            document = QDomDocument();
    }
    cache.insert(path, document);
    return document;
}
