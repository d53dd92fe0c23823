#pragma once

#include <QString>

// Files the server hands to a field (pictures, PDF documents, web pages) arrive in the exchange folder
// (QDir::tempPath()). A picture or PDF value may also name a file by its own path; a web view takes a
// local file only by its bare name in the exchange folder, since its pages run scripts.

// A non-empty name without "/", "\" or a drive and other than "." and "..".
bool isBareFileName(const QString &name);

// The file a picture or PDF value names: the value itself when a file of that path exists, else the
// file of that name in the exchange folder.
QString exchangeFilePath(const QString &name);
