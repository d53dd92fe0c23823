#pragma once

#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/frontcalldispatcher.h"
#include "recordinghost.h"

#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>

class FrontcallFamily;

// The protocol handler as a frontcall family sees it: one frontcall branch serving the families added,
// the current controller, the program's code set, the stop flag and the execute status, with the replies
// the branch sends recorded. Frontcalls run on a worker thread while the calling thread delivers what
// they post, as in the protocol handler.
class FrontcallTestHost : public DispatchHost
{
public:
    FrontcallTestHost();

    void addFamily(std::unique_ptr<FrontcallFamily> family);
    void setController(QObject *controller) { m_controller = controller; }
    void setCodeSet(const QString &codeSet) { m_codeSet = codeSet; }
    void requestStop() { m_stop.store(true); }

    // Runs one INTERNAL frontcall and answers the replies the branch sent for it.
    QStringList frontcall(const QString &name, const QStringList &parameters, int expect = 0);
    QStringList replies() const { return m_replies; }
    int lastExecuteStatus() const { return m_status; }

    QObject *currentController() const override { return m_controller; }
    int currentEnvelopeId() const override { return 1; }
    int currentProcessId() const override { return 100; }
    void sendReplyNow(const QString &replyLine) override { m_replies.append(replyLine); }
    QString serverCodeSet() const override { return m_codeSet; }
    bool stopRequested() const override { return m_stop.load(); }
    void setLastExecuteStatus(int status) override { m_status = status; }
    DialogElementHandlers &elementHandlers() override { return m_recording.elementHandlers(); }
    void requestMessageBox(const QString &, const QString &, const QString &, const QString &, const QString &,
                           int) override
    {
    }

private:
    QPointer<QObject> m_controller;
    QString m_codeSet = QStringLiteral("UTF-8");
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_status{-1};
    QStringList m_replies;
    RecordingHost m_recording;
    FrontcallDispatcher m_frontcalls;
};
