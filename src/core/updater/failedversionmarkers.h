#pragma once

#include <QString>

namespace NYX {

// The two markers in the data folder through which a version that fails to install twice is no longer
// offered at login: "update_failed_version" (failed once) and "update_skip_version" (skipped). Each holds
// one version as UTF-8 without a line end.
class FailedVersionMarkers
{
public:
    explicit FailedVersionMarkers(const QString &folder);

    struct Outcome
    {
        bool skipped = false;
        QString logEntry; // empty when no version was given
    };

    // Records one failed installation of version (trimmed; empty touches nothing).
    Outcome recordFailure(const QString &version) const;

    QString skipPath() const;
    QString failedPath() const;

private:
    QString m_folder;
};

// Reads a marker with surrounding white space removed; a missing file reads as empty.
QString readMarker(const QString &path);
// Replaces a marker with text (no line end); false when it cannot be written.
bool writeMarker(const QString &path, const QString &text);

} // namespace NYX
