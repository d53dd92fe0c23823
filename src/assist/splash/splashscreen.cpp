/*
 * Runs a hand-painted start-up window from four timers that share one opacity value and one phase
 * counter. The constructor only prepares it and makes it current; start() shows it fully
 * transparent and starts the fade-in, the bar and the stuck timer. A click, the stuck timer, a
 * newer splash and the program's first window all end it through finish(), after which
 * fadeOutStep() lowers the opacity and closes the window. The fades and the bar need a running
 * event loop, whereas start() and showMessage() paint synchronously, so the text appears even when
 * the caller then blocks.
 */
#include "assist/splash/splashscreen.h"

#include "forms/formapplication.h"
#include "appearance/theme/themeflag.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

namespace {

const QColor kGold(QStringLiteral("#D4AF37"));
constexpr int kPictureHeight = 200;
constexpr int kMissingPictureWidth = 200;
constexpr int kLogoHeight = 50;
constexpr int kMissingLogoWidth = 100;
constexpr int kLogoGap = 15;
// The window width less the gap: 600 - 15 = 585. Halving what the two pictures leave of it centres
// logo, gap and picture as one block.
constexpr int kLayoutWidth = 585;
constexpr int kLogoTop = 230;
// Picture and logo share a bottom edge: 80 + 200 = 230 + 50 = 280.
constexpr int kPictureTop = 80;
constexpr int kBracket = 30;
constexpr int kBracketInset = 20;
// The phase takes the even values 0 to 98, so one sweep is 50 steps of 30 ms, 1.5 seconds.
constexpr int kPhaseWrap = 100;
constexpr int kPhaseStep = 2;
const QRect kTrack(200, 340, 200, 4);
constexpr int kBarWidth = 60;
constexpr int kBarTravel = 260;
// The track's left edge less the bar's width (200 - 60), so at phase 0 the bar lies just outside
// the track and slides in.
constexpr int kBarStart = 140;
constexpr int kTrackRadius = 2;
const QRect kMessageRect(50, 352, 500, 30);
constexpr int kMessagePointSize = 9;

// Width that keeps the drawing's proportions at the given height: a 300 x 100 drawing at height 50
// becomes 150 wide. An invalid drawing, or one without a height to divide by, gets the stand-by
// width, so the layout still works.
int scaledWidth(const QSvgRenderer *renderer, int height, int missingWidth)
{
    if (!renderer->isValid())
        return missingWidth;
    const QSize size = renderer->defaultSize();
    if (size.height() <= 0)
        return missingWidth;
    return qRound(double(height) * size.width() / size.height());
}

} // namespace

QPointer<SplashScreen> SplashScreen::s_current;

QScreen *activeScreen()
{
    if (QWidget *active = QApplication::activeWindow()) {
        if (QScreen *screen = active->screen())
            return screen;
    }
    // screenAt() gives null when the pointer lies on no screen. The primary screen can be null as
    // well, which centreOn() accepts.
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint |
                          Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("NYX5 Splash"));
    setFixedSize(splashWidth, splashHeight);

    m_logoRenderer = new QSvgRenderer(themeIsDark() ? QStringLiteral(":/pics/svg/korvel_logo_dark.svg")
                                                    : QStringLiteral(":/pics/svg/korvel_logo_light.svg"),
                                      this);
    m_pictureRenderer = new QSvgRenderer(QStringLiteral(":/pics/svg/splash_12.svg"), this);

    m_fadeInTimer = new QTimer(this);
    m_fadeInTimer->setInterval(fadeStepMs);
    connect(m_fadeInTimer, &QTimer::timeout, this, &SplashScreen::fadeInStep);
    m_fadeOutTimer = new QTimer(this);
    m_fadeOutTimer->setInterval(fadeStepMs);
    connect(m_fadeOutTimer, &QTimer::timeout, this, &SplashScreen::fadeOutStep);
    m_animationTimer = new QTimer(this);
    m_animationTimer->setInterval(animationStepMs);
    connect(m_animationTimer, &QTimer::timeout, this, &SplashScreen::animationStep);
    m_stuckTimer = new QTimer(this);
    m_stuckTimer->setSingleShot(true);
    m_stuckTimer->setInterval(defaultStuckLimitMs);
    connect(m_stuckTimer, &QTimer::timeout, this, &SplashScreen::finish);

    // A new connection's splash replaces the one before; that one goes.
    if (s_current)
        s_current->finish();
    s_current = this;
    // The program's first window ends the current splash.
    NYX::FormApplication::setProgramWindowShownHandler([] {
        if (SplashScreen *splash = SplashScreen::instance())
            splash->finish();
    });
}

SplashScreen::~SplashScreen()
{
    // A replaced splash is destroyed after its fade-out, when a newer one is already current; that
    // pointer must stay.
    if (s_current == this)
        s_current = nullptr;
}

SplashScreen *SplashScreen::instance()
{
    return s_current.data();
}

void SplashScreen::setStuckLimitMs(int ms)
{
    // On a running timer this starts the wait again with the new length.
    m_stuckTimer->setInterval(ms);
}

void SplashScreen::centreOn(const QScreen *screen)
{
    if (!screen)
        return;
    // The available area can start away from 0: on one of 1920 x 1040 at left 1920, top 0, the
    // splash goes to x = 1920 + 660 = 2580, y = 320.
    const QRect area = screen->availableGeometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void SplashScreen::start()
{
    const QScreen *screen = activeScreen();
    centreOn(screen);
    m_opacity = 0.0;
    m_phase = 0;
    // Set before show(), so the window never flashes up at full opacity.
    setWindowOpacity(0.0);
    show();
    raise();
    // Placed again after show(), which overrides any position the window was given while being
    // shown.
    centreOn(screen);
    m_animationTimer->start();
    m_fadeInTimer->start();
    m_stuckTimer->start();
    // Painted now, without running the event loop: queued login signals and typed keys wait their turn.
    repaint();
}

void SplashScreen::showMessage(const QString &text)
{
    m_message = text;
    // A message restarts the minute only while the splash is visible and not ending; finish() has
    // stopped this timer for good reason, and before start() there is nothing to time out.
    if (!m_fadeOutTimer->isActive() && isVisible())
        m_stuckTimer->start();
    repaint();
}

void SplashScreen::finish()
{
    // Both fades change m_opacity, so the fade-in must stop first. The fade-out goes on from the
    // opacity reached, so a half-visible splash leaves in about half the time, and a repeated call
    // does not jump back.
    m_stuckTimer->stop();
    m_fadeInTimer->stop();
    m_fadeOutTimer->start();
}

bool SplashScreen::isFadingOut() const
{
    return m_fadeOutTimer->isActive();
}

void SplashScreen::fadeInStep()
{
    m_opacity += opacityStep;
    // Sixteen steps give 0.96 and the seventeenth 1.02, which is cut to 1.0; a full fade takes
    // about 340 ms.
    if (m_opacity >= 1.0) {
        m_opacity = 1.0;
        m_fadeInTimer->stop();
    }
    setWindowOpacity(m_opacity);
}

void SplashScreen::fadeOutStep()
{
    m_opacity -= opacityStep;
    if (m_opacity > 0.0) {
        setWindowOpacity(m_opacity);
        return;
    }
    m_opacity = 0.0;
    // The timers stop before close(), so no further step runs on a window that is about to be
    // deleted.
    m_fadeOutTimer->stop();
    m_animationTimer->stop();
    close();
}

void SplashScreen::animationStep()
{
    m_phase = (m_phase + kPhaseStep) % kPhaseWrap;
    update();
}

void SplashScreen::mousePressEvent(QMouseEvent *event)
{
    finish();
    event->accept();
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    const bool dark = themeIsDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor(dark ? 50 : 245, dark ? 50 : 245, dark ? 50 : 245));

    const int pictureWidth = scaledWidth(m_pictureRenderer, kPictureHeight, kMissingPictureWidth);
    const int logoWidth = scaledWidth(m_logoRenderer, kLogoHeight, kMissingLogoWidth);
    // With both drawings missing this is (585 - 100 - 200) / 2 = 142: the logo's place starts at
    // 142 and the picture's at 257.
    const int left = (kLayoutWidth - logoWidth - pictureWidth) / 2;
    if (m_logoRenderer->isValid())
        m_logoRenderer->render(&painter, QRectF(left, kLogoTop, logoWidth, kLogoHeight));
    if (m_pictureRenderer->isValid())
        m_pictureRenderer->render(
            &painter, QRectF(left + logoWidth + kLogoGap, kPictureTop, pictureWidth, kPictureHeight));

    painter.setPen(QPen(kGold, 2));
    painter.setBrush(Qt::NoBrush);
    const int right = splashWidth - kBracketInset;
    const int bottom = splashHeight - kBracketInset;
    const int l = kBracketInset;
    const int t = kBracketInset;
    painter.drawLine(l, t, l, t + kBracket);
    painter.drawLine(l, t, l + kBracket, t);
    painter.drawLine(right, t, right, t + kBracket);
    painter.drawLine(right, t, right - kBracket, t);
    painter.drawLine(l, bottom, l, bottom - kBracket);
    painter.drawLine(l, bottom, l + kBracket, bottom);
    painter.drawLine(right, bottom, right, bottom - kBracket);
    painter.drawLine(right, bottom, right - kBracket, bottom);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(dark ? QStringLiteral("#333333") : QStringLiteral("#d0d0d0")));
    painter.drawRoundedRect(kTrack, kTrackRadius, kTrackRadius);
    // The clip hides the parts of the bar beyond the track while it enters and leaves. At phase 50
    // the bar starts at 270, in the middle; at 98 it starts at 394, leaving 6 pixels visible.
    painter.setClipRect(kTrack);
    painter.setBrush(kGold);
    painter.drawRoundedRect(
        QRect(m_phase * kBarTravel / kPhaseWrap + kBarStart, kTrack.top(), kBarWidth, kTrack.height()),
        kTrackRadius, kTrackRadius);
    // The message lies below the track and would be cut away if the clip stayed on.
    painter.setClipping(false);

    if (!m_message.isEmpty()) {
        const int grey = dark ? 200 : 100;
        painter.setPen(QColor(grey, grey, grey));
        QFont font = painter.font();
        font.setPointSize(kMessagePointSize);
        painter.setFont(font);
        painter.drawText(kMessageRect, Qt::AlignHCenter | Qt::AlignTop, m_message);
    }
}
