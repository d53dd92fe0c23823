/*
 * Turns an XML file of key and value elements into a map and compares two such maps to choose the
 * updater's next step. readManifestValues serves both the offered manifest and the installed
 * build, so the maps have the same keys whichever layout each file uses. decideVersion works on
 * the maps alone.
 */
#include "core/updater/manifestvalues.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>

namespace NYX {

namespace {

const QLatin1String kVersionKey("NYX_VERSION");
const QLatin1String kChecksumKey("NYX_CHECKSUM");
const QLatin1String kSection("WINDOWS");

} // namespace

ManifestValues readManifestValues(const QString &path, bool *opened)
{
    ManifestValues values;
    QFile file(path);
    const bool isOpen = file.open(QIODevice::ReadOnly);
    // Set before parsing, so the caller can tell a file that did not open (false) from one that
    // opened but held no usable XML (true with an empty map).
    if (opened)
        *opened = isOpen;
    if (!isOpen)
        return values;

    QDomDocument document;
    if (!document.setContent(&file))
        return values;
    const QDomElement root = document.documentElement();
    // Only direct children of the root decide the form: a version element inside a "WINDOWS"
    // section leaves the root without one, which selects the section. If neither exists, pairs is
    // a null element, the loop does not run and the map stays empty.
    const QDomElement pairs = root.firstChildElement(kVersionKey).isNull()
                                  ? document.elementsByTagName(kSection).item(0).toElement()
                                  : root;
    for (QDomElement pair = pairs.firstChildElement(); !pair.isNull(); pair = pair.nextSiblingElement()) {
        values.insert(pair.tagName(), pair.text());
        qDebug().noquote() << "key:" << pair.tagName() << "- value:" << pair.text();
    }
    return values;
}

VersionDecision decideVersion(const ManifestValues &manifest, const ManifestValues &installed)
{
    // Tested first, so two empty maps give ManifestUnusable and not a download.
    if (manifest.isEmpty())
        return VersionDecision::ManifestUnusable;
    if (installed.isEmpty())
        return VersionDecision::NothingInstalled;
    // Builds are compared by their checksum only; the client compared versions before the hand-over.
    return installed.value(kChecksumKey) == manifest.value(kChecksumKey) ? VersionDecision::UpToDate
                                                                          : VersionDecision::Download;
}

} // namespace NYX
