#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

// Lets the user pick the cities of the world-clock tile, or remove the tile. Results: Cancelled,
// Accepted, RemoveTile.
class WorldClockConfigDialog : public QDialog
{
    Q_OBJECT

public:
    enum Result { Cancelled = 0, Accepted = 1, RemoveTile = 2 };

    explicit WorldClockConfigDialog(const QStringList &selected, QWidget *parent = nullptr);

    // The codes of the ticked rows, in table order.
    QStringList selectedCities() const;
    QList<QCheckBox *> checkBoxes() const { return m_checkBoxes; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *removeButton() const { return m_removeButton; }

public slots:
    void updateTimeDisplay();
    void updateOkEnabled();

private:
    void buildUi(const QStringList &selected);

    QList<QCheckBox *> m_checkBoxes;
    QList<QLabel *> m_timeLabels;
    QStringList m_codes;
    QStringList m_zones;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QTimer *m_clock;
};
