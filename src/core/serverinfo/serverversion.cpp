/*
 * Parses the server's version file and holds the latest values for the whole process. Reading
 * fills a local ServerVersion, derives its summary and then stores the set in one step, so a
 * reader gets the old set or the new one, not a mixture. The getters for single values each copy
 * the set anew; code that needs values belonging together should take one serverVersion() and use
 * its fields.
 */
#include "core/serverinfo/serverversion.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <cstdio>

namespace NYX {

namespace {

struct ServerVersionStore
{
    QMutex mutex;
    ServerVersion version;
};

ServerVersionStore &store()
{
    static ServerVersionStore instance;
    return instance;
}

QString childText(const QDomElement &root, const char *name)
{
    // A missing element yields a null element, whose text is empty, so absence and emptiness look
    // the same to the callers.
    return root.firstChildElement(QString::fromLatin1(name)).text();
}

} // namespace

ServerVersion serverVersion()
{
    ServerVersionStore &values = store();
    QMutexLocker locker(&values.mutex);
    // The copy is made before the locker releases the mutex, so the caller can use it without a
    // lock.
    return values.version;
}

void setServerVersion(const ServerVersion &version)
{
    ServerVersionStore &values = store();
    QMutexLocker locker(&values.mutex);
    values.version = version;
}

QString serverVersionNumber()
{
    return serverVersion().number;
}

QString serverPackageDate()
{
    return serverVersion().packageDate;
}

QString serverDbChange()
{
    return serverVersion().dbChange;
}

QString serverGenerated()
{
    return serverVersion().generated;
}

QString serverVersionSummary()
{
    return serverVersion().summary;
}

QString buildServerVersionSummary(const QString &number, const QString &a4glVersion,
                                  const QString &packageDate, const QString &dbChange)
{
    // Collecting the parts first keeps separators away from gaps: number "7" and change "12" with
    // the rest empty give "KORVEL 7, DB#12".
    QStringList parts;
    if (!number.isEmpty()) {
        parts.append(QStringLiteral("KORVEL %1").arg(number));
    }
    if (!a4glVersion.isEmpty()) {
        parts.append(QStringLiteral("A4GL %1").arg(a4glVersion));
    }
    if (!packageDate.isEmpty()) {
        parts.append(packageDate);
    }
    if (!dbChange.isEmpty()) {
        parts.append(QStringLiteral("DB#%1").arg(dbChange));
    }
    return parts.join(QStringLiteral(", "));
}

bool readServerVersionXml(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QDomDocument document;
    // Parsing comes before anything is stored, so a failure here cannot leave half-filled values
    // behind.
    if (!document.setContent(&file)) {
        return false;
    }
    const QDomElement root = document.documentElement();
    ServerVersion version;
    // Kept only within the summary; ServerVersion has no field for it.
    const QString a4glVersion = childText(root, "A4GL_VERSION");
    version.number = childText(root, "KORVEL_VERSIONSNR");
    version.packageDate = childText(root, "PACKAGE_DATE");
    version.dbChange = childText(root, "DB_AENDERUNG");
    version.generated = childText(root, "GENERATED");
    version.summary =
        buildServerVersionSummary(version.number, a4glVersion, version.packageDate, version.dbChange);
    // Replaces the whole set: a value absent from this file becomes empty rather than keeping its
    // earlier text.
    setServerVersion(version);
    std::fprintf(stderr, "version.xml parsed: %s\n", version.summary.toUtf8().constData());
    return true;
}

} // namespace NYX
