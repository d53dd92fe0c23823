#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class FglForm;

// The busy indicator in the status bar while the master program starts a program from its menu. Once
// shown it stays for at least minimumVisibleMs, so that a quick start does not flicker, and it ends by
// itself after limitMs when nothing stops it. At most one animation runs in the process: the controller
// that started the newest one is its owner.
class LaunchAnimation : public QObject
{
    Q_OBJECT

public:
    static constexpr int limitMs = 15000;
    static constexpr int minimumVisibleMs = 500;

    // The owner is the screen controller the animation belongs to.
    explicit LaunchAnimation(QObject *owner);
    ~LaunchAnimation() override;

    // Shows the form's status progress with an empty text when not running yet, and (re)starts the limit.
    // Nothing without a form.
    void start(FglForm *form);
    // Hides the progress: at once, or when minimumVisibleMs have passed since the start.
    void stop();

    bool isRunning() const { return m_running; }
    // The controller whose animation runs, null when none.
    static QObject *processOwner();

private:
    QObject *m_owner;
    // A child, so that it moves with the controller to the GUI thread.
    QTimer *m_limit;
    QElapsedTimer m_clock;
    QPointer<FglForm> m_form;
    bool m_running = false;
};
