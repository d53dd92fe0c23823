#pragma once

#include <QString>
#include <QStringList>

namespace NYX::Platform {

// The desktop's program associations (xdg-mime and the .desktop entries of the XDG data folders): which
// program handles a MIME type or URL scheme, and the command line it is started with.
class DesktopAssociations
{
public:
    // Longest wait for the association tool.
    static constexpr int queryTimeoutMs = 2000;

    // The desktop entry name ("foo.desktop") of the default handler of the type
    // ("x-scheme-handler/tel", "application/pdf"); empty when there is none.
    static QString defaultHandler(const QString &mimeType);

    // The path of a desktop entry found in the XDG data folders; empty when none has it.
    static QString desktopEntryPath(const QString &desktopId);

    // The program and arguments of a desktop entry's Exec line with the argument put in place of its
    // %u, %U, %f or %F (as one argument, or appended when the line has none). Empty when the entry has no
    // usable Exec line.
    static QStringList handlerCommand(const QString &desktopEntryPath, const QString &argument);

    // handlerCommand of the default handler of the type; empty when there is none.
    static QStringList commandForType(const QString &mimeType, const QString &argument);
};

} // namespace NYX::Platform
