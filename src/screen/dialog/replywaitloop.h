#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

class FglForm;
class QTimer;
class ScreenHandler;

// The program's wait for input and the replies that end it.
//
// WAITFOREVENT arms the current window (the newest window is shown the first time the program waits in
// it); the first event the window queues, or a command sent directly, disarms it and goes out as the
// reply. A direct command that finds the window not armed waits for the next WAITFOREVENT, one per wait.
// A reply the program leaves unanswered past the protocol timeout shows "Waiting for Server." on the
// window until the program's next command. GUI thread; one per screen controller.
class ReplyWaitLoop
{
public:
    // How long a reply may go unanswered before "Waiting for Server." shows.
    static constexpr int defaultProtocolTimeoutMs = 5000;

    explicit ReplyWaitLoop(ScreenHandler &handler);

    void waitForEvent();
    // The oldest queued event of the armed window goes out as the reply.
    void processResponse();
    void batchEventConsumed();
    void sendDirect(const QString &command);
    // A repeated key was let go: the type-ahead replay may release what it holds, or one batch of the
    // due BEFORE events of a screen array is queued.
    void sendBeforeEvents();
    void replayKeyboard();

    void startProtocolTimer();
    void stopProtocolTimer();
    void protocolTimeout();
    void setProtocolTimeoutInterval(int ms) { m_protocolTimeoutMs = ms; }

    // Replies waiting for the next WAITFOREVENT because the window was not armed, oldest first.
    QStringList pendingDirectCommands() const { return m_pendingDirect; }
    // Which reply disarmed the current window last ("sendDirect" or "processResponse").
    QString lastDisarm() const { return m_lastDisarm; }
    void setLastDisarm(const QString &how) { m_lastDisarm = how; }
    // A statement started or ended: the next wait checks the window's state and actions again.
    void invalidateDialogState() { m_dialogStateApplied = false; }

private:
    void startLaunchAnimationAfterMenuCommand(FglForm *form);

    ScreenHandler &m_handler;
    QStringList m_pendingDirect;
    bool m_dialogStateApplied = false;
    QString m_lastDisarm;
    QTimer *m_protocolTimer = nullptr;
    int m_protocolTimeoutMs = defaultProtocolTimeoutMs;
    bool m_protocolTimerArmed = false;
    int m_protocolTimeoutCount = 0;
    // The user let go of a repeating key: the type-ahead replay may release what it holds.
    bool m_releaseRequested = false;
};
