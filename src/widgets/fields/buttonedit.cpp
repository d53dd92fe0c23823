/*
 * Gives a line edit an optional push button at its right edge. The constructor creates the button
 * and chooses its icon, resizeEvent() keeps it in place, and the focus handlers recolour the icon.
 * A click arrives at buttonClicked(), which emits the field's action as an event.
 */
#include "widgets/fields/buttonedit.h"

#include "core/log/functiontrace.h"
#include "core/values/keycodes.h"
#include "widgets/fields/fieldbuttonicon.h"

#include <QFocusEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

namespace {

const QSize kButtonSize(24, 28);
const QLatin1String kCalendarImage("kalender");
// A calendar image sits further right, over the field's frame; other buttons fill the field's height
// less this margin.
constexpr int kCalendarOffsetX = 14;
constexpr int kButtonHeightMargin = 4;

} // namespace

// With an empty image the constructor stops early: the button stays null and the icon name empty,
// and no style sheet is set.
ButtonEdit::ButtonEdit(const QString &image, QWidget *parent)
    : LineEdit(parent)
    , m_image(image)
{
    setEnabled(false);
    if (image.isEmpty())
        return;

    m_button = createFieldButton(this, kButtonSize);
    const int frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // Keeps typed text from running under the button: with a frame width of 1 the right padding is
    // 24 + 1 - 1 = 24 pixels.
    const int padding = kButtonSize.width() + frameWidth - 1;

    // Reduces a path to its bare name, so "pics/kalender.png" becomes "kalender". Without a slash
    // lastIndexOf() gives -1, and the whole text is taken.
    m_iconName = image.mid(image.lastIndexOf(QLatin1Char('/')) + 1);
    if (m_iconName.endsWith(QLatin1String(".png")))
        m_iconName.chop(4);

    // An SVG is preferred. Without one, the style sheet draws a PNG of the same name as the border
    // image.
    const QString svgPath = fieldButtonSvgPath(m_iconName);
    if (!svgPath.isEmpty()) {
        setFieldButtonSvgIcon(m_button, svgPath, kButtonSize);
        setStyleSheet(QStringLiteral("ButtonEdit QPushButton { outline: none; border: none; padding: 0px; }"
                                     "QLineEdit { padding-right: %1px; }")
                          .arg(padding));
    } else {
        setStyleSheet(QStringLiteral("ButtonEdit QPushButton { outline: none; border-image: url(%1); }"
                                     "QPushButton:focus { border-image: url(:pics/open_weiss.png); }"
                                     "QLineEdit { padding-right: %2px; }")
                          .arg(QStringLiteral(":pics/%1.png").arg(m_iconName))
                          .arg(padding));
    }
}

// Returns null for a field built without an image.
QPushButton *ButtonEdit::getButtonObj() const
{
    NYX::traceFunction(QStringLiteral("ButtonEdit"), QStringLiteral("getButtonObj"), QString());
    return m_button;
}

void ButtonEdit::buttonClicked()
{
    NYX::traceFunction(QStringLiteral("ButtonEdit"), QStringLiteral("buttonClicked"), QString());
    if (m_action.isEmpty())
        return;
    Fgl::Event event;
    event.type = Fgl::OnAction;
    event.attribute = NYX::keyNameToCode(m_action);
    event.field = colName;
    Q_EMIT fieldEvent(event);
}

void ButtonEdit::focusInEvent(QFocusEvent *event)
{
    LineEdit::focusInEvent(event);
    tintFieldButtonIcon(m_button, m_iconName, true);
}

void ButtonEdit::focusOutEvent(QFocusEvent *event)
{
    LineEdit::focusOutEvent(event);
    // When a popup such as a context menu takes the focus, the icon keeps its focus colour.
    if (event->reason() != Qt::PopupFocusReason)
        tintFieldButtonIcon(m_button, m_iconName, false);
}

void ButtonEdit::resizeEvent(QResizeEvent *event)
{
    NYX::traceFunction("ButtonEdit", "resizeEvent", "QResizeEvent *event");
    LineEdit::resizeEvent(event);
    if (m_image.isEmpty() || !m_button)
        return;
    const QRect area = rect();
    if (m_image.contains(kCalendarImage)) {
        m_button->move(area.right() - m_button->width() + kCalendarOffsetX,
                       (area.bottom() - m_button->height() + 1) / 2);
        return;
    }
    // The height has to be set before the move, which centres by it. In a field of 200 by 30
    // pixels a button 24 wide becomes 26 high and lands at x = 199 - 24 = 175, y = (29 - 26 + 1) /
    // 2 = 2.
    m_button->setFixedHeight(height() - kButtonHeightMargin);
    m_button->move(area.right() - m_button->width(), (area.bottom() - m_button->height() + 1) / 2);
}
