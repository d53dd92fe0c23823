#pragma once

#include "protocol/commands/dialogelementhandlers.h"
#include "protocol/commands/elementhandlerhost.h"
#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/protocoldispatcher.h"
#include "protocol/xml/xmlnode.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <atomic>

// The protocol handler as the dispatcher sees it: one dispatcher working for the current controller,
// with the replies, message-box requests and run-child links it asks for recorded. Commands run on a
// worker thread, as in the protocol handler, while this thread delivers what they post.
class DispatchTestHost : public DispatchHost, public ElementHandlerHost
{
public:
    DispatchTestHost();

    void setController(QObject *controller) { m_controller = controller; }
    void setEnvelope(int id, int pid)
    {
        m_envelopeId = id;
        m_processId = pid;
    }
    ProtocolDispatcher &dispatcher() { return m_dispatcher; }

    // Parses one command element, hands it to the dispatcher on a worker thread and, once that has
    // returned, delivers every queued call.
    void dispatch(const QString &commandXml);

    QStringList replies() const { return m_replies; }
    QStringList messageBoxes() const { return m_messageBoxes; }
    int runChildLinks() const { return m_runChildLinks; }
    QString serverCodeSet() const override { return m_codeSet; }
    void requestStop() { m_stop.store(true); }
    void setStartedByLogin(bool byLogin) { m_startedByLogin.store(byLogin); }
    bool startedByLogin() const override { return m_startedByLogin.load(); }
    bool stopRequested() const override { return m_stop.load(); }
    int lastExecuteStatus() const { return m_lastExecuteStatus; }
    void setLastExecuteStatus(int status) override { m_lastExecuteStatus = status; }
    QHash<QString, QString> startupEnvironment() const { return m_environment; }

    // DispatchHost
    QObject *currentController() const override { return m_controller; }
    int currentEnvelopeId() const override { return m_envelopeId; }
    int currentProcessId() const override { return m_processId; }
    void sendReplyNow(const QString &replyLine) override { m_replies.append(replyLine); }
    DialogElementHandlers &elementHandlers() override { return m_handlers; }
    void requestMessageBox(const QString &title, const QString &text, const QString &logo,
                           const QString &buttons, const QString &defButton, int reply) override;
    void linkRunChildren() override { ++m_runChildLinks; }
    QString startupEnvironmentValue(const QString &name) const override { return m_environment.value(name); }

    // ElementHandlerHost
    void setServerCodeSet(const QString &codeSet) override { m_codeSet = codeSet; }
    void setStartupEnvironmentValue(const QString &name, const QString &value) override;
    void refreshPicsSearchPaths() override {}
    void abandonCurrentProgram() override {}

private:
    QPointer<QObject> m_controller;
    int m_envelopeId = 0;
    int m_processId = 0;
    QStringList m_replies;
    QStringList m_messageBoxes;
    int m_runChildLinks = 0;
    QString m_codeSet;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_startedByLogin{false};
    std::atomic<int> m_lastExecuteStatus{-1};
    QHash<QString, QString> m_environment;
    DialogElementHandlers m_handlers;
    ProtocolDispatcher m_dispatcher;
};
