/*
 * Draws a row of dots on a moving sine wave. start() and stop() record whether the wave is wanted,
 * syncTimer() combines that with the real visibility to run or kill the timer, and a tick moves
 * m_phase, which paintEvent() reads. Show and hide events end in syncTimer() as well, so hiding a
 * parent pauses the wave at its phase and showing it resumes there.
 */
#include "forms/statusbar/dotwavewidget.h"

#include "appearance/theme/colorroles.h"

#include <QPainter>
#include <QTimerEvent>

#include <cmath>

namespace {

constexpr int widgetWidth = 120;
constexpr int widgetHeight = 16;
constexpr double twoPi = 6.283185307179586;
constexpr double dotSpacing = 0.7;
constexpr double minimumAlpha = 0.3;
constexpr double alphaRange = 0.7;
constexpr double baseRadius = 1.6;
constexpr double radiusRange = 1.8;
constexpr double crestMargin = 3.0;

} // namespace

DotWaveWidget::DotWaveWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(widgetWidth, widgetHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DotWaveWidget::start()
{
    m_running = true;
    show();
    // Inside a hidden parent show() leaves the widget invisible and no timer starts here; the
    // later show event starts it.
    syncTimer();
}

void DotWaveWidget::stop()
{
    m_running = false;
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    hide();
}

void DotWaveWidget::syncTimer()
{
    if (m_running && isVisible()) {
        if (m_timerId == 0)
            m_timerId = startTimer(frameIntervalMs, Qt::CoarseTimer);
    } else if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void DotWaveWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    m_phase += phaseStep;
    // The sine repeats after twoPi, so the wrap causes no jump: from phase 0, tick 23 reaches 6.44
    // and goes on from about 0.16.
    if (m_phase > twoPi)
        m_phase -= twoPi;
    update();
}

void DotWaveWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double w = width();
    const double h = height();
    QColor color = progressColor();
    for (int i = 0; i < dotCount; ++i) {
        const double s = std::sin(dotSpacing * i + m_phase);
        const double a = (s + 1.0) / 2.0;
        color.setAlphaF(float(alphaRange * a + minimumAlpha));
        painter.setBrush(color);
        // At 120 pixels the seven centres lie 15 apart, from 15 to 105. y grows downwards, so a
        // crest (s = 1) lies at 8 - 5 = 3, with full alpha and radius 3.4.
        const QPointF centre(w / (dotCount + 1) * (i + 1), h / 2.0 - s * (h / 2.0 - crestMargin));
        const double radius = radiusRange * a + baseRadius;
        painter.drawEllipse(centre, radius, radius);
    }
}

void DotWaveWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncTimer();
}

void DotWaveWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    syncTimer();
}
