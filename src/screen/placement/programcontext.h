#pragma once

#include "windows/placement/windowcontext.h"

#include <QMutex>
#include <QString>

// The company, database and window context of one program. The protocol worker sets company and database
// (SETCONTEXT) directly while the GUI thread reads them and applies the window commands' context, so
// every text sits behind one mutex. Any thread.
class ProgramContext
{
public:
    QString firma() const;
    QString database() const;
    QString moduleContext() const;
    // The company of the window context (SETCONTEXT, the window command's company).
    QString companyId() const;
    QString contextType() const;

    // SETCONTEXT: the company becomes the window context's company as well.
    void setCompanyAndDatabase(const QString &firma, const QString &database);
    // A window command's context (empty parts keep what is there); the update carries the lines for the
    // stderr log.
    NYX::WindowContextUpdate applyWindowContext(const QString &moduleContext, const QString &contextType,
                                                const QString &companyId);

private:
    mutable QMutex m_mutex;
    QString m_companyId;
    QString m_firma;
    QString m_database;
    QString m_moduleContext;
    QString m_contextType;
};
