/*
 * Holds a program's context texts behind one mutex. Each getter returns a copy made under the
 * lock, and each setter changes its fields within a single lock. The mutex is not recursive, so
 * the methods must not call each other while holding it.
 */
#include "screen/placement/programcontext.h"

#include <QMutexLocker>

QString ProgramContext::firma() const
{
    QMutexLocker locker(&m_mutex);
    return m_firma;
}

QString ProgramContext::database() const
{
    QMutexLocker locker(&m_mutex);
    return m_database;
}

QString ProgramContext::moduleContext() const
{
    QMutexLocker locker(&m_mutex);
    return m_moduleContext;
}

QString ProgramContext::companyId() const
{
    QMutexLocker locker(&m_mutex);
    return m_companyId;
}

QString ProgramContext::contextType() const
{
    QMutexLocker locker(&m_mutex);
    return m_contextType;
}

void ProgramContext::setCompanyAndDatabase(const QString &firma, const QString &database)
{
    QMutexLocker locker(&m_mutex);
    m_companyId = firma;
    // Kept apart from the company id, which a later window command may replace while this value
    // stays.
    m_firma = firma;
    m_database = database;
}

NYX::WindowContextUpdate ProgramContext::applyWindowContext(const QString &moduleContext,
                                                            const QString &contextType, const QString &companyId)
{
    QMutexLocker locker(&m_mutex);
    // Reading the old context, merging and writing back happen under one lock; otherwise a
    // SETCONTEXT arriving in between would be overwritten with older values.
    const NYX::WindowContextUpdate update = NYX::updateWindowContext(
        {m_moduleContext, m_contextType, m_companyId, m_database}, moduleContext, contextType, companyId);
    m_moduleContext = update.context.moduleContext;
    m_contextType = update.context.contextType;
    m_companyId = update.context.companyId;
    m_database = update.context.databaseName;
    return update;
}
