/*
 * Shows a task's progress as a line of text with one indicator beneath it, either a percentage bar
 * or busy dots. The constructor places only the label in the column; showBar and hideBar swap the
 * indicators and let moveToEnd put the current one last. applyTextAndValue picks between the two
 * from the value it is given.
 */
#include "documents/progress/progress.h"

#include "forms/statusbar/dotwavewidget.h"
#include "appearance/theme/colorroles.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>

Progress::Progress(QWidget *parent)
    : QFrame(parent)
    , m_rowLayout(new QHBoxLayout(this))
    , m_columnLayout(new QVBoxLayout)
{
    m_rowLayout->setContentsMargins(16, 12, 16, 12);
    m_rowLayout->setSpacing(12);
    m_columnLayout->setSpacing(6);

    m_textLabel = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(true);
    m_bar->hide();
    m_busyDots = new DotWaveWidget(this);
    m_busyDots->stop();

    setObjectName(QStringLiteral("progressDialog"));
    // The id selector must match the object name set above; it keeps the border and background off
    // the child widgets.
    setStyleSheet(QStringLiteral("#progressDialog { background-color: %1; border: 1px solid %2; border-radius: 6px; }")
                      .arg(windowBackgroundColor().name(), progressBorderColor().name()));
    QPalette palette = m_textLabel->palette();
    palette.setColor(QPalette::All, QPalette::WindowText, textColor());
    m_textLabel->setPalette(palette);

    m_columnLayout->addWidget(m_textLabel);
    m_rowLayout->addLayout(m_columnLayout);

    m_busyDots->start();
    setFrameStyle(QFrame::NoFrame);
    setMinimumWidth(minimumWindowWidth);
}

void Progress::setTitle(const QString &title)
{
    setWindowTitle(title);
}

void Progress::setText(const QString &text)
{
    m_textLabel->setText(text);
}

void Progress::setValueAndText(int value, const QString &text)
{
    m_bar->setValue(value);
    m_textLabel->setText(text);
}

void Progress::hideBar()
{
    m_busyDots->start();
    m_busyDots->show();
    m_bar->hide();
    adjustSize();
    moveToEnd(m_busyDots);
}

void Progress::showBar()
{
    m_bar->setStyleSheet(QStringLiteral(" QProgressBar { border: 2px solid %1; border-radius: 5px; text-align: center } "
                                        "QProgressBar::chunk { background-color: %2; } ")
                             .arg(progressBorderColor().name(), progressColor().name()));
    m_bar->setFixedWidth(barWidth);
    m_bar->setMaximumHeight(barMaximumHeight);
    m_busyDots->stop();
    m_busyDots->hide();
    m_bar->show();
    adjustSize();
    moveToEnd(m_bar);
}

// A value of 40 shows the bar at 40. A value outside 0 to 100 also shows the bar, but QProgressBar
// ignores it and keeps its former value.
void Progress::applyTextAndValue(const QString &text, int value)
{
    if (value != 0) {
        showBar();
        setValueAndText(value, text);
    } else {
        hideBar();
        setText(text);
    }
}

// removeWidget does nothing for an indicator that is not in the column yet, so a first and a
// repeated switch work alike. The widget keeps its parent throughout.
void Progress::moveToEnd(QWidget *indicator)
{
    m_columnLayout->removeWidget(indicator);
    m_columnLayout->addWidget(indicator);
}
