/*
 * Packs a folder into a zip archive and unpacks an archive into a folder, both through QuaZip.
 * Unpacking tests all entry names first, then walks the entries and inflates each file in chunks
 * into a QSaveFile, which replaces the target only at commit. The first failure ends the walk;
 * entries committed before it stay in the destination. Packing sorts the source files and hands
 * them one by one to a helper that writes into the archive opened by the caller.
 */
#include "core/files/zipunzip.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <algorithm>

namespace {

// Given to each unpacked file whatever the archive states: the owner may read, write and execute,
// group and others may read and execute.
constexpr QFileDevice::Permissions extractedPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
    QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::ExeOther;

constexpr int storedMethod = 0;
constexpr qint64 copyChunkBytes = 64 * 1024;
constexpr int deflatedMethod = Z_DEFLATED;

// The files of the package below source, "mimetype" first, then by path without regard to case.
QStringList packageFiles(const QString &source)
{
    QStringList files;
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Compares the bare file name, so the excluded file is left out in subfolders too.
        if (it.fileName() == QLatin1String(ZipUnzip::excludedFileName))
            continue;
        files.append(QDir(source).relativeFilePath(it.filePath()));
    }
    // "mimetype" is matched as a whole relative path, so a file of that name in a subfolder gets
    // no precedence. For example "META-INF/manifest.xml", "mimetype" and "content.xml" are sorted
    // to "mimetype", "content.xml", "META-INF/manifest.xml".
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        const bool aFirst = a == QLatin1String(ZipUnzip::mimetypeFileName);
        const bool bFirst = b == QLatin1String(ZipUnzip::mimetypeFileName);
        if (aFirst != bFirst)
            return aFirst;
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return files;
}

// Adds one file to the archive, which the caller has already opened for writing. The entry keeps
// the relative path as its name and takes over the permissions of the source file. The content is
// held in memory as a whole, unlike in extract.
bool addFile(QuaZip &zip, const QString &source, const QString &relativePath)
{
    QFile input(source + QLatin1Char('/') + relativePath);
    if (!input.open(QIODevice::ReadOnly)) {
        qDebug() << "Datei nicht gefunden: " << relativePath;
        return false;
    }
    const QByteArray content = input.readAll();
    QuaZipNewInfo info(relativePath);
    info.setPermissions(input.permissions());
    const bool stored = relativePath == QLatin1String(ZipUnzip::mimetypeFileName);
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, stored ? storedMethod : deflatedMethod,
                    stored ? 0 : Z_DEFAULT_COMPRESSION)) {
        qDebug() << "Datei konnte nich zum schreiben geoeffnet werde: " << relativePath;
        return false;
    }
    const bool written = entry.write(content) == content.size();
    entry.close();
    // The error is read after close, because closing finishes the compressed data and can itself
    // fail.
    if (!written || entry.getZipError() != ZIP_OK) {
        qDebug() << "Es ist ein Schreibfehler aufgetreten: " << entry.getZipError();
        return false;
    }
    return true;
}

} // namespace

bool ZipUnzip::isSafeEntryName(const QString &name)
{
    // Catches "C:/x" as well as "C:x"; \A ties the match to the start, so a colon further on is
    // accepted.
    static const QRegularExpression drive(QStringLiteral("\\A[A-Za-z]:"));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        drive.match(name).hasMatch()) {
        return false;
    }
    // Whole components are compared: "a/../b" is refused, while "a..b/c" passes.
    const QStringList parts = name.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

bool ZipUnzip::unzipArchiv(const QString &folder, const QString &archiveName, const QString &destination)
{
    qDebug() << "file: " << folder + QLatin1Char('/') + archiveName;
    qDebug() << "destFilePath: " << destination;
    return extract(folder, archiveName, destination, Form::Patcher);
}

bool ZipUnzip::unzip(const QString &folder, const QString &archiveName, const QString &destination)
{
    return extract(folder, archiveName, destination, Form::Quiet);
}

// The form changes only the log output; checks, bounds and result are the same for both. False can
// leave earlier entries unpacked, so callers must not treat the destination as unchanged after a
// failure.
bool ZipUnzip::extract(const QString &folder, const QString &archiveName, const QString &destination,
                       Form form)
{
    const QString archivePath = folder + QLatin1Char('/') + archiveName;
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip)) {
        if (form == Form::Patcher)
            qWarning("(unzipArchiv()): Datei konnte nicht geoeffnet werden. Fehlermeldung: ");
        else
            qDebug() << QStringLiteral(
                            "(unzipArchiv()): Datei konnte nicht geoeffnet werden. Fehlermeldung: %1")
                            .arg(archivePath);
        return false;
    }

    // Every name is checked before anything is written: an archive that names a place outside the
    // destination is refused as a whole.
    const QStringList names = zip.getFileNameList();
    for (const QString &name : names) {
        if (!isSafeEntryName(name)) {
            qWarning("(unzipArchiv()): entry leaves the destination folder, nothing unpacked: %s",
                     qUtf8Printable(name));
            return false;
        }
    }

    // Counts the inflated bytes of all entries together, so many small entries cannot add up past
    // the bound. While the loop goes on it is at most maxUnpackedBytes, which keeps the
    // subtraction in the size check below from going negative.
    qint64 unpacked = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        const QString path = destination + QLatin1Char('/') + name;
        // A name ending in "/" is a folder entry and has no content to inflate.
        if (name.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(path)) {
                qWarning("(unzipArchiv()): Konnte Verzeichnis nicht anlegen: %s", qUtf8Printable(path));
                return false;
            }
            continue;
        }
        // An archive need not list its folders, so the parent of each file is created here.
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            qWarning("(unzipArchiv()): Konnte Verzeichnis nicht anlegen: %s", qUtf8Printable(path));
            return false;
        }
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            qDebug() << "nich lesbar" << name;
            return false;
        }
        // The sizes the archive states are a first check only; the inflated bytes are counted below.
        if (qint64(info.uncompressedSize) > ZipUnzip::maxUnpackedBytes - unpacked) {
            qWarning("(unzipArchiv()): entry %s would unpack to more than %lld bytes, nothing more unpacked",
                     qUtf8Printable(name), static_cast<long long>(ZipUnzip::maxUnpackedBytes));
            return false;
        }
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly)) {
            qDebug() << "nich lesbar";
            return false;
        }
        // A link in the destination is replaced, never written through; a file is replaced once the
        // entry is complete.
        const bool existed = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
        // isSymLink also reports a link whose target is missing, for which QFileInfo::exists alone
        // would answer false.
        if (QFileInfo(path).isSymLink()) {
            const bool removed = QFile::remove(path);
            if (form == Form::Patcher)
                qDebug() << (removed ? "erfolgreich" : "fehlgeschlagen") << path;
        }
        // QSaveFile writes to a temporary file and renames it at commit. A return before that
        // leaves an existing regular file at path with its old content.
        QSaveFile output(path);
        if (!output.open(QIODevice::WriteOnly)) {
            qDebug() << "konnte ned zum schreiben oeffnen" << zip.getZipError();
            return false;
        }
        // Inflated piece by piece, so that an entry never has to fit into memory, and counted against
        // the bounds as it comes.
        const qint64 ratioBound = qMax<qint64>(qint64(info.compressedSize), 1) * ZipUnzip::maxInflationRatio;
        qint64 entryBytes = 0;
        QByteArray chunk(copyChunkBytes, Qt::Uninitialized);
        for (;;) {
            // A negative result is an error and 0 is the end of the entry; otherwise just the
            // first read bytes of the buffer are valid.
            const qint64 read = entry.read(chunk.data(), chunk.size());
            if (read < 0) {
                entry.close();
                output.cancelWriting();
                qDebug() << "nich lesbar" << name << entry.getZipError();
                return false;
            }
            if (read == 0)
                break;
            entryBytes += read;
            unpacked += read;
            const bool tooLarge = unpacked > ZipUnzip::maxUnpackedBytes;
            // Small entries may inflate freely: 1,000 compressed bytes give a ratioBound of
            // 200,000, yet the entry is refused only beyond 1,048,576 bytes. With 10,000
            // compressed bytes the ratioBound of 2,000,000 decides.
            const bool tooInflated = entryBytes > ZipUnzip::ratioFreeBytes && entryBytes > ratioBound;
            // Tested before the write, so the chunk that crosses a bound is not written. Reaching
            // a bound exactly is still allowed.
            if (tooLarge || tooInflated) {
                entry.close();
                output.cancelWriting();
                const QString reason =
                    tooLarge ? QStringLiteral("to more than %1 bytes in all").arg(ZipUnzip::maxUnpackedBytes)
                             : QStringLiteral("to more than %1 times its compressed size")
                                   .arg(ZipUnzip::maxInflationRatio);
                qWarning("(unzipArchiv()): entry %s inflates %s, nothing more unpacked", qUtf8Printable(name),
                         qUtf8Printable(reason));
                return false;
            }
            if (output.write(chunk.constData(), read) != read) {
                qDebug() << "konnte ned zum schreiben oeffnen" << output.errorString();
                entry.close();
                output.cancelWriting();
                return false;
            }
        }
        // Closing a fully read entry compares its checksum, so this has to come before the error
        // test, and both before the commit.
        entry.close();
        if (entry.getZipError() != UNZ_OK) {
            // A damaged entry (its checksum does not match) is no file to install or fill.
            qDebug() << "nich lesbar" << name << entry.getZipError();
            output.cancelWriting();
            return false;
        }
        if (!output.commit()) {
            qDebug() << "konnte ned zum schreiben oeffnen" << output.errorString();
            return false;
        }
        if (existed && form == Form::Patcher)
            qDebug() << "erfolgreich" << path;
        // Set after the commit, when the new file stands under its final name.
        QFile::setPermissions(path, extractedPermissions);
    }
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

bool ZipUnzip::zipArchiv(const QString &folder, const QString &documentFolderName, const QString &archiveFile)
{
    const QString source = folder + QLatin1Char('/') + documentFolderName;
    if (!QFileInfo(source).isDir()) {
        qDebug() << "Ordner nicht gefunden" << source;
        return false;
    }
    // Only the last component of archiveFile counts: "/tmp/out/a.ods" is created as "a.ods" in
    // folder.
    QuaZip zip(folder + QLatin1Char('/') + QFileInfo(archiveFile).fileName());
    // Set before the first entry is added, so that it covers all names.
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) {
        qDebug() << "Konnte Archiv nicht anlegen: " << source;
        return false;
    }
    // The first file that fails ends the packing. The archive is closed but not deleted, so the
    // file must not be used after false.
    for (const QString &relativePath : packageFiles(source)) {
        if (!addFile(zip, source, relativePath)) {
            zip.close();
            return false;
        }
    }
    zip.close();
    // Closing writes the central directory of the archive, so success is known only afterwards.
    if (zip.getZipError() != ZIP_OK) {
        qDebug() << "Es sit ein Fehler beim Packen aufgetreten: " << zip.getZipError();
        return false;
    }
    return true;
}
