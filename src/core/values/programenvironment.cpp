/*
 * Holds one table of names and values for the whole process behind a read-write lock. Readers may
 * run side by side, while storing and clearing each need the lock alone.
 */
#include "core/values/programenvironment.h"

#include <QHash>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace NYX {

namespace {

struct ProgramEnvironment
{
    QReadWriteLock lock;
    QHash<QString, QString> values;
};

ProgramEnvironment &programEnvironment()
{
    // Built on the first call; C++ guarantees that threads arriving together still create it once.
    static ProgramEnvironment environment;
    return environment;
}

} // namespace

QString programEnvironmentValue(const QString &name)
{
    ProgramEnvironment &environment = programEnvironment();
    const QReadLocker locker(&environment.lock);
    // The result is a separate QString made before the lock is released, so later writes cannot
    // change it.
    return environment.values.value(name);
}

void setProgramEnvironmentValue(const QString &name, const QString &value)
{
    ProgramEnvironment &environment = programEnvironment();
    const QWriteLocker locker(&environment.lock);
    environment.values.insert(name, value);
}

void clearProgramEnvironment()
{
    ProgramEnvironment &environment = programEnvironment();
    const QWriteLocker locker(&environment.lock);
    environment.values.clear();
}

} // namespace NYX
