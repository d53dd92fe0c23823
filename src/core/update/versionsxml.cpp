/*
 * Finds the program's folder and reads the entries of its versions.xml, from which the build id is
 * taken once per process.
 */
#include "core/update/versionsxml.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace NYX {

namespace {

const QLatin1String kVersionsFileName("versions.xml");
const QLatin1String kVersionsSection("WINDOWS");
const QLatin1String kBuildIdKey("NYX_CHECKSUM");

} // namespace

QString installationDir()
{
    // applicationDirPath() needs the application object, so its existence is tested first.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists the kernel still knows the program file.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QMap<QString, QString> readVersionsXml(const QString &path)
{
    QMap<QString, QString> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QDomDocument document;
    if (!document.setContent(&file))
        return entries;

    // A file without the section gives a null element here. The loop then makes no pass and the
    // map stays empty, so no separate test is needed.
    const QDomElement section = document.elementsByTagName(kVersionsSection).item(0).toElement();
    for (QDomElement entry = section.firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        const QString key = entry.tagName();
        const QString value = entry.text();
        qDebug().noquote().nospace() << "key: " << key << " - value: " << value;
        entries.insert(key, value);
    }
    return entries;
}

QString readBuildId()
{
    // Initialisation of a local static runs once even when threads call together. A failed read is
    // kept too: the id then stays empty until the process ends, and a versions.xml replaced
    // meanwhile is not noticed.
    static const QString buildId =
        readVersionsXml(installationDir() + QLatin1Char('/') + kVersionsFileName).value(kBuildIdKey);
    return buildId;
}

} // namespace NYX
