#include "fixturefiles.h"

#include <QFile>

QString fixtureFileText(const QString &relativePath)
{
    QFile file(QStringLiteral(NYX_TEST_FIXTURES_DIR "/") + relativePath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
