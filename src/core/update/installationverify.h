#pragma once

#include "core/update/versionsxml.h"

#include <QString>
#include <QStringList>

namespace NYX {

// The outcome of the installation check against "manifest.sha256" (sha256sum lines) in the installation
// folder.
struct VerifyResult
{
    int filesChecked = 0;
    QStringList missing;
    QStringList mismatched; // " (read-error)" / " (hash-error)" for files that could not be read or hashed
    QString error;          // empty when the manifest could be used
    QString manifestPath;

    bool intact() const { return error.isEmpty() && missing.isEmpty() && mismatched.isEmpty(); }
};

// Checks every file the manifest lists (hashed as streams) and logs the run to "verify.log".
VerifyResult verifyInstallation(const QString &folder = installationDir());

// verifyInstallation, with its report on standard output (the option --verify).
VerifyResult printVerifyReport(const QString &folder = installationDir());

} // namespace NYX
