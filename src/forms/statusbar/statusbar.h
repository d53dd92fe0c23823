#pragma once

#include <QStatusBar>

class DotWaveWidget;
class QLabel;
class QProgressBar;
class QTimer;

// The status bar of a form window: 4GL MESSAGE and ERROR texts (an error is bold and blinks on the
// highlight colour; both vanish when the message period ends), a progress box with a percentage bar or
// busy dots, and the "OVR" indicator of the overwrite mode. A message period starts with the first text
// after the previous one was cleared and lasts messageClearMs; later texts of the period go with it.
// GUI thread only.
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    static constexpr int messageClearMs = 5000;
    static constexpr int blinkIntervalMs = 1000;

    explicit StatusBar(QWidget *parent = nullptr);
    ~StatusBar() override;

    void displayError(const QString &text);
    void displayMessage(const QString &text);

    // Busy dots with a text; a percentage (busy dots again for a negative one); back to the message.
    void showProgress(const QString &text);
    void updateProgress(int percent, const QString &text);
    void hideProgress();
    bool isProgressVisible() const;

    void toggleOverwriteMode();
    bool isOverwriteMode() const { return m_overwriteMode; }

    // The length of the next message periods (messageClearMs unless set; tests shorten it).
    void setMessageClearInterval(int ms) { m_clearIntervalMs = ms; }

    // The parts, for the form and for tests.
    QLabel *messageLabel() const { return m_messageLabel; }
    QLabel *overwriteIndicator() const { return m_overwriteIndicator; }
    QWidget *progressBox() const { return m_progressBox; }
    QProgressBar *progressBar() const { return m_progressBar; }
    DotWaveWidget *busyDots() const { return m_busyDots; }
    QLabel *progressLabel() const { return m_progressLabel; }
    bool isBlinking() const;
    bool isMessagePeriodRunning() const { return m_clearTimer != nullptr; }

    // The text shown literally: HTML-escaped, line breaks as "<br/>", surrounding white space removed.
    static QString preparedText(const QString &text);

public Q_SLOTS:
    // Ends the error colouring and the blinking; the next text starts a new message period.
    void clearStylesheet();
    // One blink step.
    void changeBackground();

private:
    void showText(const QString &html, const QColor &background, const QColor &foreground);
    void startMessagePeriod();

    bool m_overwriteMode = false;
    QLabel *m_messageLabel = nullptr;
    QLabel *m_overwriteIndicator = nullptr;
    QTimer *m_clearTimer = nullptr;
    QTimer *m_blinkTimer = nullptr;
    bool m_blinkPhase = false;
    QWidget *m_progressBox = nullptr;
    QProgressBar *m_progressBar = nullptr;
    DotWaveWidget *m_busyDots = nullptr;
    QLabel *m_progressLabel = nullptr;
    int m_clearIntervalMs = messageClearMs;
};
