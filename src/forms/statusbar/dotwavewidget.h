#pragma once

#include <QWidget>

// Busy dots: a row of dots that rides a sine wave, larger and more opaque at the crest. Its timer runs
// only while it was started and is visible, so a started widget in a hidden box costs nothing.
class DotWaveWidget : public QWidget
{
public:
    static constexpr int dotCount = 7;
    static constexpr int frameIntervalMs = 40;
    static constexpr double phaseStep = 0.28;

    explicit DotWaveWidget(QWidget *parent = nullptr);

    void start();
    void stop();

    bool isRunning() const { return m_running; }
    bool isAnimating() const { return m_timerId != 0; }
    double phase() const { return m_phase; }

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void syncTimer();

    double m_phase = 0.0;
    int m_timerId = 0;
    bool m_running = false;
};
