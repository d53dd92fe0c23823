#pragma once

#include <QSize>
#include <QString>

class QPushButton;
class QWidget;

// The push button embedded at the right edge of ButtonEdit and DateEdit.

// Default colour of the button's SVG icon, and its colours while the field has the focus.
inline constexpr char kFieldButtonIconColor[] = "#C9A227";
inline constexpr char kFocusedIconColorDark[] = "#333333";
inline constexpr char kFocusedIconColorLight[] = "#FFFFFF";

// A child button of the field that takes no focus of its own (the field is its focus proxy), with the
// given fixed size and the arrow cursor.
QPushButton *createFieldButton(QWidget *field, const QSize &size);

// ":pics/svg/<iconName>.svg" when that resource exists, else empty.
QString fieldButtonSvgPath(const QString &iconName);

// Makes the SVG the button's icon: drawn at 40 x 40 in the default colour and scaled to the size.
void setFieldButtonSvgIcon(QPushButton *button, const QString &svgPath, const QSize &size);

// Redraws the button's icon ":pics/svg/<iconName>.svg" at the button's size for the field's focus state:
// focused in the focus colour of the theme in force, unfocused in the default colour. Nothing without a
// button, an icon name or an SVG of that name.
void tintFieldButtonIcon(QPushButton *button, const QString &iconName, bool focused);
