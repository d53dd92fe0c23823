#pragma once

#include <QString>

// The client's exchange folder: the private temporary folder (QDir::tempPath(), a 0700 folder of the
// user's own) where received files land and from where files are sent back.
class ExchangeFolder
{
public:
    static QString path();

    // path() + "/" + name.
    static QString filePath(const QString &name);

    // The file-name part of a name the server sent (folders separated by "/" or "\" dropped); empty when
    // nothing usable is left ("", "." or "..").
    static QString safeFileName(const QString &serverName);

    // Whether the existing file lies inside the exchange folder once links and "." or ".." are resolved.
    static bool contains(const QString &filePath);

    ExchangeFolder() = delete;
};
