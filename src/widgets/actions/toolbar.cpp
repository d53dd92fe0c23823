/*
 * Builds a tool bar from an XML document: the root's attributes set button style and visibility,
 * then its child elements become separators and disabled actions. Each action goes both to the Qt
 * tool bar, which shows it, and to the item list, which the lookup by name searches. Parsing
 * appends, so a second document adds to the entries of the first.
 */
#include "widgets/actions/toolbar.h"

#include "widgets/actions/action.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

const QLatin1String toolBarTag("ToolBar");
const QLatin1String itemTag("ToolBarItem");
const QLatin1String separatorTag("ToolBarSeparator");

const QLatin1String textPositionAttribute("buttonTextPosition");
const QLatin1String iconHiddenAttribute("iconHidden");
const QLatin1String textHiddenAttribute("buttonTextHidden");
const QLatin1String hiddenAttribute("hidden");
const QLatin1String textBeside("beside");
const QLatin1String textUnder("under");

// Whole numbers in base 10; anything else counts as 0.
int integerAttribute(const QDomElement &element, QLatin1String name)
{
    bool ok = false;
    const int value = element.attribute(name).toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

ToolBar::ToolBar(QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBar"));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setIconSize(QSize(iconEdge, iconEdge));
}

Action *ToolBar::item(const QString &name) const
{
    for (Action *action : m_items) {
        if (action->name() == name)
            return action;
    }
    return nullptr;
}

void ToolBar::parseFile(const QDomDocument &xmlToolBar)
{
    parseElement(xmlToolBar.documentElement());
}

void ToolBar::parseElement(const QDomElement &element)
{
    if (element.isNull())
        return;
    if (element.tagName() == toolBarTag)
        applyToolBarAttributes(element);
    // Only direct children are read; an entry nested deeper is skipped.
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == separatorTag) {
            addSeparator();
        } else if (child.tagName() == itemTag) {
            auto *action = new Action(child.attribute(QStringLiteral("name")),
                                      child.attribute(QStringLiteral("text")), this);
            action->setImage(child.attribute(QStringLiteral("image")));
            action->setComment(child.attribute(QStringLiteral("comment")));
            action->setEnabled(false);
            addAction(action);
            m_items.append(action);
        }
    }
}

void ToolBar::applyToolBarAttributes(const QDomElement &element)
{
    const QString textPosition = element.attribute(textPositionAttribute);
    if (textPosition == textBeside)
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    else if (textPosition == textUnder)
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The order sets the precedence, since each call replaces the style set before it: iconHidden
    // overrides buttonTextPosition, and buttonTextHidden overrides both. With both hidden
    // attributes at 1 the buttons show icons only.
    if (integerAttribute(element, iconHiddenAttribute) != 0)
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (integerAttribute(element, textHiddenAttribute) != 0)
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (integerAttribute(element, hiddenAttribute) != 0) {
        // The flag is kept apart from the widget's own visibility, so the document's wish stays
        // known after someone shows the tool bar again. A later document without the attribute
        // does not reset it.
        m_hiddenByDocument = true;
        hide();
    }
}
