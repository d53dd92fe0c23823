#pragma once

#include <QString>
#include <QStringList>

namespace NYX {

// Decisions of the check that runs after an installation replaced the program files.
namespace PostUpdateCheck {

// Entries beyond this many are summed up in one line of the damage report.
inline constexpr int reportedEntries = 25;

// A damaged entry is critical when it is a program or library of the client. The lower-cased entry as it
// stands ends in ".exe" or its file name is "nyx5" or "update" (a program with a " (read-error)" or
// " (hash-error)" suffix is therefore not critical), or it contains ".dll" anywhere, or, with such a
// suffix stripped, matches "\.so(\.|$)".
bool isCriticalEntry(const QString &entry);

// True when any missing or mismatched entry is critical.
bool isCritical(const QStringList &missing, const QStringList &mismatched);

struct ReportFacts
{
    QString version; // installed version, empty when unknown
    int filesChecked = 0;
    QStringList missing;
    QStringList mismatched;
    QString installationFolder;
    qint64 freeMegabytes = 0;
    QString elevated; // "yes", "no" or "unknown"
    QString operatingSystem;
};

// The damage report of an incident: client, file counts, at most reportedEntries "  bad  :" lines and a
// "+N more" line, folder, free space, elevation and system; every line ends in a line feed.
QString damageReport(const ReportFacts &facts);

// The installed version: the first NYX_VERSION element of the installation's "versions.xml", trimmed.
QString installedVersion(const QString &installationFolder);

} // namespace PostUpdateCheck

} // namespace NYX
