/*
 * Turns a button kind into a finished style sheet and applies it to a button along with its icon.
 * Colours and scaled sizes are written into the text as fixed values, so a button keeps its old
 * look after a change of theme or scale until styleButton runs again. Captions and shortcuts are
 * set separately and do not depend on the kind.
 */
#include "appearance/styling/buttonstylesheet.h"

#include "appearance/styling/buttonkind.h"
#include "appearance/styling/buttonscale.h"
#include "appearance/styling/tintedicons.h"
#include "appearance/theme/colorroles.h"

#include <QColor>
#include <QKeySequence>
#include <QPushButton>

namespace {

constexpr int borderWidth = 2;
constexpr double cornerRadius = 5.0;
constexpr double minimumHeight = 36.0;

struct KindColors
{
    QColor background;
    QColor hover;
    QColor focus;
    QColor accent;
};

KindColors colorsOfKind(int kind)
{
    switch (kind) {
    case ConfirmButton:
        return {confirmButtonBackgroundColor(), confirmButtonHoverColor(), confirmButtonFocusColor(),
                confirmAccentColor()};
    case CancelButton:
        return {cancelButtonBackgroundColor(), cancelButtonHoverColor(), cancelButtonFocusColor(),
                cancelAccentColor()};
    default:
        return {neutralButtonBackgroundColor(), neutralButtonHoverColor(), neutralButtonFocusColor(),
                neutralAccentColor()};
    }
}

// Focus with hover repeats the focus background, so a focused button keeps its colour under the
// pointer.
const QLatin1String styleSheetTemplate(
    "QPushButton { background-color: %1; color: %9; border: %5px solid %4; border-image: none; "
    "border-radius: %6px; padding: 0px 8px 0px 0px; text-align: left; min-width: %7px; min-height: %8px; }"
    "QPushButton:hover { background-color: %2; color: %9; border-image: none; }"
    "QPushButton:focus { background-color: %3; color: %9; border-image: none; outline: none; }"
    "QPushButton:focus:hover { background-color: %3; color: %9; border-image: none; }");

} // namespace

QString buttonStyleSheet(int kind, int minimumWidth)
{
    const KindColors colors = colorsOfKind(kind);
    // The first call fills %1 to %4 together; each later one fills the lowest number left, so the
    // calls must stay in the order of the numbers. At scale 1.5 with minimum width 80 the border
    // stays 2, the radius becomes 8, the width 120 and the height 54.
    return QString(styleSheetTemplate)
        .arg(colors.background.name(), colors.hover.name(), colors.focus.name(), colors.accent.name())
        .arg(borderWidth)
        .arg(scaledByButtonScale(cornerRadius))
        .arg(scaledByButtonScale(minimumWidth))
        .arg(scaledByButtonScale(minimumHeight))
        .arg(textColor().name());
}

void styleButton(QPushButton *button, int kind, const QString &svgPath, int minimumWidth)
{
    if (!button)
        return;
    button->setIcon(tintedButtonIcon(svgPath, kind));
    // The icon was rendered with this same edge, so both must keep using buttonIconSize.
    const int edge = buttonIconSize();
    button->setIconSize(QSize(edge, edge));
    button->setStyleSheet(buttonStyleSheet(kind, minimumWidth));
}

void setButtonTextWithMnemonic(QPushButton *button, const QString &text)
{
    if (!button)
        return;
    const QChar ampersand(QLatin1Char('&'));
    // Only text without "&" is trimmed: " Speichern " becomes "&Speichern", while "S&peichern"
    // stays as it is.
    const QString caption = text.contains(ampersand) ? text : ampersand + text.trimmed();
    button->setText(caption);
    // This must follow setText, which itself sets a shortcut from the mnemonic and would overwrite
    // this one. In "S&peichern" the marker is at 1, so "p" becomes the key. Blank text leaves a
    // lone "&" with no letter after it, and the shortcut is cleared.
    const qsizetype marker = caption.indexOf(ampersand);
    if (marker + 1 < caption.size())
        button->setShortcut(QKeySequence(caption.mid(marker + 1, 1), QKeySequence::NativeText));
    else
        button->setShortcut(QKeySequence());
}
