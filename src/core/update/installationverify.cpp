/*
 * Compares the files of an installation with the SHA-256 sums in its manifest. The manifest is
 * read line by line into a list of entries, pool threads then hash the files and note each finding
 * in its entry, and the calling thread sorts the findings into missing and mismatched names once
 * all are done. The outcome goes to the log, and printVerifyReport also prints it. If the manifest
 * cannot be opened, the run ends early with an error text, which makes the result not intact.
 */
#include "core/update/installationverify.h"

#include "core/log/diagnosticlog.h"
#include "core/platform/crashhandler.h"
#include "core/update/versionsxml.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QtConcurrentMap>

#include <cstdio>

namespace NYX {

namespace {

constexpr int kSha256HexLength = 64;
// One read takes up to 1 << 20 = 1048576 bytes, so the buffer of a running check stays that size
// however large the file is.
constexpr qint64 kReadBlock = 1 << 20;

// One file the manifest lists and what the check found.
struct ManifestEntry
{
    enum class State { Intact, Missing, Mismatched, ReadError, HashError };
    QString hash;
    QString name;
    QString path;
    State state = State::Intact;
};

// The state starts as Intact and changes only on a finding. Each call touches just its own entry,
// so the pool threads need no lock.
void checkEntry(ManifestEntry &entry)
{
    // Runs on the threads of the global pool.
    NYX::Platform::installThreadSignalStack();
    QFile file(entry.path);
    // Asked before opening, to tell an absent file from one that exists but cannot be opened.
    if (!file.exists()) {
        entry.state = ManifestEntry::State::Missing;
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        entry.state = ManifestEntry::State::ReadError;
        return;
    }
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QByteArray block(kReadBlock, Qt::Uninitialized);
    for (;;) {
        // The result is the number of bytes, 0 at the end and negative on an error. A file of 2.5
        // MiB can come as two full blocks and a half one, and only the bytes just read enter the
        // digest.
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0) {
            entry.state = ManifestEntry::State::HashError;
            return;
        }
        if (read == 0)
            break;
        digest.addData(QByteArrayView(block.constData(), read));
    }
    // toHex writes lower-case digits, while the manifest may hold upper-case ones.
    if (QString::fromLatin1(digest.result().toHex()).compare(entry.hash, Qt::CaseInsensitive) != 0)
        entry.state = ManifestEntry::State::Mismatched;
}

// One manifest line "<sha256><separator><name>"; false for lines that name no file.
bool parseManifestLine(const QByteArray &raw, QString &hash, QString &name)
{
    QByteArray line = raw;
    // The caller has already cut off the line feed, so the carriage return of a Windows line end
    // is the last character here.
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty() || line.startsWith('#'))
        return false;
    // Two spaces are looked for first, then a space with a star, then a single space. When "
    // *bin/app" follows a sum of 64 digits, the separator is at 64, the name starts as "*bin/app"
    // and the star is removed below. After two spaces, trimming takes away the second one.
    qsizetype separator = line.indexOf("  ");
    if (separator < 0)
        separator = line.indexOf(" *");
    if (separator < 0)
        separator = line.indexOf(' ');
    if (separator < 0)
        return false;
    hash = QString::fromLatin1(line.left(separator)).trimmed();
    name = QString::fromUtf8(line.mid(separator + 1)).trimmed();
    if (name.startsWith(QLatin1Char('*')))
        name.remove(0, 1);
    // Only the length of the sum is checked. A text of 64 characters that are not hex digits
    // equals no digest, so a readable file then counts as mismatched.
    return hash.size() == kSha256HexLength && !name.isEmpty();
}

} // namespace

VerifyResult verifyInstallation(const QString &folder)
{
    VerifyResult result;
    const QString manifestPath = folder + QStringLiteral("/manifest.sha256");
    result.manifestPath = manifestPath;
    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("manifest.sha256 not found: %1").arg(manifestPath);
        writeDiagnosticLog(QStringLiteral("verify.log"), QStringLiteral("RUN error=%1").arg(result.error));
        return result;
    }
    QList<ManifestEntry> entries;
    while (!manifest.atEnd()) {
        QByteArray line = manifest.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        ManifestEntry entry;
        if (!parseManifestLine(line, entry.hash, entry.name))
            continue;
        entry.path = folder + QLatin1Char('/') + entry.name;
        entries.append(entry);
    }
    // The files are hashed side by side; the findings keep the manifest's order.
    QtConcurrent::blockingMap(entries, checkEntry);
    // blockingMap returns after the last file, so the states are final and can be read without a
    // lock. The count includes missing and unreadable files.
    result.filesChecked = int(entries.size());
    for (const ManifestEntry &entry : std::as_const(entries)) {
        switch (entry.state) {
        case ManifestEntry::State::Intact:
            break;
        case ManifestEntry::State::Missing:
            result.missing << entry.name;
            break;
        case ManifestEntry::State::Mismatched:
            result.mismatched << entry.name;
            break;
        case ManifestEntry::State::ReadError:
            // An unreadable file joins the mismatched ones, so it too keeps the result from being
            // intact, and the suffix keeps the cause visible.
            result.mismatched << entry.name + QStringLiteral(" (read-error)");
            break;
        case ManifestEntry::State::HashError:
            result.mismatched << entry.name + QStringLiteral(" (hash-error)");
            break;
        }
    }
    // Ten entries with one missing and one unreadable file log "files=10 missing=1 mismatched=1
    // result=FAIL".
    writeDiagnosticLog(QStringLiteral("verify.log"),
                       QStringLiteral("RUN files=%1 missing=%2 mismatched=%3 result=%4")
                           .arg(result.filesChecked)
                           .arg(result.missing.size())
                           .arg(result.mismatched.size())
                           .arg(result.intact() ? QStringLiteral("OK") : QStringLiteral("FAIL")));
    for (const QString &name : std::as_const(result.missing))
        writeDiagnosticLog(QStringLiteral("verify.log"), QStringLiteral("  missing:    ") + name);
    for (const QString &entry : std::as_const(result.mismatched))
        writeDiagnosticLog(QStringLiteral("verify.log"), QStringLiteral("  mismatched: ") + entry);
    return result;
}

VerifyResult printVerifyReport(const QString &folder)
{
    const VerifyResult result = verifyInstallation(folder);
    // Asked first, because intact() is also false after an error, when the counts are still 0.
    if (!result.error.isEmpty()) {
        std::printf("Verify installation: ERROR - %s\n", result.error.toLocal8Bit().constData());
    } else if (!result.intact()) {
        std::printf("Verify installation: FAILED - %d missing, %d modified (out of %d checked)\n",
                    int(result.missing.size()), int(result.mismatched.size()), result.filesChecked);
        for (const QString &name : result.missing)
            std::printf("  missing:    %s\n", name.toLocal8Bit().constData());
        for (const QString &entry : result.mismatched)
            std::printf("  mismatched: %s\n", entry.toLocal8Bit().constData());
    } else {
        std::printf("Verify installation: OK (%d files)\n", result.filesChecked);
    }
    std::fflush(stdout);
    return result;
}

} // namespace NYX
