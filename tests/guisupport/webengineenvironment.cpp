/*
 * Sets one application attribute and, for root only, one environment variable, leaving a value
 * that is already in the environment untouched.
 */
#include "webengineenvironment.h"

#include <QByteArray>
#include <QCoreApplication>

#include <unistd.h>

bool prepareWebEngineForTests()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArray("1"));
    return true;
}
