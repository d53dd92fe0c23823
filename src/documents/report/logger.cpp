#include "documents/report/logger.h"

#include <QDebug>

#include <cstdio>

namespace {
const char levelVariable[] = "NYX_REPORT_LOGLEVEL";
}

Logger::Logger()
{
    bool ok = false;
    const int level = qEnvironmentVariableIntValue(levelVariable, &ok);
    if (ok)
        m_level.store(level);
}

Logger *Logger::instance()
{
    // Created on first use, safely also when two threads come first at once; never destroyed.
    static Logger *const logger = new Logger;
    return logger;
}

void Logger::log(int level, const QString &text)
{
    const int current = m_level.load();
    if (level != failure && level != current && current != everything)
        return;
    qDebug() << "[LOG]: " << text;
    // A failure line is what a reader of the log looks for first: it never waits in a buffer.
    if (level == failure)
        std::fflush(stderr);
}
