/*
 * Colours itself through the palette: showColor() sets the Window colour, which the auto-filled
 * background paints, and then makes the hidden strip visible.
 */
#include "forms/styles/formcolorstrip.h"

#include <QColor>
#include <QPalette>

FormColorStrip::FormColorStrip(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setFixedHeight(stripHeight);
    hide();
}

void FormColorStrip::showColor(const QString &color)
{
    QPalette stripPalette = palette();
    stripPalette.setColor(QPalette::All, QPalette::Window, QColor::fromString(color));
    setPalette(stripPalette);
    show();
}
