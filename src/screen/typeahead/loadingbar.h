#pragma once

#include <QPointer>

#include <functional>

class FglForm;
class ScreenHandler;

// The status-bar progress that shows while the current window waits for the program with input held
// (keys typed ahead or a user action sent). Shown only after a short wait so quick answers never flash it;
// hidden as soon as the wait ends. GUI thread; check runs every 150 ms.
class LoadingBar
{
public:
    static constexpr qint64 showAfterMs = 450;
    using Clock = std::function<qint64()>;

    explicit LoadingBar(ScreenHandler *handler);
    void setClock(Clock clock) { m_clock = std::move(clock); }

    void check();
    bool isShown() const { return m_shown; }

private:
    ScreenHandler *m_handler;
    Clock m_clock;
    qint64 m_pendingSince = 0;
    bool m_shown = false;
    QPointer<FglForm> m_form;
};
