#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;

// The field help bubble: a frameless pop-up with a coloured title bar, a scrolling rich-text body and a
// footer hint, drawn with a soft shadow. Escape, Return, Enter and its close button fade it out; a press
// outside closes it at once. Deletes itself when closed. GUI thread.
class FieldHelpWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fadeInMs = 150;
    static constexpr int fadeOutMs = 100;
    static constexpr int shadowMargin = 10;

    FieldHelpWidget();

    // Builds the title bar, the body and the footer, then the animations; takes its size within bounds.
    void setHelp(const QString &title, const QString &text);
    void fadeIn();
    // Starts the fade-out unless it runs already.
    void fadeOut();
    bool isFadingOut() const;
    double opacity() const;

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *textLabel() const { return m_textLabel; }

public Q_SLOTS:
    void onFadeOutFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_titleLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
    QGraphicsOpacityEffect *m_opacityEffect = nullptr;
    QPropertyAnimation *m_fadeIn = nullptr;
    QPropertyAnimation *m_fadeOut = nullptr;
};
