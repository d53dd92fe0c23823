/*
 * Draws the title bar of MDI sub-windows flat in the theme's colours and hands the other complex
 * controls to the base style. drawComplexControl fills the bar, then draws the buttons, then the
 * text; drawTitleBarButton does one button. Both ask subControlRect for positions, so a rectangle
 * that is empty there also hides the button from drawing. The colours are read again on each
 * paint.
 */
#include "windows/containers/mdisubwindowstyle.h"

#include "appearance/theme/colorroles.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionTitleBar>

namespace {

constexpr int pressedDarkerFactor = 150;
constexpr qreal glyphPenWidth = 1.5;
constexpr int minimumGlyph = 6;

} // namespace

MdiSubWindowStyle *MdiSubWindowStyle::instance()
{
    // The style dies with the application object, its parent; the QPointer then turns null, so a
    // later call builds a new style instead of returning a dangling pointer.
    static QPointer<MdiSubWindowStyle> style;
    if (!style) {
        // QProxyStyle takes ownership of its base, so it gets a separate style made from the
        // application style's name; passing QApplication::style() itself would hand over an object
        // the application still owns.
        style = new MdiSubWindowStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

MdiSubWindowStyle::MdiSubWindowStyle(QStyle *base)
    : QProxyStyle(base)
{
}

int MdiSubWindowStyle::glyphSide(const QSize &buttonSize)
{
    // Two fifths of the shorter side in whole numbers, but at least minimumGlyph: 20x24 gives 2 *
    // 20 / 5 = 8, while 12x12 gives 24 / 5 = 4 and is raised to 6.
    return qMax(minimumGlyph, 2 * qMin(buttonSize.width(), buttonSize.height()) / 5);
}

QRect MdiSubWindowStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                        SubControl subControl, const QWidget *widget) const
{
    if (control == CC_TitleBar && subControl == SC_TitleBarCloseButton && widget &&
        !(widget->windowFlags() & Qt::WindowCloseButtonHint))
        return QRect();
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

void MdiSubWindowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                           QPainter *painter, const QWidget *widget) const
{
    if (control != CC_TitleBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const auto *titleBar = qstyleoption_cast<const QStyleOptionTitleBar *>(option);
    if (!titleBar || titleBar->version <= 0)
        return;
    painter->save();
    const bool active = titleBar->state & State_Active;
    const QColor background = active ? titleBarColor() : inactiveTitleBarColor();
    painter->fillRect(titleBar->rect, background);
    if (titleBar->subControls & SC_TitleBarSysMenu) {
        const QRect menu = subControlRect(CC_TitleBar, titleBar, SC_TitleBarSysMenu, widget);
        if (!menu.isEmpty())
            painter->fillRect(menu, background);
    }
    for (const SubControl button :
         {SC_TitleBarMinButton, SC_TitleBarMaxButton, SC_TitleBarNormalButton, SC_TitleBarCloseButton}) {
        if (titleBar->subControls & button)
            drawTitleBarButton(titleBar, button, background, painter, widget);
    }
    const QRect label = subControlRect(CC_TitleBar, titleBar, SC_TitleBarLabel, widget);
    if (!titleBar->text.isEmpty()) {
        painter->setPen(active ? titleBarTextColor() : inactiveTitleBarTextColor());
        painter->drawText(label, Qt::AlignCenter | Qt::TextSingleLine, titleBar->text);
    }
    painter->restore();
}

void MdiSubWindowStyle::drawTitleBarButton(const QStyleOptionTitleBar *option, SubControl button,
                                           const QColor &background, QPainter *painter,
                                           const QWidget *widget) const
{
    const QRect r = subControlRect(CC_TitleBar, option, button, widget);
    if (r.isEmpty())
        return;
    painter->fillRect(r, background);
    const bool active = option->state & State_Active;
    QColor glyph = active ? titleBarTextColor() : inactiveTitleBarTextColor();
    if (option->activeSubControls & button) {
        // An active button swaps its colours: the darkened text colour becomes the ground and the
        // title-bar colour the glyph.
        painter->fillRect(r, glyph.darker(pressedDarkerFactor));
        glyph = background;
    }
    painter->save();
    painter->setPen(QPen(glyph, glyphPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter->setRenderHint(QPainter::Antialiasing, true);
    const int s = glyphSide(r.size());
    const QPoint centre = r.center();
    const QRect g(centre.x() - s / 2, centre.y() - s / 2, s, s);
    switch (button) {
    case SC_TitleBarMinButton:
        painter->drawLine(g.bottomLeft(), g.bottomRight());
        break;
    case SC_TitleBarMaxButton:
        painter->drawRect(g);
        break;
    case SC_TitleBarNormalButton: {
        // Two overlapping squares: for s = 8, d is 2 and both sides are 6, the back one shifted
        // right and the front one down. Filling the front one before its outline hides the lines
        // of the back one.
        const int d = s / 3;
        painter->drawRect(QRect(g.left() + d, g.top(), s - d, s - d));
        const QRect front(g.left(), g.top() + d, s - d, s - d);
        painter->fillRect(front, background);
        painter->drawRect(front);
        break;
    }
    case SC_TitleBarCloseButton:
        painter->drawLine(g.topLeft(), g.bottomRight());
        painter->drawLine(g.topRight(), g.bottomLeft());
        break;
    default:
        break;
    }
    painter->restore();
}
