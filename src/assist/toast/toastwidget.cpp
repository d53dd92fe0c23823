/*
 * Builds one toast and takes it through its life. The constructor leaves it complete but at
 * opacity 0; fadeIn() makes it visible, the end of that fade starts the dismiss timer, the timer
 * starts the fade-out, and the end of that emits dismissed() and closes the widget. A left click
 * and the close button cut this short through dismiss(). Both fades drive the same opacity effect,
 * so only one may run at a time.
 */
#include "assist/toast/toastwidget.h"

#include "assist/overlay/opacityfade.h"
#include "appearance/theme/themeflag.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Percentages for QColor: 120 divides the brightness by 1.2 for the border, 150 multiplies it by
// 1.5 for the close button under the mouse.
constexpr int kBorderDarker = 120;
constexpr int kHoverLighter = 150;
constexpr int kSymbolSize = 20;
constexpr int kMessageMinWidth = 200;
constexpr int kMessageMaxWidth = 350;

// One row per type, with the type as the index, so the order of the rows matters. The colours are
// plain ASCII; the symbol is decoded as UTF-8.
struct ToastLook
{
    const char *darkBackground;
    const char *lightBackground;
    const char *darkText;
    const char *lightText;
    const char *symbol;
};

// Success, error, warning, info.
constexpr ToastLook kLooks[] = {
    {"#2d5a3d", "#d4edda", "#a3d9a5", "#155724", "\u2713"},
    {"#5a2d2d", "#f8d7da", "#f5c6cb", "#721c24", "\u2717"},
    {"#5a4a2d", "#fff3cd", "#ffe69c", "#856404", "\u26a0"},
    {"#2d4a5a", "#cce5ff", "#b8daff", "#004085", "\u2139"},
};
constexpr int kInfoType = 3;

const ToastLook &lookOf(int type)
{
    // A type outside 0 to 3, such as -1 or 7, gets the info look instead of reading past the
    // table.
    return kLooks[(type >= 0 && type <= kInfoType) ? type : kInfoType];
}

} // namespace

QColor ToastWidget::backgroundColor(int type)
{
    const ToastLook &look = lookOf(type);
    return QColor(QLatin1String(themeIsDark() ? look.darkBackground : look.lightBackground));
}

QColor ToastWidget::foregroundColor(int type)
{
    const ToastLook &look = lookOf(type);
    return QColor(QLatin1String(themeIsDark() ? look.darkText : look.lightText));
}

// Has no parent, so it is a window of its own that lives until close() deletes it.
ToastWidget::ToastWidget(const QString &text, int type, int durationMs)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_durationMs(durationMs)
{
    // The window itself paints no background, so the area outside the container's rounded corners
    // stays clear.
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing a toast must not activate it, or typing in the current window would be interrupted.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);

    // Colours are taken once here, so a later theme change does not recolour an open toast.
    const QColor background = backgroundColor(type);
    const QColor foreground = foregroundColor(type);

    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("toastContainer"));
    // The selector by object name keeps the background and border off the labels and the button
    // inside.
    container->setStyleSheet(
        QStringLiteral(
            "#toastContainer {   background-color: %1;   border-radius: 8px;   border: 1px solid %2;}")
            .arg(background.name(), background.darker(kBorderDarker).name()));

    auto *row = new QHBoxLayout(container);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);

    m_iconLabel = new QLabel(QString::fromUtf8(lookOf(type).symbol), container);
    m_iconLabel->setFixedSize(kSymbolSize, kSymbolSize);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_iconLabel->setStyleSheet(
        QStringLiteral("font-size: 16px; font-weight: bold; color: %1;").arg(foreground.name()));
    row->addWidget(m_iconLabel);

    m_messageLabel = new QLabel(text, container);
    // The server's text is shown as it stands, never as markup.
    m_messageLabel->setTextFormat(Qt::PlainText);
    // Text wider than 350 pixels wraps, so a long message makes the toast taller rather than
    // wider.
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setMinimumWidth(kMessageMinWidth);
    m_messageLabel->setMaximumWidth(kMessageMaxWidth);
    m_messageLabel->setStyleSheet(QStringLiteral("color: %1;font-size: 13px;").arg(foreground.name()));
    row->addWidget(m_messageLabel, 1);

    m_closeButton = new QPushButton(QStringLiteral("\u00d7"), container);
    m_closeButton->setFixedSize(kSymbolSize, kSymbolSize);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setStyleSheet(
        QStringLiteral("QPushButton {   background: transparent;   border: none;   color: "
                       "%1;   font-size: 16px;   font-weight: bold;}QPushButton:hover "
                       "{   color: %2;}")
            .arg(foreground.name(), foreground.lighter(kHoverLighter).name()));
    connect(m_closeButton, &QPushButton::clicked, this, &ToastWidget::dismiss);
    row->addWidget(m_closeButton);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(container);
    // Settles the size now, because the manager reads width and height to place the toast before
    // showing it.
    adjustSize();

    m_opacityEffect = new QGraphicsOpacityEffect(this);
    // Starts invisible, so nothing flashes between show() and fadeIn().
    m_opacityEffect->setOpacity(0.0);
    setGraphicsEffect(m_opacityEffect);

    m_fadeIn = OpacityFade::create(m_opacityEffect, 0.0, 1.0, fadeInMs, QEasingCurve::OutCubic, this);
    connect(m_fadeIn, &QPropertyAnimation::finished, this, &ToastWidget::onFadeInFinished);
    m_fadeOut = OpacityFade::create(m_opacityEffect, 1.0, 0.0, fadeOutMs, QEasingCurve::InCubic, this);
    connect(m_fadeOut, &QPropertyAnimation::finished, this, &ToastWidget::onFadeOutFinished);

    m_dismissTimer = new QTimer(this);
    m_dismissTimer->setSingleShot(true);
    connect(m_dismissTimer, &QTimer::timeout, this, &ToastWidget::startFadeOut);
}

double ToastWidget::opacity() const
{
    return m_opacityEffect->opacity();
}

void ToastWidget::setOpacity(double opacity)
{
    m_opacityEffect->setOpacity(opacity);
}

void ToastWidget::fadeIn()
{
    m_fadeIn->start();
}

void ToastWidget::dismiss()
{
    // A request during the fade-out is ignored, so a second click does not disturb it.
    if (m_fadeOut->state() == QAbstractAnimation::Running)
        return;
    m_dismissTimer->stop();
    // Stopping the fade-in midway emits no finished(), so onFadeInFinished() cannot start the
    // dismiss timer during the fade-out.
    m_fadeIn->stop();
    m_fadeOut->start();
}

bool ToastWidget::isFadingOut() const
{
    return m_fadeOut->state() == QAbstractAnimation::Running;
}

bool ToastWidget::timerRunning() const
{
    return m_dismissTimer->isActive();
}

int ToastWidget::dismissRemainingMs() const
{
    return m_dismissTimer->remainingTime();
}

void ToastWidget::onFadeInFinished()
{
    // The duration counts from the end of the fade-in: with 3000 ms the fade-out starts about 3200
    // ms after fadeIn() and the toast is gone at about 3500.
    if (m_durationMs > 0)
        m_dismissTimer->start(m_durationMs);
}

void ToastWidget::onFadeOutFinished()
{
    // Emitted before close(), while the toast still exists: the manager finds it through sender()
    // and drops its pointer before the widget is deleted.
    Q_EMIT dismissed();
    close();
}

void ToastWidget::startFadeOut()
{
    // Reached from the timer, which runs only once the fade-in has ended, so unlike dismiss() it
    // has nothing to stop.
    m_fadeOut->start();
}

void ToastWidget::mousePressEvent(QMouseEvent *event)
{
    // Only the left button dismisses; clicked() goes out first, before the fade begins.
    if (event->button() == Qt::LeftButton) {
        Q_EMIT clicked();
        dismiss();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ToastWidget::enterEvent(QEnterEvent *event)
{
    // The flag is set only if a timer was really stopped. Otherwise leaving would give a timer to
    // a toast that is meant to stay until closed.
    if (m_dismissTimer->isActive()) {
        m_dismissTimer->stop();
        m_hoverPaused = true;
    }
    QWidget::enterEvent(event);
}

void ToastWidget::leaveEvent(QEvent *event)
{
    if (m_hoverPaused) {
        // The rest of the duration is not kept: a toast paused with 4200 ms left still goes 1000
        // ms after the mouse leaves.
        m_dismissTimer->start(resumeAfterHoverMs);
        m_hoverPaused = false;
    }
    QWidget::leaveEvent(event);
}
