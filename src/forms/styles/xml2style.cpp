/*
 * Turns a DOM tree into style sheet text in one recursive walk. outputTree() keeps the current
 * selector in m_selector, and appendAttribute() adds one complete rule per attribute to
 * m_styleSheet, so the rules keep document order and the later of two equal ones wins in Qt. Both
 * members outlive a call: a second readXML() on the same object appends to the first text and
 * begins with its last selector. styleSheetFromDocument() takes a new object per document, so
 * nothing carries over.
 */
#include "forms/styles/xml2style.h"

#include "core/settings/localsettings.h"
#include "appearance/styling/stylevalueadaptation.h"
#include "appearance/theme/themeflag.h"

#include <QDomDocument>
#include <QDomElement>
#include <QSet>

namespace {

const QLatin1String styleTag("Style");
const QLatin1String styleAttributeTag("StyleAttribute");
const QLatin1String windowWord("Window");
const QLatin1String formClass("FglForm");
const QLatin1String rowMinHeight("row-min-height");
const QLatin1String fontSizeName("fontSize");
const QLatin1String fontFamilyName("fontFamily");

// The attributes that reach widget properties through "qproperty-" entries.
const QSet<QString> &propertyAttributes()
{
    // Membership decides two things in appendAttribute(): the "qproperty-" prefix and the quotes
    // around the value. A name missing here becomes a plain style sheet property.
    static const QSet<QString> names = {
        // window
        QStringLiteral("windowType"), QStringLiteral("windowState"), QStringLiteral("windowOptionClose"),
        QStringLiteral("windowOptionMinimize"), QStringLiteral("windowOptionMaximize"),
        QStringLiteral("windowSystemMenu"), QStringLiteral("sizable"), QStringLiteral("forceDefaultSettings"),
        // action panel
        QStringLiteral("actionPanelPosition"), QStringLiteral("actionPanelButtonSize"),
        QStringLiteral("actionPanelButtonSpace"), QStringLiteral("actionPanelDecoration"),
        QStringLiteral("actionPanelScroll"), QStringLiteral("actionPanelScrollStep"),
        QStringLiteral("actionPanelHAlign"),
        // ring menu
        QStringLiteral("ringMenuPosition"), QStringLiteral("ringMenuButtonSize"),
        QStringLiteral("ringMenuButtonSpace"), QStringLiteral("ringMenuDecoration"),
        QStringLiteral("ringMenuScroll"), QStringLiteral("ringMenuScrollStep"),
        QStringLiteral("ringMenuHAlign"),
        // bars and messages
        QStringLiteral("toolBarPosition"), QStringLiteral("commentPosition"),
        QStringLiteral("messagePosition"), QStringLiteral("errorMessagePosition"),
        QStringLiteral("statusBarType"), QStringLiteral("hideButtons"),
        // start menu
        QStringLiteral("startMenuPosition"), QStringLiteral("startMenuSize"),
        QStringLiteral("startMenuShortcut"), QStringLiteral("startMenuAccelerator"),
        QStringLiteral("startMenuExecShortcut2"),
        // tables
        QStringLiteral("highlightColor"), QStringLiteral("highlightTextColor"),
        QStringLiteral("highlightCurrentRow"), QStringLiteral("highlightCurrentCell"),
        QStringLiteral("showGrid"), QStringLiteral("headerHidden"), QStringLiteral("resizeFillsEmptySpace"),
        QStringLiteral("scrollTracking"), QStringLiteral("tableType")};
    return names;
}

// A whole number, 0 for anything else.
int wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

XML2Style::XML2Style() = default;

int XML2Style::readXML(const QDomDocument &doc)
{
    outputTree(doc);
    return 1;
}

QString XML2Style::selectorForStyleName(const QString &name)
{
    QString selector = name;
    selector.replace(windowWord, formClass);
    const qsizetype dot = selector.indexOf(QLatin1Char('.'));
    // Splits at the first dot: "Window.main" gives FglForm[style="main"] and "Table.a.b" gives
    // Table[style="a.b"]. A leading dot (index 0) or no dot (-1) leaves the name as a selector of
    // its own.
    if (dot > 0)
        return QStringLiteral("%1[style=\"%2\"]").arg(selector.left(dot), selector.mid(dot + 1));
    return selector;
}

void XML2Style::outputTree(const QDomNode &domNode)
{
    for (QDomNode node = domNode.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull())
            continue;
        if (element.tagName() == styleTag) {
            m_selector = selectorForStyleName(element.attribute(QStringLiteral("name")));
        } else if (element.tagName() == styleAttributeTag) {
            QString name = element.attribute(QStringLiteral("name"));
            // The replacement is case-sensitive, so "windowType" stays as it is and is still found
            // in propertyAttributes().
            name.replace(windowWord, formClass);
            const QString value = element.attribute(QStringLiteral("value"));
            if (name == rowMinHeight) {
                // The row height goes to the local settings as a side effect of the walk and
                // yields no rule. A value such as "20px" is no whole number and sets 0.
                NYX::setTableRowHeight(wholeNumber(value));
                continue;
            }
            appendAttribute(name, value);
        }
        // Descends into elements of other names too, which is how styles below a root or grouping
        // element are reached. The selector is not restored on the way back up.
        outputTree(element);
    }
}

// Writes one rule for the current selector. With the selector Edit, fontSize 12 gives Edit {
// font-size: 12px }; with FglForm, toolBarPosition top gives FglForm { qproperty-toolBarPosition:
// "top" }.
void XML2Style::appendAttribute(const QString &name, const QString &value)
{
    QString property = name;
    QString shown = value;
    bool quoted = false;
    if (propertyAttributes().contains(name)) {
        property = QStringLiteral("qproperty-") + name;
        quoted = true;
    } else if (name == fontSizeName) {
        property = QStringLiteral("font-size");
        shown = value + QLatin1String("px");
    } else if (name == fontFamilyName) {
        property = QStringLiteral("font-family");
    }
    // Comes after the renaming, so the adaptation gets the final property name and the value with
    // its unit.
    if (themeIsDark())
        shown = adaptStyleValueToTheme(m_selector, property, shown);
    const QString rule = quoted ? QStringLiteral("%1 { %2: \"%3\" } \n") : QStringLiteral("%1 { %2: %3 } \n");
    // The three texts are filled in by one arg() call, so a "%1" inside a value is not taken for a
    // placeholder.
    m_styleSheet += rule.arg(m_selector, property, shown);
}

QString styleSheetFromDocument(const QDomDocument &doc)
{
    // The translator is a QWidget, so a QApplication must exist and the call belongs on the GUI
    // thread.
    XML2Style style;
    style.readXML(doc);
    return style.getStyleSheet();
}
