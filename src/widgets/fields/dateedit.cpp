/*
 * Adds a calendar button to a line edit and keeps it placed and coloured as the field changes. The
 * constructor creates the button and picks one of two looks: an SVG icon, which the focus handlers
 * recolour, or a picture drawn by the style sheet. A click creates a PopupCalendar on the field's
 * date; openPicker() then reports it while it is visible, which stops a second one.
 */
#include "widgets/fields/dateedit.h"

#include "core/log/functiontrace.h"
#include "widgets/calendar/calendardate.h"
#include "widgets/calendar/popupcalendar.h"
#include "widgets/fields/fieldbuttonicon.h"

#include <QFocusEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

namespace {

const QSize kButtonSize(36, 30);
const QLatin1String kCalendarIcon("kalender");
// The popup's top edge overlaps the field's bottom edge by this much.
constexpr int kPopupOverlap = 3;

} // namespace

DateEdit::DateEdit(QWidget *parent)
    : LineEdit(parent)
    , m_iconName(kCalendarIcon)
{
    setEnabled(false);
    m_button = createFieldButton(this, kButtonSize);
    // Keeps typed text clear of the button: with a frame width of 1 the padding is 36 + 1 - 1 = 36
    // pixels.
    const int padding = kButtonSize.width() + style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 1;

    const QString svgPath = fieldButtonSvgPath(m_iconName);
    if (!svgPath.isEmpty()) {
        setFieldButtonSvgIcon(m_button, svgPath, kButtonSize);
        setStyleSheet(QStringLiteral("DateEdit QPushButton { outline: none; border: none; padding: 0px; }"
                                     "QLineEdit { padding-right: %1px; }")
                          .arg(padding));
        return;
    }
    // Without an SVG the name becomes a picture file: kalender has no dot and turns into
    // kalender.png.
    QString picture = m_iconName;
    if (!picture.contains(QLatin1Char('.')))
        picture += QLatin1String(".png");
    setStyleSheet(QStringLiteral("DateEdit QPushButton {outline: none; border-image: url(:pics/%1);}"
                                 "QPushButton:focus { border-image: url(:pics/calendar_weiss.png);}"
                                 "QLineEdit { padding-right: %2px; }")
                      .arg(picture)
                      .arg(padding));
}

void DateEdit::buttonClicked()
{
    NYX::traceFunction("DateEdit", "buttonClicked", "");
    // The picker writes into the field: a field without entry gets none.
    if (isReadOnly() || openPicker())
        return;
    const QDate date = dateFromFieldText(text().trimmed());
    m_picker = new PopupCalendar(date, mapToGlobal(QPoint(0, height() - kPopupOverlap)), nullptr, this);
    m_picker->show();
}

PopupCalendar *DateEdit::openPicker() const
{
    // A closed picker is deleted later; until then it no longer counts as open.
    return m_picker && m_picker->isVisible() ? m_picker.data() : nullptr;
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    LineEdit::focusInEvent(event);
    tintFieldButtonIcon(m_button, m_iconName, true);
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    LineEdit::focusOutEvent(event);
    // While a popup holds the focus the field keeps its focused tint.
    if (event->reason() != Qt::PopupFocusReason)
        tintFieldButtonIcon(m_button, m_iconName, false);
}

void DateEdit::resizeEvent(QResizeEvent *event)
{
    NYX::traceFunction("DateEdit", "resizeEvent", "QResizeEvent *event");
    LineEdit::resizeEvent(event);
    const QRect area = rect();
    // right() is the last pixel inside the area, hence the + 1: in a field 200 wide the button
    // starts at 199 - 36 + 1 = 164 and ends at 199.
    m_button->move(area.right() - m_button->width() + 1, (area.bottom() - m_button->height() + 1) / 2);
}
