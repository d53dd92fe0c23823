#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QTimer;

// The local times of several cities, three to a row, each as its code and "HH:mm". Refreshes once a
// minute while shown.
class WorldClockWidget : public QWidget
{
    Q_OBJECT

public:
    explicit WorldClockWidget(QWidget *parent = nullptr);

    void setCities(const QStringList &codes);
    QStringList cities() const { return m_cities; }
    // The codes and times shown, in order.
    QList<QLabel *> codeLabels() const { return m_codeLabels; }
    QList<QLabel *> timeLabels() const { return m_timeLabels; }

public slots:
    void updateTimes();

signals:
    void configureRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuildLabels();

    QStringList m_cities;
    QStringList m_shownZones;
    QGridLayout *m_layout;
    QList<QLabel *> m_codeLabels;
    QList<QLabel *> m_timeLabels;
    QTimer *m_timer;
};
