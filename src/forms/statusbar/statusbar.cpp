/*
 * Builds the parts of the bar once and then swaps the message label and the progress box in one
 * place. Both text methods go through showText() and startMessagePeriod(); the timer of the period
 * clears the label and calls clearStylesheet(), which also stops the blinking begun by
 * displayError(). The progress methods hide the label but leave the period running, so a text can
 * end unseen behind the box. m_clearTimer doubles as the sign that a period runs.
 */
#include "forms/statusbar/statusbar.h"

#include "core/log/functiontrace.h"
#include "forms/statusbar/dotwavewidget.h"
#include "widgets/dialog/messagetext.h"
#include "appearance/theme/colorroles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {

constexpr const char *traceClass = "StatusBar";
constexpr int textStretch = 10;
constexpr int progressSpacing = 8;
constexpr int progressBarWidth = 200;
constexpr int progressBarHeight = 16;
constexpr int percentMaximum = 100;

void trace(const char *method, const QString &arguments)
{
    NYX::traceFunction(QString::fromLatin1(traceClass), QString::fromLatin1(method), arguments);
}

QPalette textPalette(const QPalette &base)
{
    QPalette palette = base;
    palette.setColor(QPalette::All, QPalette::WindowText, textColor());
    return palette;
}

} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    trace("StatusBar", QStringLiteral("QWidget *parent"));
    setObjectName(QStringLiteral("StatusBar"));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setAutoFillBackground(true);
    QPalette barPalette = palette();
    barPalette.setColor(QPalette::All, QPalette::Window, windowBackgroundColor());
    barPalette.setColor(QPalette::All, QPalette::WindowText, textColor());
    setPalette(barPalette);

    m_messageLabel = new QLabel(this);
    m_messageLabel->setPalette(textPalette(m_messageLabel->palette()));

    m_overwriteIndicator = new QLabel(QStringLiteral("OVR"), this);
    m_overwriteIndicator->setPalette(m_messageLabel->palette());
    m_overwriteIndicator->setVisible(m_overwriteMode);

    m_blinkTimer = new QTimer(this);
    connect(m_blinkTimer, &QTimer::timeout, this, &StatusBar::changeBackground);

    addWidget(m_messageLabel, textStretch);

    m_progressBox = new QWidget(this);
    auto *progressLayout = new QHBoxLayout(m_progressBox);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(progressSpacing);
    m_progressLabel = new QLabel(m_progressBox);
    m_progressLabel->setPalette(m_messageLabel->palette());
    progressLayout->addWidget(m_progressLabel, 1);
    m_progressBar = new QProgressBar(m_progressBox);
    m_progressBar->setFixedSize(progressBarWidth, progressBarHeight);
    m_progressBar->setTextVisible(false);
    m_progressBar->setStyleSheet(
        QStringLiteral(
            "QProgressBar { border: 1px solid %1; border-radius: 3px; text-align: center; background: %2; } "
            "QProgressBar::chunk { background: %3; border-radius: 2px; }")
            .arg(progressBorderColor().name(), windowBackgroundColor().name(), progressColor().name()));
    progressLayout->addWidget(m_progressBar);
    m_busyDots = new DotWaveWidget(m_progressBox);
    // Hidden by an explicit call, so that showing the box later does not bring up the dots with
    // it.
    m_busyDots->hide();
    progressLayout->addWidget(m_busyDots);
    // Hidden, the box takes no room; with the same stretch as the label it fills the label's place
    // when the two are swapped.
    m_progressBox->hide();
    addWidget(m_progressBox, textStretch);

    addPermanentWidget(m_overwriteIndicator);
}

StatusBar::~StatusBar() = default;

QString StatusBar::preparedText(const QString &text)
{
    return messageTextToHtml(text);
}

// Sets text and colours but does not show the label: during a progress display the text waits in
// the hidden label and appears on hideProgress() if its period has not ended by then.
void StatusBar::showText(const QString &html, const QColor &background, const QColor &foreground)
{
    QPalette palette = m_messageLabel->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(m_messageLabel->foregroundRole(), foreground);
    // A label does not fill its background by default, so the Window colour would stay unseen
    // without this.
    m_messageLabel->setAutoFillBackground(true);
    m_messageLabel->setPalette(palette);
    m_messageLabel->setText(html);
}

void StatusBar::startMessagePeriod()
{
    // A period that runs already keeps its end: a later text goes with the first one's timeout.
    if (m_clearTimer)
        return;
    m_clearTimer = new QTimer(this);
    m_clearTimer->setSingleShot(true);
    connect(m_clearTimer, &QTimer::timeout, m_messageLabel, &QLabel::clear);
    connect(m_clearTimer, &QTimer::timeout, this, &StatusBar::clearStylesheet);
    m_clearTimer->start(m_clearIntervalMs);
}

void StatusBar::displayError(const QString &text)
{
    trace("displayError", QStringLiteral("QString text"));
    // The tags are added after preparedText(), which would otherwise escape them and show them as
    // text.
    showText(QLatin1String("<strong> ") + preparedText(text) + QLatin1String("</strong>"),
             errorHighlightColor(), errorTextColor());
    // A restart would push the next blink step back: with an error at 0 ms and another at 600 ms
    // the step still comes at 1000 ms, not at 1600.
    if (!m_blinkTimer->isActive())
        m_blinkTimer->start(blinkIntervalMs);
    startMessagePeriod();
}

void StatusBar::displayMessage(const QString &text)
{
    trace("displayMessage", QStringLiteral("QString text"));
    showText(QLatin1String(" ") + preparedText(text), windowBackgroundColor(), textColor());
    startMessagePeriod();
}

// m_blinkPhase tells which colour comes next: true for the highlight, false for the window
// background. On a new bar the first error begins highlighted, loses the highlight after 1000 ms
// and has it again at 2000 ms.
void StatusBar::changeBackground()
{
    QPalette palette = m_messageLabel->palette();
    if (m_blinkPhase) {
        palette.setColor(QPalette::Window, errorHighlightColor());
        m_blinkPhase = false;
    } else {
        palette.setColor(QPalette::Window, windowBackgroundColor());
        m_blinkPhase = true;
    }
    palette.setColor(m_messageLabel->foregroundRole(), errorTextColor());
    m_messageLabel->setAutoFillBackground(true);
    m_messageLabel->setPalette(palette);
}

// Runs through the timer at the end of a period, but can also be called directly. It then leaves
// the text in the label, since QLabel::clear hangs on the timer's signal.
void StatusBar::clearStylesheet()
{
    m_messageLabel->setAutoFillBackground(false);
    if (m_clearTimer) {
        // This may run inside the timer's timeout signal, where a direct delete would destroy the
        // sender during its emission. The null pointer lets the next text create a new timer at
        // once.
        m_clearTimer->deleteLater();
        m_clearTimer = nullptr;
    }
    if (m_blinkTimer->isActive())
        m_blinkTimer->stop();
}

bool StatusBar::isBlinking() const
{
    return m_blinkTimer->isActive();
}

void StatusBar::showProgress(const QString &text)
{
    trace("showProgress", text);
    m_messageLabel->hide();
    m_progressLabel->setText(text);
    m_progressBar->hide();
    // While the box is still hidden, the timer of the dots waits for their show event.
    m_busyDots->start();
    m_progressBox->show();
}

void StatusBar::updateProgress(int percent, const QString &text)
{
    trace("updateProgress", QStringLiteral("%1%, %2").arg(percent).arg(text));
    // An empty text keeps the label's earlier one, so a caller can send percentages alone.
    if (!text.isEmpty())
        m_progressLabel->setText(text);
    if (percent < 0) {
        m_progressBar->hide();
        m_busyDots->start();
    } else {
        m_busyDots->stop();
        m_progressBar->show();
        m_progressBar->setRange(0, percentMaximum);
        // QProgressBar ignores a value outside its range: after 40, a call with 120 leaves the bar
        // at 40.
        m_progressBar->setValue(percent);
    }
    if (!m_progressBox->isVisible()) {
        m_messageLabel->hide();
        m_progressBox->show();
    }
}

void StatusBar::hideProgress()
{
    trace("hideProgress", QString());
    m_busyDots->stop();
    m_progressBox->hide();
    m_progressLabel->clear();
    // Rewinds the bar so that the old percentage does not stay in it.
    m_progressBar->reset();
    m_messageLabel->show();
}

bool StatusBar::isProgressVisible() const
{
    // False as well while the bar itself or its window is hidden, even after showProgress().
    return m_progressBox->isVisible();
}

void StatusBar::toggleOverwriteMode()
{
    trace("toggleOverwriteMode", QString());
    m_overwriteMode = !m_overwriteMode;
    m_overwriteIndicator->setVisible(m_overwriteMode);
}
