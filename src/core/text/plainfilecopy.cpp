/*
 * Copies a file into the temporary folder under a random number from 10000 to 99998 and the
 * source's last suffix, so "Übersicht.v2.pdf" may become "48213.pdf". Without a copy the caller
 * gets its own path back, and both outcomes go to standard error.
 */
#include "core/text/plainfilecopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

namespace NYX {

namespace {

constexpr int kFirstPlainNumber = 10000;
constexpr int kPlainNumberRange = 89999;

} // namespace

QString removeUmlauts(const QString &path)
{
    const QString target =
        QDir::tempPath() + QLatin1Char('/') +
        QString::number(kFirstPlainNumber + QRandomGenerator::global()->bounded(kPlainNumberRange)) +
        QLatin1Char('.') + QFileInfo(path).suffix();
    // QFile::copy refuses an existing target, so a leftover with the same number has to go first.
    QFile::remove(target);
    if (!path.isEmpty() && QFile::copy(path, target)) {
        std::fprintf(stderr, "NYX::removeUmlauts: '%s' -> '%s'\n", path.toLocal8Bit().constData(),
                     target.toLocal8Bit().constData());
        std::fflush(stderr);
        return target;
    }
    std::fprintf(stderr, "NYX::removeUmlauts: copy FAILED '%s' -> '%s' - using the original path\n",
                 path.toLocal8Bit().constData(), target.toLocal8Bit().constData());
    std::fflush(stderr);
    return path;
}

} // namespace NYX
