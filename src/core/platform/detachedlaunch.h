#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace NYX::Platform {

// The outcome of a detached start.
struct DetachedLaunch
{
    bool started = false; // errorText may still say that the secret was not delivered
    int errorCode = 0;  // errno of the failed step
    QString errorText;  // strerror of it, with the step
};

// Starts program with arguments as a process of its own session that outlives this one (the inherited
// working folder). The secret reaches the program once, on its standard input, through a pipe that no
// other process can read; it is never on a command line. A failed exec is reported back.
DetachedLaunch launchDetachedWithSecret(const QString &program, const QStringList &arguments,
                                        const QByteArray &secret);

} // namespace NYX::Platform
