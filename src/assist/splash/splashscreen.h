#pragma once

#include <QPointer>
#include <QWidget>

class QScreen;
class QSvgRenderer;
class QTimer;

// The 600 x 400 window between a successful connection and the program's first window: the maker's
// logo beside the splash picture inside gold corner brackets, a bar that sweeps along its track, and one
// line of progress text. Fades in and out by the window opacity. The newest splash is the current one
// (instance). It also ends on a click and when nothing started it or set a message for a minute, so a
// program that stops without opening a window cannot leave it over the screen. Closing deletes it. GUI
// thread.
class SplashScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int splashWidth = 600;
    static constexpr int splashHeight = 400;
    static constexpr int fadeStepMs = 20;
    static constexpr int animationStepMs = 30;
    static constexpr double opacityStep = 0.06;
    static constexpr int defaultStuckLimitMs = 60000;

    explicit SplashScreen(QWidget *parent = nullptr);
    ~SplashScreen() override;

    // The current splash, or null.
    static SplashScreen *instance();

    // Places the splash on the active screen, shows it, fades it in and starts the bar.
    void start();
    // The progress text, painted at once.
    void showMessage(const QString &text);
    // Stops the fade-in and fades the splash out; it closes at opacity 0.
    void finish();

    QString message() const { return m_message; }
    int phase() const { return m_phase; }
    double opacity() const { return m_opacity; }
    bool isFadingOut() const;

    // How long the splash waits for a finish after the last start or message (tests shorten it).
    void setStuckLimitMs(int ms);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void fadeInStep();
    void fadeOutStep();
    void animationStep();
    void centreOn(const QScreen *screen);

    QSvgRenderer *m_logoRenderer = nullptr;
    QSvgRenderer *m_pictureRenderer = nullptr;
    int m_phase = 0;
    QTimer *m_fadeInTimer = nullptr;
    QTimer *m_fadeOutTimer = nullptr;
    QTimer *m_animationTimer = nullptr;
    QTimer *m_stuckTimer = nullptr;
    double m_opacity = 0.0;
    QString m_message;

    static QPointer<SplashScreen> s_current;
};

// The screen of the application's active window; else the screen under the mouse; else the primary one.
QScreen *activeScreen();
