/*
 * Quotes text for a POSIX shell and starts scripts in a session of their own, so that they run on
 * independently of the caller.
 */
#include "core/platform/detachedshell.h"

#include <QProcess>

namespace NYX::Platform {

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool startDetachedShell(const QString &script)
{
    return QProcess::startDetached(QStringLiteral("setsid"), {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script});
}

} // namespace NYX::Platform
