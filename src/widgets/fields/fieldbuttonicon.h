#pragma once

#include <QSize>
#include <QString>

class QPushButton;
class QWidget;

// The push button embedded at the right edge of ButtonEdit and DateEdit.

// Default colour of the button's SVG icon.
inline constexpr char kFieldButtonIconColor[] = "#C9A227";

// A child button of the field that takes no focus of its own (the field is its focus proxy), with the
// given fixed size and the arrow cursor.
QPushButton *createFieldButton(QWidget *field, const QSize &size);

// ":pics/svg/<iconName>.svg" when that resource exists, else empty.
QString fieldButtonSvgPath(const QString &iconName);

// Makes the SVG the button's icon: drawn at 40 x 40 in the default colour and scaled to the size.
void setFieldButtonSvgIcon(QPushButton *button, const QString &svgPath, const QSize &size);
