/*
 * Turns the direct children of an XML root element into Action objects. parseFile() walks the
 * children and parseElement() picks a parser by tag name, skipping unknown tags. The parsers put
 * each action they create into m_actions through append(), but only those from "ActionDefault"
 * elements are also in the list parseFile() returns. The form is the parent of the actions.
 */
#include "widgets/actions/actions.h"

#include "widgets/actions/action.h"
#include "widgets/actions/keysequencetext.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QKeySequence>
#include <QWidget>

namespace {

const QLatin1String actionDefaultTag("ActionDefault");
const QLatin1String iconTag("Icon");
const QLatin1String shortcutTag("Shortcut");

const QLatin1String nameAttribute("name");
const QLatin1String textAttribute("text");
const QLatin1String imageAttribute("image");
const QLatin1String iconAttribute("icon");
const QLatin1String shortcutAttribute("shortcut");
const QLatin1String defaultViewAttribute("defaultView");
const char *const acceleratorAttributes[] = {"acceleratorName", "acceleratorName2", "acceleratorName3",
                                             "acceleratorName4"};

const QChar textSeparator(QLatin1Char(','));

} // namespace

Actions::Actions(QWidget *form, QObject *parent)
    : QObject(parent ? parent : form)
    , m_form(form)
{
}

// A document without a root yields an empty list. A second call adds to m_actions without clearing
// it.
QList<Action *> Actions::parseFile(const QDomDocument &xmlActions)
{
    QList<Action *> actionDefaults;
    const QDomElement root = xmlActions.documentElement();
    for (QDomElement element = root.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        parseElement(element, &actionDefaults);
    }
    return actionDefaults;
}

void Actions::parseElement(const QDomElement &element, QList<Action *> *actionDefaults)
{
    const QString tag = element.tagName();
    if (tag == actionDefaultTag)
        actionDefaults->append(parseActionDefault(element));
    else if (tag == iconTag)
        parseIcon(element);
    else if (tag == shortcutTag)
        parseShortcut(element);
}

Action *Actions::parseActionDefault(const QDomElement &element)
{
    auto *action = new Action(element.attribute(nameAttribute), element.attribute(textAttribute), m_form);
    QList<QKeySequence> sequences;
    for (int slot = 1; slot <= Action::acceleratorSlots; ++slot) {
        const QKeySequence sequence =
            keySequenceFromText(element.attribute(QLatin1String(acceleratorAttributes[slot - 1])));
        // An empty sequence leaves its slot unused, and later ones keep their numbers: with only
        // the first and third attributes set, slots 1 and 3 are in use and two shortcuts result.
        if (sequence.isEmpty())
            continue;
        // The portable form is stored instead of the attribute's own text, so it does not depend
        // on the user's language.
        action->setAccelerator(slot, sequence.toString(QKeySequence::PortableText));
        sequences.append(sequence);
    }
    // Has to follow the loop, because each setAccelerator() call replaces the shortcut list with
    // one rebuilt from the slot texts.
    action->setShortcuts(sequences);
    const QString image = element.attribute(imageAttribute);
    if (!image.isEmpty())
        action->setImage(image);
    const QString defaultView = element.attribute(defaultViewAttribute);
    // Without the attribute the action keeps the "auto" set by its constructor.
    if (!defaultView.isEmpty())
        action->setDefaultView(defaultView);
    append(action);
    return action;
}

void Actions::parseIcon(const QDomElement &element)
{
    const QString text = element.attribute(textAttribute);
    const QString icon = element.attribute(iconAttribute);
    if (!text.contains(textSeparator)) {
        QString name = element.attribute(nameAttribute);
        if (name.isEmpty())
            name = text;
        auto *action = new Action(name.toLower(), text, m_form);
        if (!icon.isEmpty())
            action->setImage(icon);
        append(action);
        return;
    }
    // A text with commas makes one action per piece, all with the same icon, and the name
    // attribute is not read: "Ok,Cancel" gives "ok" and "cancel". Pieces are used as they stand,
    // blanks included.
    const QStringList pieces = text.split(textSeparator);
    for (const QString &piece : pieces) {
        auto *action = new Action(piece.toLower(), piece, m_form);
        if (!icon.isEmpty())
            action->setImage(icon);
        qDebug() << "action" << action;
        append(action);
    }
}

void Actions::parseShortcut(const QDomElement &element)
{
    const QString name = element.attribute(nameAttribute);
    const QString text = element.attribute(textAttribute);
    const QString shortcut = element.attribute(shortcutAttribute);
    Action *action = nullptr;
    // A named element stores its shortcut in slot 2 and leaves slot 1 unused; an unnamed one takes
    // its name from the lowercased text and uses slot 1.
    if (!name.isEmpty()) {
        action = new Action(name, text, m_form);
        action->setAcceleratorName2(shortcut);
    } else {
        action = new Action(text.toLower(), text, m_form);
        action->setAcceleratorName(shortcut);
        // Reads the text in the platform's native notation and replaces the list
        // setAcceleratorName() has just built, so it must come second. A later checkAccelerators()
        // goes back to the slot text.
        action->setShortcut(QKeySequence(shortcut, QKeySequence::NativeText));
    }
    append(action);
}

void Actions::append(Action *action)
{
    m_actions.append(action);
}
