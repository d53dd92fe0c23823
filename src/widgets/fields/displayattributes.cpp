/*
 * Turns a display attribute word into the look of one widget. setDisplayAttributes() splits the
 * word into a colour selection and single bits, then takes one of two colour paths: line and text
 * edits get a style sheet with separate normal and focus rules, other widgets a plain text colour.
 * Labels are reset first, so each call builds their look anew. Theme colours are read at the time
 * of the call.
 */
#include "widgets/fields/displayattributes.h"

#include "widgets/fields/cursortrace.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "appearance/theme/attributecolors.h"
#include "appearance/theme/colorroles.h"

#include <QApplication>

#include <cstdio>

namespace {

// Set on a widget while its style sheet comes from applyServerColorStyle(), so that only such a
// sheet is removed again.
const char kServerColorProperty[] = "nyxServerColor";
const QLatin1String kSemiboldFamily("Open Sans Semibold");
const QLatin1String kBoldStyleName("Fett");

// The bold label font derived from the font a new label gets; made again when the application font
// changes.
QFont labelFont()
{
    static QFont s_applicationFont;
    static QFont s_labelFont;
    static bool s_valid = false;
    // s_valid is needed beside the comparison: a default-made QFont can equal the application font
    // before any label font has been built.
    if (s_valid && s_applicationFont == QApplication::font())
        return s_labelFont;

    const QFont base = QLabel().font();
    const QStringList fields = base.toString().split(QLatin1Char(','));
    const QString family = fields.value(0);
    QFont font(family == kSemiboldFamily ? QStringLiteral("Open Sans") : family);
    // A QFont holds its size in points or in pixels and reports -1 for the other, so only the one
    // in use is copied.
    if (base.pointSize() > 0)
        font.setPointSize(base.pointSize());
    else if (base.pixelSize() > 0)
        font.setPixelSize(base.pixelSize());
    // The semibold family was swapped for plain Open Sans above, so its heaviness has to come back
    // as a bold weight.
    const bool bold = family == kSemiboldFamily || fields.last() == kBoldStyleName;
    font.setWeight(bold ? QFont::Bold : QFont::Normal);

    s_applicationFont = QApplication::font();
    s_labelFont = font;
    s_valid = true;
    return font;
}

// The theme colour of a colour selection; invalid for 0x800 and above.
QColor selectionTextColor(int selection, bool blueAsText)
{
    switch (selection) {
    case 0:
        return textColor();
    case DisplayAttribute::Red:
        return attributeRedColor();
    case DisplayAttribute::Green:
        return attributeGreenColor();
    case DisplayAttribute::Yellow:
        return attributeYellowColor();
    case DisplayAttribute::Blue:
        return blueAsText ? textColor() : attributeBlueColor();
    case DisplayAttribute::Magenta:
        return attributeMagentaColor();
    case DisplayAttribute::Cyan:
        return attributeCyanColor();
    case DisplayAttribute::White:
        return attributeWhiteColor();
    default:
        return QColor();
    }
}

QString selectionColorName(int selection)
{
    switch (selection) {
    case DisplayAttribute::Red:
        return QStringLiteral("red");
    case DisplayAttribute::Green:
        return QStringLiteral("green");
    case DisplayAttribute::Yellow:
        return QStringLiteral("yellow");
    case DisplayAttribute::Blue:
        return QStringLiteral("blue");
    case DisplayAttribute::Magenta:
        return QStringLiteral("magenta");
    case DisplayAttribute::Cyan:
        return QStringLiteral("cyan");
    case DisplayAttribute::White:
        return QStringLiteral("white");
    default:
        return QString();
    }
}

void applyTextColor(QWidget *widget, int selection, bool blueAsText)
{
    const QColor color = selectionTextColor(selection, blueAsText);
    if (!color.isValid())
        return;
    if (qobject_cast<Label *>(widget)) {
        widget->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
        return;
    }
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void applyHeaderColor(Label *label, int selection, bool blueAsText)
{
    // An invalid colour is passed on for no header colour. Selection 0x400 counts as none when
    // blue means ordinary text, and 0x800 and above come out invalid as well.
    const bool noColor = selection == 0 || (selection == DisplayAttribute::Blue && blueAsText);
    label->setHeaderColor(noColor ? QColor() : selectionTextColor(selection, blueAsText));
}

void applyServerColorStyle(QWidget *widget, int selection, bool reverse)
{
    const QString name = selectionColorName(selection);
    QColor background;
    QColor text;
    QColor selectionText;
    if (!name.isEmpty()) {
        const QColor reverseBackground = attributeBackgroundColor(name);
        // Reverse needs a visible theme background for the colour name; if that is invalid or
        // fully transparent, the field falls back to coloured text.
        if (reverse && reverseBackground.isValid() && reverseBackground.alpha() != 0) {
            background = reverseBackground;
            text = textColor();
        } else {
            text = attributeForegroundColor(name);
            selectionText = attributeSelectionTextColor(name);
        }
    }
    // Selection 0 and those from 0x800 up have no name and end here. The property check leaves a
    // style sheet set by other code in place.
    if (!background.isValid() && !text.isValid()) {
        if (widget->property(kServerColorProperty).toBool()) {
            widget->setStyleSheet(QString());
            widget->setProperty(kServerColorProperty, false);
        }
        return;
    }

    // With an object name the rules match that name only, instead of the line and text edits in
    // general.
    const QString selector = widget->objectName().isEmpty() ? QStringLiteral("QLineEdit, QTextEdit")
                                                            : QLatin1Char('#') + widget->objectName();
    const QColor normal = background.isValid() ? background : inputBackgroundColor();
    const QColor focus = background.isValid() ? background : selectionBackgroundColor();
    const QString colorPart = text.isValid() ? QStringLiteral("color: %1; ").arg(text.name()) : QString();
    const QString block =
        QStringLiteral("%1selection-background-color: %2; selection-color: %3;")
            .arg(colorPart, textSelectionBackgroundColor().name(),
                 selectionText.isValid() ? selectionText.name() : QStringLiteral("#ffffff"));
    const QString rule = QStringLiteral("background-color: %1; %2");
    // A field named price gets the rules #price and #price:focus. One arg call fills all three
    // places in a single pass, so a percent sign in the object name is not read as a place marker.
    widget->setStyleSheet(QStringLiteral("%1 { %2 } %1:focus { %3 }")
                              .arg(selector, rule.arg(normal.name(), block), rule.arg(focus.name(), block)));
    widget->setProperty(kServerColorProperty, true);
}

} // namespace

bool setDisplayAttributes(int attr, QWidget *widget)
{
    // -1 has every bit set and would read as reverse, bold and invisible, so it becomes 0. The
    // word 0x5200 gives selection 0x200 (green) with reverse and bold.
    const int word = attr == DisplayAttribute::None ? 0 : attr;
    const int selection = word & DisplayAttribute::ColorMask;
    const bool reverse = word & DisplayAttribute::Reverse;
    if (cursorTraceEnabled()) {
        std::fprintf(
            stderr,
            "AFLD setDisplayAttributes orig=0x%x attr=0x%x col_int=0x%x reverse=%d class=%s objName='%s'\n",
            unsigned(attr), unsigned(word), unsigned(selection), reverse ? 1 : 0,
            widget ? widget->metaObject()->className() : "NULL",
            widget ? widget->objectName().toUtf8().constData() : "");
        std::fflush(stderr);
    }
    if (!widget)
        return true;

    auto *label = qobject_cast<Label *>(widget);
    const bool textField = qobject_cast<LineEdit *>(widget) || qobject_cast<TextEdit *>(widget);
    const bool blueAsText = label && (word & DisplayAttribute::LabelBlueAsText);
    if (label) {
        // Clears colour, underline and bold left by an earlier call; applyTextColor() sets nothing
        // for an invalid colour and would leave the old one.
        label->setStyleSheet(QString());
        label->setFont(labelFont());
    }
    if (!textField)
        applyTextColor(widget, selection, blueAsText);
    if (label)
        applyHeaderColor(label, selection, blueAsText);

    if (word & (DisplayAttribute::Underline | DisplayAttribute::Bold | DisplayAttribute::AlsoBold)) {
        QFont font = widget->font();
        if (word & DisplayAttribute::Underline)
            font.setUnderline(true);
        if (word & (DisplayAttribute::Bold | DisplayAttribute::AlsoBold))
            font.setWeight(QFont::Bold);
        widget->setFont(font);
    }
    if (word & DisplayAttribute::Invisible) {
        // A text edit has no echo mode, so the bit acts on line edits alone. traceFieldText() then
        // masks the text of such a field.
        if (auto *edit = qobject_cast<LineEdit *>(widget))
            edit->setEchoMode(QLineEdit::Password);
    }
    // The word 0 still goes in, which removes an earlier server colour; -1 skips the call and
    // leaves the style sheet as it is.
    if (textField && attr != DisplayAttribute::None)
        applyServerColorStyle(widget, selection, reverse);
    return true;
}
