/*
 * Decides whether a document is still open in an editor, first by the lock files beside it and
 * then by trying to open it for writing. lockFileNames supplies the names, using ownerShortName
 * for the shortened Word form.
 */
#include "protocol/dispatch/editorlockfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kDropTwoFromLength = 8;
constexpr int kDropOneAtLength = 7;

const QStringList &wordSuffixes()
{
    static const QStringList suffixes = {QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("docm"),
                                         QStringLiteral("dot"),  QStringLiteral("dotx"), QStringLiteral("dotm")};
    return suffixes;
}

} // namespace

QString EditorLockFiles::ownerShortName(const QString &fileName)
{
    const QFileInfo file(fileName);
    if (!wordSuffixes().contains(file.suffix().toLower()))
        return fileName;
    const qsizetype baseLength = file.completeBaseName().size();
    // "contract.doc" has 8 characters before the suffix and becomes "ntract.doc"; "invoice.docx"
    // has 7 and becomes "nvoice.docx"; "report.docx" stays whole.
    if (baseLength >= kDropTwoFromLength)
        return fileName.mid(2);
    if (baseLength == kDropOneAtLength)
        return fileName.mid(1);
    return fileName;
}

QStringList EditorLockFiles::lockFileNames(const QString &fileName)
{
    QStringList names = {QStringLiteral(".~lock.") + fileName + QLatin1Char('#'), QStringLiteral("~$") + fileName};
    const QString shortOwner = QStringLiteral("~$") + ownerShortName(fileName);
    // An unshortened name gives the same "~$" entry again, which is left out.
    if (!names.contains(shortOwner))
        names.append(shortOwner);
    return names;
}

bool EditorLockFiles::isFileHeldByEditor(const QString &absolutePath, const QDateTime &start)
{
    const QFileInfo document(absolutePath);
    const QDir folder = document.absoluteDir();
    const QDateTime limit = start.addSecs(-staleBeforeStartSeconds);
    for (const QString &name : lockFileNames(document.fileName())) {
        const QFileInfo lock(folder.filePath(name));
        if (lock.exists() && lock.lastModified() >= limit)
            return true;
    }
    // A read-only document skips the probe, since opening it for writing would fail without any
    // editor holding it.
    if (document.exists() && document.isWritable()) {
        // ExistingOnly: a document removed meanwhile is not created again, empty.
        QFile probe(absolutePath);
        // A failed open counts as held only if the document still exists; one deleted since the
        // check is not held.
        if (!probe.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return QFileInfo::exists(absolutePath);
        probe.close();
    }
    return false;
}
