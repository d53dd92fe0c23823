#include "dispatchtests.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace DispatchTest {

QString enterFreshWorkingFolder(const QString &name)
{
    const QString path = QDir::homePath() + QStringLiteral("/work-") + name;
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path) || !QDir::setCurrent(path)) {
        qFatal("cannot enter working folder %s", qPrintable(path));
    }
    return path;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write fixture %s", qPrintable(path));
    }
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace DispatchTest
