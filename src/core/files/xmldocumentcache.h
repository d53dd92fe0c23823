#pragma once

#include <QDomDocument>
#include <QString>

// The parsed XML document of a file (the built-in icon, shortcut and style documents), read on first use
// and kept for the rest of the process. A file that cannot be read or parsed is kept as an empty
// document, so it is not read again.
QDomDocument loadXmlDocumentCached(const QString &path);
