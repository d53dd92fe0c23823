#include "widgets/calendar/calendar.h"

#include "widgets/calendar/calendardate.h"

#include <QLineEdit>

Calendar::Calendar(QWidget *parent, QLineEdit *edit)
    : QCalendarWidget(parent)
    , m_edit(edit)
{
    setFocusPolicy(Qt::NoFocus);
    // Qt hands a focus policy on to the focus proxy, the day grid; the grid must keep taking keys, or
    // the popup could not move through the days nor pick one with Enter.
    if (QWidget *days = focusProxy())
        days->setFocusPolicy(Qt::StrongFocus);
    setWindowFlags(Qt::FramelessWindowHint);
    connect(this, &QCalendarWidget::activated, this, &Calendar::setDay);
    connect(this, &QCalendarWidget::activated, this, &QWidget::close);
}

void Calendar::setDay()
{
    m_date = selectedDate();
    // Without a DBDATE layout the day has no text; an empty one would wipe the field's value.
    const QString format = pickerDateFormat();
    if (m_edit && !format.isEmpty())
        m_edit->setText(m_date.toString(format));
}
