#pragma once

#include <QDate>
#include <QDialog>
#include <QPoint>

class Calendar;
class QLineEdit;

// The date picker of a date field: a frameless calendar window opened under the field on the field's
// date (today when it has none). Only a day the user activates is written into the field; leaving the
// popup in any other way changes nothing. The popup owns itself: it deletes itself when a day was
// activated or when its window loses activation (a click elsewhere).
class PopupCalendar : public QDialog
{
    Q_OBJECT

public:
    // A position of (0, 0) leaves the window where the system puts it.
    PopupCalendar(const QDate &date, const QPoint &pos, QWidget *parent, QLineEdit *edit);

    Calendar *calendar() const { return m_calendar; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Calendar *m_calendar = nullptr;
};
