/*
 * Draws a grid of city codes and times and asks to be configured when clicked with the left
 * button. Setting the cities rebuilds the labels and fills in the times; afterwards only the label
 * texts change. Time labels and zones are parallel lists, so an index in one fits the other. The
 * timer runs between the show and hide events.
 */
#include "dashboard/worldclock/worldclockwidget.h"

#include "dashboard/worldclock/worldclockcity.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace {

constexpr int kUpdateIntervalMs = 60000;
constexpr int kColumns = 3;

// The label has no parent yet; adding it to the grid layout gives it to the widget.
QLabel *boldLabel(const QString &text, int pointSize)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    font.setPointSize(pointSize);
    label->setFont(font);
    return label;
}

} // namespace

WorldClockWidget::WorldClockWidget(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QGridLayout(this))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kUpdateIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &WorldClockWidget::updateTimes);
    // Called for its side effect: the table is built now, not at the first lookup.
    worldClockCityTable();
    m_layout->setContentsMargins(4, 2, 4, 2);
    m_layout->setSpacing(8);
}

void WorldClockWidget::setCities(const QStringList &codes)
{
    m_cities = codes;
    rebuildLabels();
    updateTimes();
}

void WorldClockWidget::rebuildLabels()
{
    // Deleting a label also takes it out of the grid, which frees the cells for the new ones. The
    // lists are cleared next, so that no dangling pointer stays in them.
    qDeleteAll(m_codeLabels);
    qDeleteAll(m_timeLabels);
    m_codeLabels.clear();
    m_timeLabels.clear();
    m_shownZones.clear();
    int column = 0;
    int row = 0;
    for (const QString &code : std::as_const(m_cities)) {
        const WorldClockCity city = worldClockCity(code);
        // An unknown code uses up no cell, though it stays in m_cities and is still returned by
        // cities().
        if (city.code.isEmpty())
            continue;
        QLabel *codeLabel = boldLabel(code, 8);
        codeLabel->setStyleSheet(QStringLiteral("color: #b0b0b0;"));
        QLabel *timeLabel = boldLabel(QStringLiteral("--:--"), 10);
        // Each city takes two grid columns, code then time. The third city sits in columns 4 and 5
        // of row 0, the fourth in columns 0 and 1 of row 1.
        m_layout->addWidget(codeLabel, row, 2 * column, Qt::AlignRight);
        m_layout->addWidget(timeLabel, row, 2 * column + 1, Qt::AlignLeft);
        m_codeLabels.append(codeLabel);
        m_timeLabels.append(timeLabel);
        m_shownZones.append(city.timeZoneId);
        if (++column == kColumns) {
            column = 0;
            ++row;
        }
    }
}

void WorldClockWidget::updateTimes()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < m_timeLabels.size(); ++i)
        m_timeLabels.at(i)->setText(worldClockTimeText(m_shownZones.at(i), now));
}

void WorldClockWidget::mousePressEvent(QMouseEvent *event)
{
    // A directly connected slot runs to its end before the base class sees the press.
    if (event->button() == Qt::LeftButton)
        emit configureRequested();
    QWidget::mousePressEvent(event);
}

void WorldClockWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The texts stood still while the widget was hidden, and the first tick is a minute away.
    updateTimes();
    m_timer->start();
}

void WorldClockWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}
