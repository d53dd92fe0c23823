#include "widgets/calendar/popupcalendar.h"

#include "core/log/functiontrace.h"
#include "widgets/calendar/calendar.h"

#include <QEvent>
#include <QVBoxLayout>

PopupCalendar::PopupCalendar(const QDate &date, const QPoint &pos, QWidget *parent, QLineEdit *edit)
    : QDialog(parent, Qt::FramelessWindowHint)
{
    // Closing after a pick ends the popup too, not only a deactivation.
    setAttribute(Qt::WA_DeleteOnClose);
    if (!pos.isNull())
        move(pos);

    auto *layout = new QVBoxLayout;
    m_calendar = new Calendar(nullptr, edit);
    if (date != QDate::currentDate())
        m_calendar->setSelectedDate(date);
    layout->addWidget(m_calendar);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setLayout(layout);

    connect(m_calendar, &QCalendarWidget::activated, this, &QWidget::close);
    m_calendar->installEventFilter(this);

    setFixedSize(m_calendar->sizeHint());
    resize(m_calendar->sizeHint());

    // The field keeps its text until a day is picked: opening and leaving the popup is no edit.
    m_calendar->setDate(m_calendar->selectedDate());
}

bool PopupCalendar::eventFilter(QObject *watched, QEvent *event)
{
    NYX::traceFunction("PopupCalendar", "eventFilter", "QObject *obj, QEvent *ev");
    if (event->type() == QEvent::WindowDeactivate)
        deleteLater();
    return QDialog::eventFilter(watched, event);
}
