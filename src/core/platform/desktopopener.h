#pragma once

#include <QString>
#include <QStringList>

class QUrl;

namespace NYX::Platform {

// The desktop's ways of opening a local file: the desktop services' default handler, the shell's file
// handler (xdg-open here; the URL handler of the Windows shell there), the office program and detached
// program starts. Programs are started directly, never through a shell, each argument as it is.
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;

    // Asks the desktop services to open the URL with its default handler; true when they accepted it.
    virtual bool openUrl(const QUrl &url) = 0;
    // Hands the file to the shell's file handler; true when the handler started.
    virtual bool openWithShellHandler(const QString &absolutePath) = 0;
    // Starts the program detached with the arguments; true when it started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    // The full path of the LibreOffice program, or "" when none is installed.
    virtual QString findLibreOffice() const = 0;
};

// The opener of this platform (desktopopener_posix.cpp).
DesktopOpener &systemDesktopOpener();

} // namespace NYX::Platform

namespace NYX {

// Opens a local file with the program the user chose for tables ("stdTableProg") and documents
// ("stdDocumentProg") in settings-local.ini, or with the desktop's default handler. Only the choice 2
// (Open/LibreOffice) changes anything: table files (xls, xlsx, ods, csv) and documents (doc, docx, docm,
// dot, dotx, odt, rtf, txt) then go to LibreOffice, started by its full path with the file as its one
// argument; when it is missing or does not start, the desktop's default handler opens the file, and
// when that refuses, the shell's file handler. Programs and scripts (by their suffix, or by an
// executable file starting with a program or script header) are never opened. True when something
// took the file; false when it does not exist, is refused or nothing could open it. GUI thread.
bool openLocalFileWithDesktop(const QString &path);
bool openLocalFileWithDesktop(const QString &path, Platform::DesktopOpener &opener);

// The full path of the LibreOffice program of this computer, or "".
QString findLibreOffice();

} // namespace NYX
