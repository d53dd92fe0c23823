#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QPointer>

class QLineEdit;

// The month view inside the date picker. Activating a day (double-click, Enter) writes it into the
// edit the calendar serves, in the DBDATE layout, and closes the calendar.
class Calendar : public QCalendarWidget
{
    Q_OBJECT

public:
    Calendar(QWidget *parent, QLineEdit *edit);

    // The day last taken from the selection; null until one was taken.
    QDate date() const { return m_date; }
    void setDate(const QDate &date) { m_date = date; }

public Q_SLOTS:
    // Takes the selected day and writes it into the edit; nothing is written without a DBDATE layout.
    void setDay();

private:
    QDate m_date;
    QPointer<QLineEdit> m_edit;
};
