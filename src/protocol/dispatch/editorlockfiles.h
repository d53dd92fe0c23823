#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The owner and lock files that word processors and spreadsheet programs put beside a document they have
// open (".~lock.<name>#" of LibreOffice, "~$<name>" of Microsoft Office, which shortens long names of
// Word documents), and the test whether some program holds a document open.
class EditorLockFiles
{
public:
    // A lock file older than this before the start of the opening was left behind earlier.
    static constexpr int staleBeforeStartSeconds = 2;

    // The file name Microsoft Word's owner file is derived from: for Word documents (doc, docx, docm, dot,
    // dotx, dotm in any case) whose name without its last suffix has 8 or more characters, the name
    // without its first two characters; with exactly 7, without its first; else the whole name.
    static QString ownerShortName(const QString &fileName);

    // The lock-file names looked for, in this order and each once.
    static QStringList lockFileNames(const QString &fileName);

    // True while some program holds the document open: one of its lock files, modified at or after two
    // seconds before start, lies beside it; or the document exists, is writable and cannot be opened
    // for reading and writing. The probe never creates a file. Errors of the probes count as not held.
    static bool isFileHeldByEditor(const QString &absolutePath, const QDateTime &start);

    EditorLockFiles() = delete;
};
