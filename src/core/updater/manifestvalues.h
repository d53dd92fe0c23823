#pragma once

#include <QMap>
#include <QString>

namespace NYX {

using ManifestValues = QMap<QString, QString>;

// Reads an update manifest or an installed "versions.xml": an XML document of pairs, each one element
// whose tag is the key and whose text is the value. When the document element has a child "NYX_VERSION"
// the pairs are its children (flat form); otherwise they are the children of the first "WINDOWS" element
// anywhere (platform-section form). A later pair replaces an earlier one of the same key. A file that is
// no XML gives an empty map; *opened tells whether the file could be opened at all.
ManifestValues readManifestValues(const QString &path, bool *opened = nullptr);

// What the updater does with a manifest and the installed build's values.
enum class VersionDecision {
    ManifestUnusable, // no pairs in the manifest
    NothingInstalled, // no installed values: download without comparing
    UpToDate,         // same build checksum (both missing counts as the same)
    Download,         // another build is offered
};

VersionDecision decideVersion(const ManifestValues &manifest, const ManifestValues &installed);

} // namespace NYX
