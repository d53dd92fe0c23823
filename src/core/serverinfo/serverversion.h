#pragma once

#include <QString>

namespace NYX {

// The application server's version, as its "version.xml" told it. Process-wide: written by the protocol
// thread of whichever connection received the file, read by the GUI thread (About dialog) and by every
// protocol thread (incidents, program-stop reports). Each access copies under one mutex.
struct ServerVersion
{
    QString number;      // KORVEL_VERSIONSNR
    QString packageDate; // PACKAGE_DATE
    QString dbChange;    // DB_AENDERUNG
    QString generated;   // GENERATED
    QString summary;     // "KORVEL %1, A4GL %2, <package date>, DB#%3", empty parts left out
};

ServerVersion serverVersion();
void setServerVersion(const ServerVersion &version);

QString serverVersionNumber();
QString serverPackageDate();
QString serverDbChange();
QString serverGenerated();
QString serverVersionSummary();

// The summary: "KORVEL <number>", "A4GL <a4gl>", the package date and "DB#<change>", joined by ", ",
// each only when its text is not empty.
QString buildServerVersionSummary(const QString &number, const QString &a4glVersion,
                                  const QString &packageDate, const QString &dbChange);

// Reads the server's version file and replaces the process-wide values. A file that cannot be opened or
// does not parse leaves the values as they were; answers whether they were replaced.
bool readServerVersionXml(const QString &path);

} // namespace NYX
