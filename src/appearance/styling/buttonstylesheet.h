#pragma once

#include <QString>

class QPushButton;

// The style sheet of a push button of that kind: the kind's background, hover and focus colours, a 2 px
// border and left-aligned text in the kind's accent colour, corner radius, minimum width and minimum
// height growing with the button scale. The colours are those of the theme in force at the call.
QString buttonStyleSheet(int kind, int minimumWidth);

// Gives the button the tinted icon of the SVG, the scaled icon size and the style sheet of its kind.
void styleButton(QPushButton *button, int kind, const QString &svgPath, int minimumWidth);

// Sets the caption with a keyboard mnemonic ("&" before the trimmed text unless the text holds one) and
// makes the letter after the first "&" the button's shortcut, without modifier.
void setButtonTextWithMnemonic(QPushButton *button, const QString &text);
