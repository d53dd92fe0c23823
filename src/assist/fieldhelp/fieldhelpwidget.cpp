/*
 * Builds a help bubble once, fades it in, and lets it remove itself after fading out. setHelp has
 * to run first, because it creates the labels, the opacity effect and the two animations that the
 * other methods use; until then fadeIn and fadeOut do nothing. The closing keys and the close
 * button lead to fadeOut, whose end calls close, and WA_DeleteOnClose then frees the object. A
 * press outside goes through the base class and skips the fade. The shadow is painted by hand in
 * the margin the layout leaves around the container.
 */
#include "assist/fieldhelp/fieldhelpwidget.h"

#include "assist/overlay/opacityfade.h"
#include "appearance/theme/themeflag.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QVBoxLayout>

namespace {

constexpr int kMinimumWidth = 300;
constexpr int kMinimumHeight = 150;
constexpr int kMaximumWidth = 500;
constexpr int kMaximumHeight = 400;
constexpr int kCloseButtonSize = 24;
constexpr int kFooterLighter = 150;
constexpr int kFooterDarker = 105;
// Ten layers, each one pixel further in, fill the ten pixels of shadowMargin, so the two values
// belong together. The last layer has alpha 50 - 5 * 9 = 5; a twelfth would get a negative alpha.
constexpr int kShadowLayers = 10;
constexpr int kShadowRadius = 16;
constexpr int kShadowAlpha = 50;
constexpr int kShadowAlphaStep = 5;

// Filled by position in coloursOfTheTheme, so the order of the fields is part of the contract.
struct HelpColours
{
    QColor background;
    QColor border;
    QColor titleBar;
    QColor titleText;
    QColor bodyText;
};

// Asked once per bubble, in setHelp; the colours are then fixed in the style sheets, so a bubble
// already open keeps the theme it was built with.
HelpColours coloursOfTheTheme()
{
    if (themeIsDark())
        return {QColor(0x2d, 0x2d, 0x30), QColor(0x3e, 0x3e, 0x42), QColor(0x00, 0x7a, 0xcc), Qt::white,
                QColor(0xcc, 0xcc, 0xcc)};
    return {Qt::white, QColor(0xcc, 0xcc, 0xcc), QColor(0x00, 0x78, 0xd4), Qt::white,
            QColor(0x1e, 0x1e, 0x1e)};
}

bool closesTheBubble(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

FieldHelpWidget::FieldHelpWidget()
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Keeps the margin around the container see-through, so that the shadow blends with whatever
    // lies below the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // The bubble itself takes the keyboard focus, which is how the closing keys reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

// Call it once per object and before the bubble is positioned: it installs the widget's only
// layout, and its final size is what the caller centres by.
void FieldHelpWidget::setHelp(const QString &title, const QString &text)
{
    const HelpColours colours = coloursOfTheTheme();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin);
    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("helpContainer"));
    // The id selector limits border and background to the container; a sheet without a selector
    // would pass them on to the child widgets too.
    container->setStyleSheet(
        QStringLiteral(
            "#helpContainer {   background-color: %1;   border: 1px solid %2;   border-radius: 6px;}")
            .arg(colours.background.name(), colours.border.name()));
    outer->addWidget(container);

    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleBar = new QWidget(container);
    titleBar->setObjectName(QStringLiteral("helpTitleBar"));
    titleBar->setAttribute(Qt::WA_StyledBackground);
    // The corner radius is 5 because the bar lies inside the container's 1 px border with radius
    // 6. The same holds for the footer's lower corners.
    titleBar->setStyleSheet(
        QStringLiteral("background-color: %1;border-top-left-radius: 5px;border-top-right-radius: 5px;")
            .arg(colours.titleBar.name()));
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(12, 8, 8, 8);
    m_titleLabel = new QLabel(title, titleBar);
    m_titleLabel->setTextFormat(Qt::PlainText); // "Preis <netto>" is a title, not markup
    m_titleLabel->setStyleSheet(
        QStringLiteral("color: %1;font-size: 13px;font-weight: bold;background: transparent;")
            .arg(colours.titleText.name()));
    titleRow->addWidget(m_titleLabel, 1);
    m_closeButton = new QPushButton(QStringLiteral("\u00d7"), titleBar);
    m_closeButton->setFixedSize(kCloseButtonSize, kCloseButtonSize);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    // A click on the button must not take the focus from the bubble, or the closing keys would go
    // to the button first.
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setStyleSheet(
        QStringLiteral("QPushButton {   background: transparent;   border: none;   color: "
                       "%1;   font-size: 18px;   font-weight: bold;}QPushButton:hover "
                       "{   background-color: rgba(255, 255, 255, 0.2);   "
                       "border-radius: 4px;}")
            .arg(colours.titleText.name()));
    connect(m_closeButton, &QPushButton::clicked, this, &FieldHelpWidget::fadeOut);
    titleRow->addWidget(m_closeButton);
    column->addWidget(titleBar);

    auto *scroll = new QScrollArea(container);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; border: none; }QScrollBar:vertical "
                       "{   background: %1;   width: 8px;   border-radius: 4px;}QScrollBar::handle:"
                       "vertical {   background: %2;   border-radius: 4px;   min-height: "
                       "20px;}QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {   "
                       "height: 0px;}")
            .arg(colours.background.name(), colours.border.name()));
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    auto *content = new QWidget(scroll);
    content->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(12, 12, 12, 12);
    m_textLabel = new QLabel(content);
    // Set explicitly so that QLabel does not guess the format from the text.
    m_textLabel->setTextFormat(Qt::RichText);
    m_textLabel->setText(text);
    m_textLabel->setWordWrap(true);
    m_textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_textLabel->setStyleSheet(
        QStringLiteral("color: %1;font-size: 12px;line-height: 1.5;background: transparent;")
            .arg(colours.bodyText.name()));
    contentLayout->addWidget(m_textLabel);
    // Keeps a short text at the top instead of centring it in the body.
    contentLayout->addStretch();
    scroll->setWidget(content);
    // The body alone has a stretch factor, so it takes the spare height while title bar and footer
    // keep theirs.
    column->addWidget(scroll, 1);

    auto *footer = new QLabel(tr("Press Escape or click to close"), container);
    footer->setAlignment(Qt::AlignCenter);
    // The shades are derived from the theme: lighter(150) turns the light theme's #1e1e1e into
    // #2d2d2d, while the dark theme's #cccccc passes the maximum brightness and ends as white.
    footer->setStyleSheet(QStringLiteral("color: %1;font-size: 10px;padding: 6px;background-color: "
                                         "%2;border-bottom-left-radius: 5px;border-bottom-right-radius: 5px;")
                              .arg(colours.bodyText.lighter(kFooterLighter).name(),
                                   colours.background.darker(kFooterDarker).name()));
    column->addWidget(footer);

    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setMaximumSize(kMaximumWidth, kMaximumHeight);
    // Comes after the limits, so the size settles between 300 x 150 and 500 x 400, shadow margin
    // included.
    adjustSize();

    m_opacityEffect = new QGraphicsOpacityEffect(this);
    // The bubble starts fully transparent; shown without fadeIn it would stay invisible.
    m_opacityEffect->setOpacity(0.0);
    setGraphicsEffect(m_opacityEffect);
    m_fadeIn = OpacityFade::create(m_opacityEffect, 0.0, 1.0, fadeInMs, QEasingCurve::OutCubic, this);
    m_fadeOut = OpacityFade::create(m_opacityEffect, 1.0, 0.0, fadeOutMs, QEasingCurve::InCubic, this);
    connect(m_fadeOut, &QPropertyAnimation::finished, this, &FieldHelpWidget::onFadeOutFinished);
}

void FieldHelpWidget::fadeIn()
{
    if (m_fadeIn)
        m_fadeIn->start();
}

void FieldHelpWidget::fadeOut()
{
    // A second Escape or click during the fade leaves the running one alone.
    if (!m_fadeOut || m_fadeOut->state() == QAbstractAnimation::Running)
        return;
    // Both animations drive the same opacity, so the fade-in has to stop first. It needs no null
    // check, as setHelp creates the two together.
    m_fadeIn->stop();
    m_fadeOut->start();
}

bool FieldHelpWidget::isFadingOut() const
{
    return m_fadeOut && m_fadeOut->state() == QAbstractAnimation::Running;
}

double FieldHelpWidget::opacity() const
{
    // Without an effect, before setHelp, the widget counts as opaque.
    return m_opacityEffect ? m_opacityEffect->opacity() : 1.0;
}

void FieldHelpWidget::onFadeOutFinished()
{
    close();
}

void FieldHelpWidget::keyPressEvent(QKeyEvent *event)
{
    // Handled before the base class, which would close a pop-up on Escape at once, without the
    // fade.
    if (closesTheBubble(event->key())) {
        fadeOut();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Presses of other buttons are not passed on, so the base class's closing does not run for them.
void FieldHelpWidget::mousePressEvent(QMouseEvent *event)
{
    // The pop-up's own handling: a press outside closes it at once, one inside leaves it open.
    if (event->button() == Qt::LeftButton)
        QWidget::mousePressEvent(event);
}

void FieldHelpWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The layers overlap, so the darkness adds up from the edge inwards. The radius shrinks with
    // the inset, from 16 to 7 on the last layer, one pixel outside the container with its radius
    // of 6.
    for (int i = 0; i < kShadowLayers; ++i) {
        QColor shadow(Qt::black);
        shadow.setAlpha(kShadowAlpha - kShadowAlphaStep * i);
        painter.setBrush(shadow);
        painter.drawRoundedRect(rect().adjusted(i, i, -i, -i), kShadowRadius - i, kShadowRadius - i);
    }
}
