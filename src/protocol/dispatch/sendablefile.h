#pragma once

#include <QString>
#include <QStringList>

// Which local file a name of the server stands for when the client is to send or describe it: only
// files of the exchange folder and files the user picked in this session qualify. The name is tried as
// given (a path), inside the exchange folder, and as its bare file name inside the exchange folder.
class SendableFile
{
public:
    // The existing files that qualify, in that order; a file that exists but does not qualify is left
    // out with a log line under the caller's label (for example "REQUESTFILE").
    static QStringList candidates(const QString &name, const char *label);

    SendableFile() = delete;
};
