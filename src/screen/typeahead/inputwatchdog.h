#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class FglForm;
class ScreenHandler;

// Watches one program's keyboard: a current window that stays disarmed while keys are held in the
// type-ahead buffer (or a user action was sent) is "stuck". A stuck keyboard gets a warning toast, and at
// the limit the watchdog files an "inputfreeze" incident, writes one line to stderr, drops the held keys,
// re-arms the window and tells the user; when the user acts again within the follow-up window an
// "inputfreezefollowup" incident tells whether the program had only been slow. The incidents give the
// number of held keys, never the keys themselves. GUI thread; check runs every 2000 ms.
class InputWatchdog
{
public:
    struct Timings
    {
        qint64 warningMs = 3000;      // keys held this long: the warning toast
        qint64 keysLimitMs = 10000;   // keys held this long: the repair
        qint64 actionLimitMs = 60000; // only a user action pending this long: the repair
        qint64 followUpWindowMs = 600000;
        qint64 slowAnswerMs = 15000; // an answer this soon after a repair means a slow program
        int warningToastMs = 8000;
        int recoveredToastMs = 2500;
    };
    using Clock = std::function<qint64()>;
    using ToastSink = std::function<void(const QString &text, int type, int durationMs)>;

    static constexpr int successToast = 0;
    static constexpr int warningToast = 2;

    explicit InputWatchdog(ScreenHandler *handler);

    void setTimings(const Timings &timings) { m_timings = timings; }
    const Timings &timings() const { return m_timings; }
    // Milliseconds since the epoch; replaceable for tests.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setToastSink(ToastSink sink) { m_toast = std::move(sink); }

    // One tick of the watchdog.
    void check();
    // Run when the controller sends a reply: closes the follow-up window at the user's next event.
    void followUp(FglForm *form);

    // The last verdict, for the input-state dump; empty before the first check.
    QString verdict() const { return m_verdict; }
    qint64 stuckSince() const { return m_stuckSince; }
    bool waitToastShown() const { return m_waitToastShown; }

    // Shared with the loading bar: the focus is inside a program window other than the current one, or a
    // RUN child of the program is alive.
    static bool focusInOtherForm(const FglForm *current);
    static bool runChildAlive(const ScreenHandler *handler);

    // The plain-text report of a repair after elapsedMs with heldKeys keys.
    static QString freezeReport(const ScreenHandler *handler, const FglForm *form, qint64 elapsedMs,
                                int heldKeys);
    static QString followUpReport(const QString &formName, qint64 origStuckMs, qint64 answeredAfterMs,
                                  qint64 slowAnswerMs);

private:
    void resetStuck(const QString &verdict);

    ScreenHandler *m_handler;
    Timings m_timings;
    Clock m_clock;
    ToastSink m_toast;
    QString m_verdict;
    qint64 m_stuckSince = 0;
    int m_lastBufferCount = 0;
    bool m_waitToastShown = false;
    qint64 m_followUpSince = 0;
    QString m_followUpForm;
    qint64 m_followUpStuck = 0;
};
