#pragma once

#include <QString>
#include <QStringList>

namespace NYX {

// The updater's command line (without the program name). Options match exactly and case-sensitively.
struct UpdaterArguments
{
    bool verifyAndLaunch = false; // "--verify-and-launch" anywhere; everything else is then ignored
    QString user;                 // first argument, only when at least two follow the program name
    QString server;               // second argument, same rule
    QString manifestPath;         // the rest of the first "--manifest=" argument
    bool hasManifestOption = false;

    static UpdaterArguments parse(const QStringList &arguments);
};

} // namespace NYX
