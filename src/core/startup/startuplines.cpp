/*
 * Writes lines to stderr that tell which build ran, when and how it was started, and flushes them
 * so that they survive a later crash. The application object has to exist before writeStartLines,
 * which asks it for the program's path.
 */
#include "core/startup/startuplines.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#ifndef NYX_SOURCE_REVISION
// Used when the build defines no revision; a definition passed to the compiler takes precedence.
#define NYX_SOURCE_REVISION "00000000"
#endif

namespace NYX {

const char *sourceRevision()
{
    return NYX_SOURCE_REVISION;
}

void writeStartLines(const QStringList &arguments)
{
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    // The toLocal8Bit temporaries live until fprintf returns, so their constData pointers must not
    // be stored for later use.
    std::fprintf(stderr, "[STARTUP] %s pid=%lld cwd=%s args=%s\n", now.toLocal8Bit().constData(),
                 static_cast<long long>(QCoreApplication::applicationPid()),
                 QDir::currentPath().toLocal8Bit().constData(),
                 arguments.join(QStringLiteral(" | ")).toLocal8Bit().constData());
    const QFileInfo binary(QCoreApplication::applicationFilePath());
    std::fprintf(stderr, "[STARTUP] binary=%s mtime=%s size=%lld commit=%s\n",
                 binary.absoluteFilePath().toLocal8Bit().constData(),
                 binary.lastModified().toString(Qt::ISODate).toLocal8Bit().constData(),
                 static_cast<long long>(binary.size()), sourceRevision());
    std::fflush(stderr);
}

void writeTimestampLine()
{
    std::fprintf(stderr, "--- %s ---\n",
                 QDateTime::currentDateTime().toString(Qt::ISODate).toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace NYX
