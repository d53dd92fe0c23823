#pragma once

#include <QProxyStyle>
#include <QStyleOptionTitleBar>

// The one proxy style of every module-container sub-window: a flat title bar in the theme's title-bar
// colours with its own button glyphs. Every other control is the application style's.
class MdiSubWindowStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // The process-wide instance, created on first use with the application as its parent.
    static MdiSubWindowStyle *instance();

    explicit MdiSubWindowStyle(QStyle *base = nullptr);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    // A sub-window without Qt::WindowCloseButtonHint has no close button: none is drawn and none can be
    // clicked (the application styles ignore that hint on MDI title bars).
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;

    // The side of the square a button glyph is drawn in, for a button rectangle of that size.
    static int glyphSide(const QSize &buttonSize);

private:
    void drawTitleBarButton(const QStyleOptionTitleBar *option, SubControl button, const QColor &background,
                            QPainter *painter, const QWidget *widget) const;
};
