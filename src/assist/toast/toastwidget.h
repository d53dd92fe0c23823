#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTimer;

// One toast: a frameless bubble that stays on top, shows one short message with the symbol of its type
// (0 success, 1 error, 2 warning, 3 info), fades in, stays for its duration and fades out again. It never
// takes the keyboard focus and deletes itself when it has faded out. Hovering pauses its timer; leaving
// gives it another second. A duration of 0 or less keeps it until it is clicked or closed. GUI thread.
class ToastWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)

public:
    static constexpr int fadeInMs = 200;
    static constexpr int fadeOutMs = 300;
    static constexpr int resumeAfterHoverMs = 1000;

    ToastWidget(const QString &text, int type, int durationMs);

    double opacity() const;
    void setOpacity(double opacity);

    // Starts the fade-in (the manager calls it after showing the toast).
    void fadeIn();
    // Starts the fade-out unless it already runs (close button, click, the manager's limit).
    void dismiss();
    bool isFadingOut() const;
    // The dismiss timer runs, and the milliseconds it has left (-1 when it does not run) (tests).
    bool timerRunning() const;
    int dismissRemainingMs() const;

    // The colours of a type in the theme in force: background and text (symbol) colour.
    static QColor backgroundColor(int type);
    static QColor foregroundColor(int type);

Q_SIGNALS:
    void dismissed();
    void clicked();

public Q_SLOTS:
    void onFadeInFinished();
    void onFadeOutFinished();
    void startFadeOut();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QLabel *m_iconLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
    QTimer *m_dismissTimer = nullptr;
    QPropertyAnimation *m_fadeIn = nullptr;
    QPropertyAnimation *m_fadeOut = nullptr;
    QGraphicsOpacityEffect *m_opacityEffect = nullptr;
    int m_durationMs = 0;
    bool m_hoverPaused = false;
};
