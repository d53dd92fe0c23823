#pragma once

#include <QString>

// Files the server hands to a field (pictures, PDF documents, web pages) arrive in the exchange folder
// (QDir::tempPath()). A field value may only name such a file by its bare name: a name with a folder
// part, an absolute path and "." or ".." are refused, so that a server value cannot reach other files
// of the user.

// A non-empty name without "/", "\" or a drive and other than "." and "..".
bool isBareFileName(const QString &name);

// The path of the named file in the exchange folder; empty (with a warning) when the name is no bare
// file name.
QString exchangeFilePath(const QString &name);
