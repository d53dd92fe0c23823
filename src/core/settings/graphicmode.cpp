/*
 * Keeps one number as plain text in a file of the settings folder; reading and writing build the
 * same path, and each call opens the file anew, so nothing is cached.
 */
#include "core/settings/graphicmode.h"

#include "core/settings/settingsdir.h"

#include <QDir>
#include <QFile>

namespace NYX {

namespace {

QString graphicModePath()
{
    return settingsDir() + QLatin1String("graphic.json");
}

} // namespace

int readGraphicMode()
{
    QFile file(graphicModePath());
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return QString::fromLatin1(file.readAll()).toInt();
}

void writeGraphicMode(const QString &mode)
{
    QDir().mkpath(settingsDir());
    QFile file(graphicModePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(mode.toLatin1());
}

} // namespace NYX
