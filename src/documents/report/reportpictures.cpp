/*
 * Puts pictures into the picture folder of a report package, under names nothing there has yet,
 * and lists them in the manifest. add() checks the file, answers a repeated source from m_bySource
 * and otherwise copies it under a name from reserve(). reserve() also serves callers that write
 * the picture themselves and makes no manifest entry. Taken names are gathered from disk on first
 * use and then kept in m_used.
 */
#include "documents/report/reportpictures.h"

#include "documents/report/odfdocument.h"
#include "documents/report/reportfilename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

ReportPictures::ReportPictures(OdfDocument &document)
    : m_document(document)
{
}

QString ReportPictures::folder() const
{
    return m_document.extractedFolder() + QLatin1Char('/') + folderName();
}

void ReportPictures::scanExisting()
{
    if (m_scanned)
        return;
    m_scanned = true;
    // Folders count as taken too, since no file can be created under the name of one.
    const QStringList existing = QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    // Lower case, because Logo.png and logo.png are one file on a file system that ignores case.
    for (const QString &name : existing)
        m_used.insert(name.toLower());
}

QString ReportPictures::reserve(const QString &preferredName)
{
    scanExisting();
    QDir().mkpath(folder());
    const QFileInfo info(preferredName);
    const QString base =
        info.completeBaseName().isEmpty() ? QStringLiteral("picture") : info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString name = base + suffix;
    // With logo.png and logo_2.png taken, a further logo.png becomes logo_3.png.
    for (int number = 2; m_used.contains(name.toLower()); ++number)
        name = QStringLiteral("%1_%2%3").arg(base).arg(number).arg(suffix);
    m_used.insert(name.toLower());
    return name;
}

QString ReportPictures::add(const QString &sourcePath, const QString &canonicalPath, QSize *size)
{
    QImageReader reader(sourcePath);
    reader.setDecideFormatFromContent(true);
    *size = reader.size();
    if (canonicalPath.isEmpty() || !size->isValid() || !reader.canRead()) {
        qDebug("Report picture '%s' is no readable picture: its frame is left out",
               qUtf8Printable(sourcePath));
        return QString();
    }
    // size is already set here, so a repeated picture reports it too.
    if (const auto known = m_bySource.constFind(canonicalPath); known != m_bySource.cend())
        return known.value();

    const QString name = reserve(ReportFileName::of(sourcePath));
    if (!QFile::copy(sourcePath, folder() + QLatin1Char('/') + name)) {
        qDebug("Report picture '%s' cannot be copied: its frame is left out", qUtf8Printable(sourcePath));
        return QString();
    }
    const QString packagePath = folderName() + QLatin1Char('/') + name;
    const QString mediaType = QMimeDatabase().mimeTypeForFile(sourcePath, QMimeDatabase::MatchContent).name();
    m_document.addManifestEntry(mediaType, packagePath);
    m_bySource.insert(canonicalPath, packagePath);
    return packagePath;
}
