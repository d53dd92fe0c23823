/*
 * Opens a local file by a chain of attempts, after turning away missing files and programs. The
 * suffix decides which stored program choice applies; when that choice is LibreOffice it is tried
 * first, then the desktop's URL handler, then the shell's file handler, and the first attempt that
 * reports success ends the chain. Every start goes through the DesktopOpener passed in, so these
 * decisions can also run against another implementation than the platform's own.
 */
#include "core/platform/desktopopener.h"

#include "core/settings/localsettings.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace NYX {

namespace {

const QLatin1String kTableProgramKey("stdTableProg");
const QLatin1String kDocumentProgramKey("stdDocumentProg");
// The office choice that sends files to LibreOffice (1 is Microsoft Office, 0 no choice).
const QLatin1String kLibreOfficeChoice("2");

// Suffixes are listed in lower case and without a dot, because openLocalFileWithDesktop lowers the
// file's suffix before the lookup: "Report.XLSX" is looked up as "xlsx".
const QStringList &tableSuffixes()
{
    static const QStringList suffixes = {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("ods"),
                                         QStringLiteral("csv")};
    return suffixes;
}

const QStringList &documentSuffixes()
{
    static const QStringList suffixes = {
        QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("docm"), QStringLiteral("dot"),
        QStringLiteral("dotx"), QStringLiteral("odt"),  QStringLiteral("rtf"),  QStringLiteral("txt")};
    return suffixes;
}

// Suffixes of programs, scripts, installers and shortcuts that a desktop handler would run.
const QStringList &programSuffixes()
{
    static const QStringList suffixes = {
        QStringLiteral("sh"),       QStringLiteral("bash"),    QStringLiteral("zsh"),
        QStringLiteral("csh"),      QStringLiteral("ksh"),     QStringLiteral("fish"),
        QStringLiteral("run"),      QStringLiteral("bin"),     QStringLiteral("out"),
        QStringLiteral("appimage"), QStringLiteral("desktop"), QStringLiteral("command"),
        QStringLiteral("exe"),      QStringLiteral("com"),     QStringLiteral("bat"),
        QStringLiteral("cmd"),      QStringLiteral("msi"),     QStringLiteral("msc"),
        QStringLiteral("ps1"),      QStringLiteral("psm1"),    QStringLiteral("vbs"),
        QStringLiteral("vbe"),      QStringLiteral("js"),      QStringLiteral("jse"),
        QStringLiteral("wsf"),      QStringLiteral("wsh"),     QStringLiteral("hta"),
        QStringLiteral("scr"),      QStringLiteral("pif"),     QStringLiteral("cpl"),
        QStringLiteral("lnk"),      QStringLiteral("url"),     QStringLiteral("reg"),
        QStringLiteral("inf"),      QStringLiteral("jar"),     QStringLiteral("py"),
        QStringLiteral("pyw"),      QStringLiteral("pl"),      QStringLiteral("rb"),
        QStringLiteral("php"),      QStringLiteral("deb"),     QStringLiteral("rpm"),
        QStringLiteral("apk"),      QStringLiteral("so"),      QStringLiteral("dll"),
    };
    return suffixes;
}

// An executable file whose first bytes name an interpreter ("#!") or a program format (ELF, PE).
bool startsAsProgram(const QFileInfo &file)
{
    // A file without the execute permission is judged by its suffix alone. Folders are left out
    // because their execute bit only means that they can be entered.
    if (!file.isExecutable() || file.isDir())
        return false;
    QFile content(file.absoluteFilePath());
    if (!content.open(QIODevice::ReadOnly))
        return false;
    // Four bytes are enough for the longest signature, 0x7f followed by "ELF". A shorter file
    // simply gives fewer bytes to compare.
    const QByteArray head = content.read(4);
    // The ELF signature is split into two literals because a hex escape takes in every hex digit
    // after it: written as one, the E would become part of the number.
    return head.startsWith("#!") ||
           head.startsWith("\x7f"
                           "ELF") ||
           head.startsWith("MZ");
}

bool isProgramOrScript(const QFileInfo &file, const QString &suffix)
{
    // The suffix is tested first, so a file is opened for its header only when its name does not
    // settle the matter.
    return programSuffixes().contains(suffix) || startsAsProgram(file);
}

} // namespace

bool openLocalFileWithDesktop(const QString &path)
{
    return openLocalFileWithDesktop(path, Platform::systemDesktopOpener());
}

bool openLocalFileWithDesktop(const QString &path, Platform::DesktopOpener &opener)
{
    const QFileInfo file(path);
    const QString absolutePath = file.absoluteFilePath();
    if (path.isEmpty() || !file.exists()) {
        qWarning().noquote() << "openLocalFileWithDesktop: file does not exist:" << absolutePath;
        return false;
    }
    // suffix() is the text after the last dot, so "report.pdf.sh" gives "sh" and is refused below.
    const QString suffix = file.suffix().toLower();
    // This test has to stay ahead of every call to the opener, since any of the handlers below
    // might run the file instead of showing it.
    if (isProgramOrScript(file, suffix)) {
        qWarning().noquote() << "openLocalFileWithDesktop: refused to open a program or script:"
                             << absolutePath;
        return false;
    }

    // Stays empty for a suffix in neither list; the setting is then not read and the file goes
    // straight to the desktop's handler.
    QString choiceKey;
    if (tableSuffixes().contains(suffix))
        choiceKey = kTableProgramKey;
    else if (documentSuffixes().contains(suffix))
        choiceKey = kDocumentProgramKey;
    if (!choiceKey.isEmpty() && readLocalSetting(QString(), choiceKey) == kLibreOfficeChoice) {
        const QString office = opener.findLibreOffice();
        if (!office.isEmpty() && opener.startDetached(office, {absolutePath}))
            return true;
    }

    // True means only that the request was accepted. The shell handler therefore steps in after a
    // refusal, not when the chosen program fails later.
    if (opener.openUrl(QUrl::fromLocalFile(absolutePath)))
        return true;
    return opener.openWithShellHandler(absolutePath);
}

QString findLibreOffice()
{
    return Platform::systemDesktopOpener().findLibreOffice();
}

} // namespace NYX
