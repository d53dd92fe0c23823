/*
 * Implements the desktop opener with Qt's desktop services, xdg-open and detached process starts,
 * and searches for LibreOffice from the most general place to the most specific. One instance
 * without state of its own serves the whole process. Arguments are passed on as a list, so spaces
 * or shell characters in a path need no quoting.
 */
#include "core/platform/desktopopener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace NYX::Platform {

namespace {

const char kShellFileHandler[] = "xdg-open";
const char kLibreOfficeProgram[] = "soffice";
// Installations outside the search path: the distribution's and LibreOffice's own packages (the latter
// in a folder per version, such as /opt/libreoffice7.6).
const char kDistributionOffice[] = "/usr/lib/libreoffice/program/soffice";
const char kVendorOfficeFolder[] = "/opt";
const char kVendorOfficePattern[] = "libreoffice*";
const char kVendorOfficeProgram[] = "program/soffice";

bool isProgramFile(const QString &path)
{
    // Both tests follow symbolic links, so a link to the program counts; isFile() keeps out
    // folders, which usually have the execute bit too.
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

class PosixDesktopOpener : public DesktopOpener
{
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }

    bool openWithShellHandler(const QString &absolutePath) override
    {
        const QString handler = QStandardPaths::findExecutable(QString::fromLatin1(kShellFileHandler));
        // True tells that the handler started, not that it managed to open the file.
        return !handler.isEmpty() && QProcess::startDetached(handler, {absolutePath});
    }

    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }

    QString findLibreOffice() const override
    {
        // The search path goes first, so an soffice the user has put there wins over the fixed
        // locations.
        const QString inPath = QStandardPaths::findExecutable(QString::fromLatin1(kLibreOfficeProgram));
        if (!inPath.isEmpty())
            return inPath;
        if (isProgramFile(QString::fromLatin1(kDistributionOffice)))
            return QString::fromLatin1(kDistributionOffice);
        const QDir vendor(QString::fromLatin1(kVendorOfficeFolder));
        // Reversed name order tries libreoffice7.6 before libreoffice7.5. The names are compared
        // as text.
        const QStringList folders =
            vendor.entryList({QString::fromLatin1(kVendorOfficePattern)}, QDir::Dirs | QDir::NoDotAndDotDot,
                             QDir::Name | QDir::Reversed);
        for (const QString &folder : folders) {
            const QString program =
                vendor.filePath(folder + QLatin1Char('/') + QLatin1String(kVendorOfficeProgram));
            // A matching folder without the program is passed over and the next one is tried.
            if (isProgramFile(program))
                return program;
        }
        return QString();
    }
};

} // namespace

DesktopOpener &systemDesktopOpener()
{
    // Created at the first call and kept until the process exits, so callers may hold on to the
    // reference.
    static PosixDesktopOpener opener;
    return opener;
}

} // namespace NYX::Platform
