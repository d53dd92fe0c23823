/*
 * Turns one FormField element of a form layout into a field descriptor or a finished widget.
 * createFormWidget picks a builder by the tag of the element's first child. The builder creates
 * the widget, copies identity and settings from the two elements and applies tooltip, visibility
 * and size, largely through shared helpers. Order matters inside the builders, because helpers and
 * later steps read back what was set before: object name, column name, character width and SQL
 * type code. Sizes come from character counts, font metrics and the field size factor, or directly
 * from pixel attributes.
 */
#include "widgets/factory/widgetfactory.h"

#include "core/log/functiontrace.h"
#include "core/settings/localsettings.h"
#include "core/values/sqltypes.h"
#include "widgets/columns/columnsettings.h"
#include "widgets/fields/button.h"
#include "widgets/fields/buttonedit.h"
#include "widgets/fields/checkbox.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/dateedit.h"
#include "widgets/fields/edit.h"
#include "widgets/fields/formfield.h"
#include "widgets/fields/label.h"
#include "widgets/fields/progressbar.h"
#include "widgets/fields/textedit.h"
#include "widgets/fields/webview.h"
#include "widgets/formwindowinfo.h"
#include "appearance/theme/colorroles.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>

namespace WidgetHelper {

namespace {

const char kTraceClass[] = "WidgetHelper";
const char kTraceArguments[] = "const QDomElement& formField, QWidget *parent";
const char kTraceArgumentsTight[] = "const QDomElement& formField,QWidget *parent";
const QLatin1String kFormWindowName("FGLFORM");
// The one column name for which createImage() builds the brand block instead of an empty picture.
const QLatin1String kBrandLogoColumn("korvel_logo");

// Height of one form row in pixels; several builders multiply it by the row count, so three rows
// give 63.
constexpr int kRowHeight = 21;
constexpr int kWidthPadding = 10;
constexpr int kMaxButtonWidth = 10000;
constexpr int kTextEditHeightPadding = 6;
// Handed to readHideColumn() so that "nothing stored" can be told from a stored 0, which means the
// column is shown.
constexpr int kNoStoredValue = -1;

const QLatin1String kDecimalFormat("######&.&&");
const QLatin1String kButtonEditDecimalFormat("######&.&&&&&&&&&&&&&&&&");

// The brand block of the "korvel_logo" image.
constexpr int kBrandMargin = 10;
constexpr int kBrandNumberPointSize = 100;
constexpr int kBrandNumberWeight = 300;
constexpr int kBrandSpacing = 10;
constexpr int kBrandLogoHeight = 80;
// Spare height is shared 2 to 3 between the space above and below, so the block sits a little
// above the middle: of 100 spare pixels 40 go above and 60 below.
constexpr int kBrandTopStretch = 2;
constexpr int kBrandBottomStretch = 3;

// The FormField element (F) and its widget element (W).
struct FieldElements
{
    QDomElement field;
    QDomElement widget;

    // A first child that is not an element, such as text or an XML comment, converts to a null
    // element, whose tag name and attributes all read as empty.
    explicit FieldElements(const QDomElement &formField)
        : field(formField)
        , widget(formField.firstChild().toElement())
    {
    }

    // A null widget element, which a FormField without children also gives, counts as "BlankLine"
    // and so ends up in createLabel().
    QString kind() const
    {
        return widget.tagName().isEmpty() ? QStringLiteral("BlankLine") : widget.tagName();
    }
};

// Missing and empty attributes both come back as an empty string. Callers that must tell them
// apart ask hasAttribute() as well.
QString text(const QDomElement &element, const char *name)
{
    return element.attribute(QLatin1String(name));
}

// Text that is not a whole decimal number gives 0, so "12px" reads as 0 and not as 12.
int number(const QDomElement &element, const char *name)
{
    return text(element, name).toInt(nullptr, 10);
}

// The text has to parse as a number: "1" and "-1" are set, while "0", a missing attribute and the
// word "true" are not.
bool flag(const QDomElement &element, const char *name)
{
    return number(element, name) != 0;
}

void trace(const char *method, const char *arguments = kTraceArguments)
{
    NYX::traceFunction(kTraceClass, method, arguments);
}

// A missing, zero or negative height counts as one row, so heights computed from it cannot
// collapse to nothing.
int rows(const QDomElement &widget)
{
    return qMax(1, number(widget, "height"));
}

// K x A x w, with A the average character width of the widget's font and K the field size factor.
double characterPixels(const QWidget *widget, int characters)
{
    return NYX::fieldSizeFactor() * QFontMetrics(widget->font()).averageCharWidth() * characters;
}

// The padding is added before the cut to whole pixels. With a factor of 1.1, an average character
// width of 7 and 5 characters, 38.5 + 10 = 48.5 becomes 48.
int fieldPixelWidth(const QWidget *widget, int characters)
{
    return int(characterPixels(widget, characters) + kWidthPadding);
}

// Without a parent, or directly on the form window, the width is fixed so that a layout cannot
// change it. Under any other enabled parent the edit only gets a starting size of one row's
// height, and under a disabled parent its size is left alone.
void applyEditWidth(QWidget *edit, QWidget *parent, int characters)
{
    // Measured with the edit's own font, so a font change after this call does not alter the
    // width.
    const int width = fieldPixelWidth(edit, characters);
    if (!parent || parent->accessibleName() == kFormWindowName)
        edit->setFixedWidth(width);
    else if (parent->isEnabled())
        edit->resize(width, kRowHeight);
}

// The user's column settings of a form may hide the field; "hidden" hides it always.
void applyHideRule(QWidget *widget, QWidget *parent, const QString &colName, bool noshow, bool hidden)
{
    // Stored column settings and noshow count only when the parent leads to a form; without one,
    // only the hidden flag can hide the widget.
    if (const FormWindowInfo *form = formWindowInfo(static_cast<QObject *>(parent))) {
        const int stored = readHideColumn(form, colName, kNoStoredValue);
        // The user's choice wins over the layout's noshow: a stored 1 hides the column, a stored 0
        // keeps it visible even with noshow set, and noshow decides only when nothing is stored.
        if (stored > 0 || (stored == kNoStoredValue && noshow))
            widget->hide();
    }
    // Stands outside the form check, so a stored 0 cannot bring back a field the layout declares
    // hidden.
    if (hidden)
        widget->hide();
}

void applyToolTip(QWidget *widget, const QDomElement &w)
{
    const QString comments = text(w, "comments");
    if (!comments.isEmpty())
        widget->setToolTip(comments);
}

bool isDecimalKind(int typeCode)
{
    return typeCode == NYX::SqlType::Float || typeCode == NYX::SqlType::SmallFloat ||
           typeCode == NYX::SqlType::Decimal;
}

bool isUnsetScreenFormat(const QString &screenFormat)
{
    return screenFormat.isEmpty() || screenFormat == QLatin1String("-1");
}

bool isDefaultScreenFormat(const QString &screenFormat)
{
    return screenFormat == QLatin1String("-") || screenFormat == QLatin1String("--");
}

// Picks the display format of an Edit. Only the floating-point and decimal types get one; other
// types return an empty format even if the layout names one. The local "screenFormat" setting
// comes first: empty or "-1" falls back to the layout's attribute, "-" or "--" selects the
// built-in decimal format, and any other text is itself the format.
QString editFormat(int typeCode, const QString &formatAttribute)
{
    if (!isDecimalKind(typeCode))
        return QString();
    const QString screenFormat = NYX::readLocalSetting(QString(), QStringLiteral("screenFormat"));
    if (isUnsetScreenFormat(screenFormat))
        return formatAttribute;
    if (isDefaultScreenFormat(screenFormat))
        return kDecimalFormat;
    return screenFormat;
}

// Follows the same setting as editFormat(), but takes no layout attribute, so an unset setting
// leaves the format empty. Its built-in format allows more decimal places.
QString buttonEditFormat(int typeCode)
{
    if (!isDecimalKind(typeCode))
        return QString();
    const QString screenFormat = NYX::readLocalSetting(QString(), QStringLiteral("screenFormat"));
    if (isUnsetScreenFormat(screenFormat))
        return QString();
    if (isDefaultScreenFormat(screenFormat))
        return kButtonEditDecimalFormat;
    return screenFormat;
}

// The qualified name goes into the accessible name and the column name into the object name.
// applyEditWidth() recognises the form window by its accessible name, so the two must not be
// swapped.
void setIdentity(QWidget *widget, const QDomElement &f)
{
    widget->setAccessibleName(text(f, "name"));
    widget->setObjectName(text(f, "colName"));
}

// Must run before setAutocomplete(), applyEditWidth() and applyHideRule(), which use the object
// name, the width in characters and the column name set here.
void setLineEditIdentity(LineEdit *edit, const FieldElements &e)
{
    setIdentity(edit, e.field);
    edit->name = text(e.field, "name");
    edit->colName = text(e.field, "colName");
    edit->sqlTabName = text(e.field, "sqlTabName");
    edit->width = number(e.widget, "width");
    edit->shift = text(e.widget, "shift");
}

// lineFormat must hold exactly two %s, first for the object name and then for the value, since it
// goes straight to fprintf.
void setAutocomplete(LineEdit *edit, const QDomElement &w, const char *lineFormat)
{
    // Asks for the attribute itself, because an attribute that is present but empty must still set
    // the property.
    if (!w.hasAttribute(QStringLiteral("autocomplete")))
        return;
    const QString value = text(w, "autocomplete");
    edit->setProperty("autocomplete", value);
    std::fprintf(stderr, lineFormat, edit->objectName().toUtf8().constData(), value.toUtf8().constData());
}

// Fills the label with a large number above a logo, both centred. The layout and the two inner
// labels are children of the outer label and are deleted with it.
void buildBrandBlock(Label *label, int width, int height)
{
    label->setStyleSheet(QStringLiteral("background-color: %1;").arg(windowBackgroundColor().name()));
    label->setFixedSize(width, height);
    auto *layout = new QVBoxLayout(label);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(0);
    layout->setContentsMargins(kBrandMargin, kBrandMargin, kBrandMargin, kBrandMargin);

    auto *number = new QLabel(QStringLiteral("12"), label);
    QFont font(QStringLiteral("Open Sans"));
    font.setPointSize(kBrandNumberPointSize);
    font.setWeight(QFont::Weight(kBrandNumberWeight));
    number->setFont(font);
    number->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(brandAccentColor().name()));
    number->setAlignment(Qt::AlignCenter);

    auto *logo = new QLabel(label);
    const QPixmap picture(QStringLiteral(":pics/KORVEL_12_logo.png"));
    // A null pixmap cannot be scaled. If the picture does not load, the logo label stays empty and
    // the number is still shown.
    if (!picture.isNull())
        logo->setPixmap(picture.scaledToHeight(kBrandLogoHeight, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral("background: transparent;"));

    layout->addStretch(kBrandTopStretch);
    layout->addWidget(number);
    layout->addSpacing(kBrandSpacing);
    layout->addWidget(logo);
    layout->addStretch(kBrandBottomStretch);
}

} // namespace

// Reads only the FormField element's own attributes, never its widget child, so the descriptor is
// the same whatever widget kind the field has.
FormField *createFormField(const QDomElement &formField, QObject *parent)
{
    NYX::traceFunction(kTraceClass, "createFormField", "const QDomElement& formField, QObject *parent");
    auto *field = new FormField(parent);
    field->setName(text(formField, "name"));
    field->setColName(text(formField, "colName"));
    field->setSqlTabName(text(formField, "sqlTabName"));
    field->setSqlType(text(formField, "sqlType"));
    field->setHidden(flag(formField, "hidden"));
    field->setNoEntry(flag(formField, "noEntry"));
    field->setNotNull(flag(formField, "notNull"));
    field->setRequired(flag(formField, "required"));
    field->setFieldId(number(formField, "fieldId"));
    field->setTabIndex(number(formField, "tabIndex"));
    field->setDefaultValue(text(formField, "defaultValue"));
    field->setNoshow(flag(formField, "noshow"));
    return field;
}

// The tag comparison is case-sensitive, so "edit" would not match "Edit" and would give the plain
// QWidget at the end. Each builder takes the two elements apart again, which is cheap because
// QDomElement copies refer to the same node.
QWidget *createFormWidget(const QDomElement &formField, QWidget *parent)
{
    trace("createFormWidget");
    const QString kind = FieldElements(formField).kind();
    if (kind == QLatin1String("Label") || kind == QLatin1String("RipLabel") ||
        kind == QLatin1String("BlankLine"))
        return createLabel(formField, parent);
    if (kind == QLatin1String("Edit"))
        return createEdit(formField, parent);
    if (kind == QLatin1String("ButtonEdit"))
        return createButtonEdit(formField, parent);
    if (kind == QLatin1String("DateEdit"))
        return createDateEdit(formField, parent);
    if (kind == QLatin1String("TextEdit"))
        return createTextEdit(formField, parent);
    if (kind == QLatin1String("Image")) {
        QWidget *image = createImage(formField, parent);
        // Done here and not in createImage(), so a direct call to that builder does not enable the
        // image.
        image->setEnabled(true);
        return image;
    }
    if (kind == QLatin1String("Button"))
        return createButton(formField, parent);
    if (kind == QLatin1String("Browser"))
        return createWebView(formField, parent);
    if (kind == QLatin1String("ComboBox"))
        return createComboBox(formField, parent);
    if (kind == QLatin1String("CheckBox"))
        return createCheckBox(formField, parent);
    if (kind == QLatin1String("ProgressBar"))
        return createProgressBar(formField, parent);
    return new QWidget(parent);
}

QWidget *createLabel(const QDomElement &formField, QWidget *parent)
{
    trace("createLabel");
    const FieldElements e(formField);
    auto *label = new Label(parent);
    const QString name = text(e.field, "name");
    // Names in the "formonly." table, in any letter case, get no accessible name: "FormOnly.total"
    // leaves it empty. The name member keeps the full text either way.
    label->setAccessibleName(name.toLower().startsWith(QLatin1String("formonly.")) ? QString() : name);
    label->setObjectName(text(e.field, "colName"));
    label->name = name;
    label->colName = text(e.field, "colName");
    label->sqlTabName = text(e.field, "sqlTabName");
    label->width = number(e.widget, "width");
    label->hidden = flag(e.field, "hidden");
    label->noshow = flag(e.field, "noshow");
    label->nohidemenu = flag(e.field, "nohidemenu");
    applyToolTip(label, e.widget);
    // Comes after the members are filled, because the rule is fed from them.
    applyHideRule(label, parent, label->colName, label->noshow, label->hidden);
    return label;
}

QWidget *createEdit(const QDomElement &formField, QWidget *parent)
{
    trace("createEdit");
    const FieldElements e(formField);
    auto *edit = new Edit(parent);
    setLineEditIdentity(edit, e);
    edit->scroll = flag(e.widget, "scroll");

    const bool noEntry = flag(e.field, "noEntry");
    edit->setNoEntry(noEntry);
    // The flag is also kept as a dynamic property, where it can be read through
    // QObject::property() without knowing the class.
    edit->setProperty("noEntry", noEntry);

    edit->autoNext = flag(e.widget, "autoNext");
    edit->setSqlType(text(e.field, "sqlType"));
    edit->defaultValue = text(e.field, "defaultValue");
    edit->noshow = flag(e.field, "noshow");

    setAutocomplete(edit, e.widget, "DEBUG nwidgets: SET autocomplete property on %s = %s\n");
    applyToolTip(edit, e.widget);
    // In a Qt input mask a blank is a literal character, so blanks around the picture would become
    // part of the mask. An empty picture gives an empty mask, which means free input.
    edit->picture = text(e.widget, "picture").trimmed();
    edit->setInputMask(edit->picture);

    // Needs the SQL type set above, since the type code decides whether the field gets a format at
    // all.
    edit->format = editFormat(edit->sqlTypeCode(), text(e.widget, "format"));
    applyEditWidth(edit, parent, edit->width);
    applyHideRule(edit, parent, edit->colName, edit->noshow, flag(e.field, "hidden"));
    return edit;
}

QWidget *createButtonEdit(const QDomElement &formField, QWidget *parent)
{
    trace("createButtonEdit", kTraceArgumentsTight);
    const FieldElements e(formField);
    // The image goes in through the constructor because it decides there whether the field has a
    // button.
    auto *edit = new ButtonEdit(text(e.widget, "image"), parent);
    setLineEditIdentity(edit, e);
    edit->scroll = flag(e.widget, "scroll");
    edit->setButtonKey(text(e.widget, "action"));
    edit->setNoEntry(flag(e.field, "noEntry"));

    edit->autoNext = flag(e.widget, "autoNext");
    edit->setSqlType(text(e.field, "sqlType"));
    edit->defaultValue = text(e.field, "defaultValue");
    // Asked for only after setSqlType(), as the type code selects the format. The widget's format
    // attribute is not consulted.
    edit->format = buttonEditFormat(edit->sqlTypeCode());

    applyToolTip(edit, e.widget);
    setAutocomplete(edit, e.widget, "DEBUG nwidgets createButtonEdit: SET autocomplete on %s = %s\n");
    edit->picture = text(e.widget, "picture");
    edit->setInputMask(edit->picture);

    applyEditWidth(edit, parent, edit->width);
    applyHideRule(edit, parent, edit->colName, flag(e.field, "noshow"), flag(e.field, "hidden"));
    return edit;
}

QWidget *createDateEdit(const QDomElement &formField, QWidget *parent)
{
    trace("createDateEdit", kTraceArgumentsTight);
    const FieldElements e(formField);
    auto *edit = new DateEdit(parent);
    setLineEditIdentity(edit, e);
    edit->setNoEntry(flag(e.widget, "noEntry"));

    edit->autoNext = flag(e.widget, "autoNext");
    edit->setSqlType(text(e.field, "sqlType"));
    edit->defaultValue = text(e.field, "defaultValue");

    applyToolTip(edit, e.widget);
    edit->picture = text(e.widget, "picture");
    edit->setInputMask(edit->picture);

    // Uses the character count that setLineEditIdentity() stored in the edit.
    applyEditWidth(edit, parent, edit->width);
    applyHideRule(edit, parent, edit->colName, flag(e.field, "noshow"), flag(e.field, "hidden"));
    return edit;
}

QWidget *createTextEdit(const QDomElement &formField, QWidget *parent)
{
    trace("createTextEdit");
    const FieldElements e(formField);
    auto *edit = new TextEdit(parent);
    setIdentity(edit, e.field);
    edit->setProperty("style", text(e.widget, "style"));
    edit->name = text(e.field, "name");
    edit->colName = text(e.field, "colName");
    edit->sqlTabName = text(e.field, "sqlTabName");

    QString stretch = text(e.widget, "stretch").toLower();
    // A missing attribute means "none", which fixes both dimensions below.
    if (!e.widget.hasAttribute(QStringLiteral("stretch")))
        stretch = QStringLiteral("none");
    if (stretch == QLatin1String("both"))
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    else if (stretch == QLatin1String("y"))
        edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    else if (stretch == QLatin1String("x"))
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    edit->stretch = stretch;
    // Set for every value other than "none".
    edit->stretchFlag = stretch != QLatin1String("none");

    edit->setWantTabs(flag(e.widget, "wantTabs"));
    const QString wantReturns = text(e.widget, "wantReturns");
    // Return keys are wanted unless the layout switches them off: a missing attribute gives true
    // and "0" gives false. Tabs work the other way round and need an explicit non-zero value.
    edit->setWantReturns(wantReturns.isEmpty() || flag(e.widget, "wantReturns"));
    edit->defaultValue = text(e.field, "defaultValue");

    const QString scrollBars = text(e.widget, "scrollBars").toLower();
    if (scrollBars == QLatin1String("both") || scrollBars == QLatin1String("x")) {
        // While lines wrap at the widget's edge there is nothing to scroll sideways, so wrapping
        // has to go off for the horizontal bar to be of use.
        edit->setLineWrapMode(QTextEdit::NoWrap);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    if (scrollBars == QLatin1String("both") || scrollBars == QLatin1String("y"))
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    applyToolTip(edit, e.widget);
    applyHideRule(edit, parent, edit->colName, flag(e.field, "noshow"), flag(e.field, "hidden"));

    const int pixelWidth = fieldPixelWidth(edit, number(e.widget, "width"));
    // Three rows at a line spacing of 16 give 3 * 16 + 6 = 54 pixels.
    const int textHeight = rows(e.widget) * QFontMetrics(edit->font()).lineSpacing() + kTextEditHeightPadding;
    // A direction that may stretch gets its computed size as a minimum, the other one as a fixed
    // size. This matches the size policies chosen above.
    if (stretch == QLatin1String("none")) {
        edit->setFixedHeight(textHeight);
        edit->setFixedWidth(pixelWidth);
    } else if (stretch == QLatin1String("both")) {
        edit->setMinimumSize(pixelWidth, textHeight);
    } else if (stretch == QLatin1String("y")) {
        edit->setMinimumHeight(textHeight);
        edit->setFixedWidth(pixelWidth);
    } else if (stretch == QLatin1String("x")) {
        // A field that stretches only sideways is measured in form rows instead of text lines:
        // three rows give 63 pixels.
        edit->setFixedHeight(rows(e.widget) * kRowHeight);
        edit->setMinimumWidth(pixelWidth);
    }

    edit->shift = text(e.widget, "shift");
    edit->setNoEntry(flag(e.widget, "noEntry"));
    edit->autoNext = flag(e.widget, "autoNext");
    edit->setSqlType(text(e.field, "sqlType"));
    return edit;
}

QWidget *createImage(const QDomElement &formField, QWidget *parent)
{
    trace("createImage");
    const FieldElements e(formField);
    const QString name = text(e.field, "name");
    const QString colName = text(e.field, "colName");
    const QString tabName = text(e.field, "sqlTabName");
    const bool hidden = flag(e.field, "hidden");
    const int pixelWidth = number(e.widget, "pixelWidth");
    const int pixelHeight = number(e.widget, "pixelHeight");
    std::fprintf(stderr, ">>> createImage: name=%s colName=%s tabName=%s w=%d h=%d hidden=%d\n",
                 name.toUtf8().constData(), colName.toUtf8().constData(), tabName.toUtf8().constData(),
                 pixelWidth, pixelHeight, hidden ? 1 : 0);

    auto *label = new Label(parent);
    setIdentity(label, e.field);
    label->name = name;
    label->colName = colName;
    label->sqlTabName = tabName;
    // Holds pixels here, while createLabel() stores a number of characters in the same member.
    label->width = pixelWidth;
    label->setImage(true);
    label->autoScale = flag(e.widget, "autoScale");
    label->action = text(e.widget, "action");
    applyToolTip(label, e.widget);
    if (hidden)
        label->hide();

    // An ordinary image starts with an empty pixmap at its final size and is returned hidden,
    // whatever the hidden flag says. The brand block has its content at once and stays visible
    // unless that flag is set.
    if (colName != kBrandLogoColumn) {
        label->setPixmap(QPixmap());
        label->setFixedSize(pixelWidth, pixelHeight);
        label->pixelWidth = pixelWidth;
        label->pixelHeight = pixelHeight;
        label->hide();
    } else {
        buildBrandBlock(label, pixelWidth, pixelHeight);
    }
    return label;
}

QWidget *createButton(const QDomElement &formField, QWidget *parent)
{
    trace("createButton");
    const FieldElements e(formField);
    auto *button = new Button(parent);
    button->action = text(e.widget, "action");
    setIdentity(button, e.field);
    button->name = text(e.field, "name");
    button->colName = text(e.field, "colName");
    button->defaultValue = text(e.field, "defaultValue");
    applyToolTip(button, e.widget);
    if (flag(e.field, "hidden"))
        button->hide();

    const int characters = number(e.widget, "width");
    int width = int(characterPixels(button, characters));
    // Only a one-character button gets the padding. With a factor of 1 and an average character
    // width of 7 it becomes 17 pixels wide, while ten characters give 70.
    if (characters == 1)
        width += kWidthPadding;
    // A negative character count ends as width 0.
    button->setFixedWidth(qBound(0, width, kMaxButtonWidth));
    return button;
}

QWidget *createWebView(const QDomElement &formField, QWidget *parent)
{
    trace("createWebView");
    const FieldElements e(formField);
    auto *view = new WebView(parent);
    setIdentity(view, e.field);
    view->name = text(e.field, "name");
    view->colName = text(e.field, "colName");
    view->defaultValue = text(e.field, "defaultValue");
    applyToolTip(view, e.widget);
    const QString url = text(e.widget, "url");
    if (!url.isEmpty())
        view->showValue(url);
    if (flag(e.field, "hidden"))
        view->hide();

    const int pixelWidth = number(e.widget, "pixelWidth");
    const int pixelHeight = number(e.widget, "pixelHeight");
    // A positive pixel width takes precedence over the width in characters, which is then ignored.
    view->setFixedWidth(pixelWidth > 0 ? pixelWidth : fieldPixelWidth(view, number(e.widget, "width")));
    // Without a pixel height the row count decides: a height of 4 gives 84 pixels, and a missing
    // one gives a single row of 21.
    if (pixelHeight > 0)
        view->setFixedHeight(pixelHeight);
    else
        view->setFixedHeight(number(e.widget, "height") > 0 ? rows(e.widget) * kRowHeight : kRowHeight);
    return view;
}

QWidget *createComboBox(const QDomElement &formField, QWidget *parent)
{
    trace("createComboBox");
    const FieldElements e(formField);
    auto *combo = new ComboBox(parent);
    combo->colName = text(e.field, "colName");
    combo->sqlTabName = text(e.field, "sqlTabName");
    combo->defaultValue = text(e.field, "defaultValue");
    setIdentity(combo, e.field);
    applyToolTip(combo, e.widget);
    // Walks all child nodes and skips those not named "Item", which also passes over text and XML
    // comments. Items keep their document order.
    for (QDomNode node = e.widget.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.nodeName() != QLatin1String("Item"))
            continue;
        const QDomElement item = node.toElement();
        // The "name" attribute is the first argument, and "text" travels with the item as its
        // QVariant.
        combo->addItem(text(item, "name"), QVariant(text(item, "text")));
    }
    if (flag(e.field, "hidden"))
        combo->hide();
    combo->setFixedWidth(fieldPixelWidth(combo, number(e.widget, "width")));
    combo->setFixedHeight(rows(e.widget) * kRowHeight);
    return combo;
}

QWidget *createCheckBox(const QDomElement &formField, QWidget *parent)
{
    trace("createCheckBox");
    const FieldElements e(formField);
    auto *box = new CheckBox(text(e.widget, "text"), parent);
    setIdentity(box, e.field);
    box->defaultValue = text(e.field, "defaultValue");
    const QString checked = text(e.widget, "valueChecked");
    const QString unchecked = text(e.widget, "valueUnchecked");
    // Empty attributes are not passed on, so the box keeps the values it already has.
    if (!checked.isEmpty())
        box->setCheckedValue(checked);
    if (!unchecked.isEmpty())
        box->setUncheckedValue(unchecked);
    // The constructor leaves the box partially checked. Switching tristate off does not change the
    // current state, so a notNull field is also set to unchecked explicitly.
    if (flag(e.field, "notNull")) {
        box->setTristate(false);
        box->setCheckState(Qt::Unchecked);
    }
    box->setFixedHeight(rows(e.widget) * kRowHeight);
    applyToolTip(box, e.widget);
    box->setFixedWidth(fieldPixelWidth(box, number(e.widget, "width")));
    return box;
}

QWidget *createProgressBar(const QDomElement &formField, QWidget *parent)
{
    trace("createProgressBar");
    const FieldElements e(formField);
    auto *bar = new ProgressBar(parent);
    setIdentity(bar, e.field);
    // Bounds missing from the layout read as 0.
    bar->setMinimum(number(e.widget, "valueMin"));
    bar->setMaximum(number(e.widget, "valueMax"));
    bar->setFixedHeight(rows(e.widget) * kRowHeight);
    applyToolTip(bar, e.widget);
    if (flag(e.field, "hidden"))
        bar->hide();
    bar->setFixedWidth(fieldPixelWidth(bar, number(e.widget, "width")));
    return bar;
}

} // namespace WidgetHelper
