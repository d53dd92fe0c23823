#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class DotWaveWidget;

// The small window in which a 4GL program reports a long task: a title, one line of text, and below it
// either a percentage bar or, while no percentage is known, the busy dots. Created hidden and busy.
class Progress : public QFrame
{
    Q_OBJECT

public:
    static constexpr int minimumWindowWidth = 300;
    static constexpr int barWidth = 250;
    static constexpr int barMaximumHeight = 20;

    explicit Progress(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setText(const QString &text);
    void setValueAndText(int value, const QString &text);

    // Switches to the busy dots, or to the bar; the window adjusts its size.
    void hideBar();
    void showBar();

    // What the program's "settext" asks: a value other than 0 shows the bar with it, 0 the busy dots.
    void applyTextAndValue(const QString &text, int value);

    QLabel *textLabel() const { return m_textLabel; }
    QProgressBar *bar() const { return m_bar; }
    DotWaveWidget *busyDots() const { return m_busyDots; }

private:
    void moveToEnd(QWidget *indicator);

    QHBoxLayout *m_rowLayout = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QLabel *m_textLabel = nullptr;
    DotWaveWidget *m_busyDots = nullptr;
    QProgressBar *m_bar = nullptr;
};
