#include "widgets/fields/dateedit.h"

#include "widgets/fields/fieldbuttonicon.h"

#include <QPushButton>
#include <QStyle>

namespace {

const QSize kButtonSize(36, 30);
const QLatin1String kCalendarIcon("kalender");

} // namespace

DateEdit::DateEdit(QWidget *parent)
    : LineEdit(parent)
    , m_iconName(kCalendarIcon)
{
    setEnabled(false);
    m_button = createFieldButton(this, kButtonSize);
    const int padding = kButtonSize.width() + style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 1;

    const QString svgPath = fieldButtonSvgPath(m_iconName);
    if (!svgPath.isEmpty()) {
        setFieldButtonSvgIcon(m_button, svgPath, kButtonSize);
        setStyleSheet(QStringLiteral("DateEdit QPushButton { outline: none; border: none; padding: 0px; }"
                                     "QLineEdit { padding-right: %1px; }")
                          .arg(padding));
        return;
    }
    QString picture = m_iconName;
    if (!picture.contains(QLatin1Char('.')))
        picture += QLatin1String(".png");
    setStyleSheet(QStringLiteral("DateEdit QPushButton {outline: none; border-image: url(:pics/%1);}"
                                 "QPushButton:focus { border-image: url(:pics/calendar_weiss.png);}"
                                 "QLineEdit { padding-right: %2px; }")
                      .arg(picture)
                      .arg(padding));
}
