#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The window context of a program (module, context type, company, database) as its window commands
// name it. Empty values never clear a stored one.
namespace NYX {

struct WindowContext
{
    QString moduleContext;
    QString contextType;
    QString companyId;
    QString databaseName;
};

struct WindowContextUpdate
{
    WindowContext context;
    // The lines for the stderr log, each with its line end.
    QList<QByteArray> stderrLines;
};

// The context after a window command: non-empty values replace the stored ones; a module context of at
// least three blank-separated words names the database in its second-to-last word while none is stored.
// A module context that looks like a damaged number is reported and used all the same.
WindowContextUpdate updateWindowContext(const WindowContext &current, const QString &moduleContext,
                                        const QString &contextType, const QString &companyId);

} // namespace NYX
