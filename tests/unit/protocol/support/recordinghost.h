#pragma once

#include "protocol/commands/adapterhost.h"
#include "protocol/commands/dialogelementhandlers.h"
#include "protocol/commands/elementhandlerhost.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QStringList>

// A stand-in for the protocol handler that owns the adapter and the element handlers: it hands out one
// DialogElementHandlers working on the current controller and records what the two interfaces ask of
// the handler. Thread-safe where the worker writes and the test reads.
class RecordingHost : public AdapterHost, public ElementHandlerHost
{
public:
    RecordingHost();

    void setController(QObject *controller) { m_controller = controller; }
    void setProcessId(int pid) { m_processId = pid; }

    // AdapterHost
    DialogElementHandlers &elementHandlers() override { return m_handlers; }
    void sendReplyNow(const QString &replyLine) override;
    int currentProcessId() const override { return m_processId; }
    QString encodeXMLFile(const QString &base64Text) const override;

    // ElementHandlerHost
    QObject *currentController() const override { return m_controller; }
    void setServerCodeSet(const QString &codeSet) override;
    void setStartupEnvironmentValue(const QString &name, const QString &value) override;
    void refreshPicsSearchPaths() override;
    void abandonCurrentProgram() override;

    QStringList replies() const;
    QString serverCodeSet() const;
    QHash<QString, QString> startupEnvironment() const;
    int searchPathRefreshes() const;
    int abandonedPrograms() const;

private:
    mutable QMutex m_mutex;
    DialogElementHandlers m_handlers;
    QPointer<QObject> m_controller;
    int m_processId = 0;
    QStringList m_replies;
    QString m_codeSet;
    QHash<QString, QString> m_environment;
    int m_searchPathRefreshes = 0;
    int m_abandoned = 0;
};
