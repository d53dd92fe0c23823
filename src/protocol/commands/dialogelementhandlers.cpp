/*
 * Turns the XML of one command element into slot calls posted to the current screen controller, in
 * document order, so that options arrive before fields and rows or values before the closing wait.
 * The CONSTRUCT, INPUT, event and menu handlers call themselves for nested elements and stop at a
 * depth limit; the array, DISPLAYTO, wait and start-up handlers walk a fixed structure. The wait
 * handler reuses the array and DISPLAYTO handlers for the data it carries. Between calls the class
 * keeps only the host reference and the field order list. Start-up values and the end of a failed
 * program go through the host.
 */
#include "protocol/commands/dialogelementhandlers.h"

#include "core/incident/incidentreporter.h"
#include "core/log/functiontrace.h"
#include "core/settings/settingsini.h"
#include "core/text/serverlocale.h"
#include "protocol/commands/arrayrowbatch.h"
#include "protocol/commands/controllercall.h"
#include "protocol/commands/elementhandlerhost.h"
#include "protocol/xml/xmlnesting.h"
#include "protocol/xml/xmlnode.h"

#include <QByteArray>
#include <QObject>

#include <cstdio>

using NYX::ControllerCall::post;

namespace {

// The trace lines carry this class name, not DialogElementHandlers.
constexpr char traceClass[] = "ProtocolHandler";
constexpr char nodeArgument[] = "const QDomNode& domNode";
constexpr char nodeAndParentArgument[] = "const QDomNode& domNode, QString parentNodeName";

// Nesting deeper than this is not a dialog statement; it is skipped instead of risking the stack (the
// envelope parser refuses such documents already).
constexpr int maxNestingDepth = XmlNesting::maxEnvelopeDepth;

constexpr char fatalIncidentKind[] = "protocolfatal";
constexpr char badTriggeredTitle[] = "Bad Id in Triggered";
constexpr char badTriggeredText[] =
    "Node:           %1\nERR attribute:  %2\nID attribute:   %3\n\nThe WAITFOREVENT response from the "
    "backend "
    "carries an error flag. Likely cause: 4GL triggered an event id NYX5 does not recognize, or the protocol "
    "response is malformed.";

// Text that is no whole number, empty text included, becomes 0, so callers can't tell a bad value
// from a real 0. The flags below rely on this: an empty flag counts as off.
int number(const XmlElement &element, const char *name)
{
    return element.attribute(QString::fromLatin1(name)).toInt();
}

QString text(const XmlElement &element, const char *name)
{
    return element.attribute(QString::fromLatin1(name));
}

bool named(const XmlElement &element, const char *name)
{
    return element.tagName() == QLatin1String(name);
}

// The walk of the handlers that look at the first child node only when it is an element, and then at
// each following sibling element.
XmlElement firstWalkedElement(const XmlElement &element)
{
    // If the first child node is text, even only whitespace, the result is a null element and the
    // caller's loop does not run at all. firstChildElement would skip that text, so the two are
    // not interchangeable.
    const XmlNode first = element.firstChild();
    return first.isElement() ? first.toElement() : XmlElement();
}

// Elements nested deeper than maxNestingDepth below the statement.
bool tooDeep(const XmlNode &node)
{
    // Counts the ancestors from the node up to the root of its tree and gives up at the first one
    // over the limit: a node with exactly maxNestingDepth ancestors still passes. Each handler
    // that calls itself asks this on entry, before it posts anything for that element.
    int depth = 0;
    for (XmlNode parent = node.parentNode(); !parent.isNull(); parent = parent.parentNode()) {
        if (++depth > maxNestingDepth) {
            qWarning("ProtocolHandler: command nested deeper than %d levels; the rest is skipped",
                     maxNestingDepth);
            return true;
        }
    }
    return false;
}

bool isEventWithoutAttribute(const QString &name)
{
    // Built once, on the first call. The comparison is exact and case-sensitive; a name not listed
    // here must get its own branch in handleEventsElement, or it is ignored there.
    static const QStringList names = {
        QStringLiteral("BEFORE_INPUT_EVENT"),    QStringLiteral("BEFORE_CONSTRUCT_EVENT"),
        QStringLiteral("BEFORE_DISPLAY_EVENT"),  QStringLiteral("BEFORE_INSERT_EVENT"),
        QStringLiteral("BEFORE_DELETE_EVENT"),   QStringLiteral("AFTER_INPUT_EVENT"),
        QStringLiteral("AFTER_CONSTRUCT_EVENT"), QStringLiteral("AFTER_DISPLAY_EVENT"),
        QStringLiteral("AFTER_INSERT_EVENT"),    QStringLiteral("AFTER_DELETE_EVENT"),
        QStringLiteral("BEFORE_ROW_EVENT"),      QStringLiteral("AFTER_ROW_EVENT"),
    };
    return names.contains(name);
}

} // namespace

// The host is held by reference, so it must outlive this object.
DialogElementHandlers::DialogElementHandlers(ElementHandlerHost &host)
    : m_host(host)
{
}

// Asked anew for every post instead of being kept, because the host changes the controller from
// envelope to envelope and drops it in abandonCurrentProgram.
QObject *DialogElementHandlers::controller() const
{
    return m_host.currentController();
}

// Works on the children of one element and then calls itself for each child element, whatever its
// tag, so FIELDs are found at any permitted depth. The attribute is a local that starts at 0 on
// each level: only FIELDs directly under CONSTRUCT are posted with the statement's value, those
// inside a FIELDLIST with 0.
void DialogElementHandlers::handleConstructElement(const XmlNode &domNode)
{
    NYX::traceFunction(traceClass, "handleConstructElement", nodeArgument);
    const XmlElement element = domNode.toElement();
    if (tooDeep(element)) {
        return;
    }
    int attribute = 0;
    if (named(element, "CONSTRUCT")) {
        attribute = number(element, "ATTRIBUTE");
        post(controller(), "setFormOpts", element.tagName(), QStringLiteral("WRAP"), number(element, "WRAP"));
        post(controller(), "setFormOpts", element.tagName(), QStringLiteral("ATTRIBUTE"), attribute);
    }
    const QList<XmlNode> children = element.childNodes();
    // j counts all child nodes, text included, and it is what decides the focus argument below.
    // With FIELD a, FIELD b and no text between the tags, a gets true and b false; with whitespace
    // before a, both get false.
    for (int j = 0; j < children.count(); ++j) {
        const XmlElement child = children.at(j).toElement();
        if (child.isNull()) {
            continue;
        }
        if (named(child, "FIELDLIST")) {
            // Emptied before the recursive call below collects this list's FIELDs, so a second
            // FIELDLIST replaces the first instead of adding to it.
            m_fieldOrderList.clear();
        } else if (named(child, "FIELD")) {
            const QString name = text(child, "NAME");
            m_fieldOrderList.append(name);
            post(controller(), "setFieldEnabled", name, true, j == 0, attribute);
        }
        handleConstructElement(child);
    }
}

// Same walk as for CONSTRUCT, but the attribute is handed down through the recursion and no field
// asks for the focus.
void DialogElementHandlers::handleInputElement(const XmlNode &domNode, int attribute)
{
    NYX::traceFunction(traceClass, "handleInputElement", "const QDomNode& domNode, int attribute");
    const XmlElement element = domNode.toElement();
    if (tooDeep(element)) {
        return;
    }
    if (named(element, "INPUT")) {
        // Overwrites the parameter, so the caller's value counts only for elements outside an
        // INPUT. Example: INPUT with ATTRIBUTE 4 passes 4 to its FIELDLIST, and each FIELD in
        // there is posted with 4.
        attribute = number(element, "ATTRIBUTE");
        const QString type = QStringLiteral("INPUT");
        post(controller(), "setFormOpts", type, QStringLiteral("WITHOUT_DEFAULTS"),
             number(element, "WITHOUT_DEFAULTS"));
        post(controller(), "setFormOpts", type, QStringLiteral("WRAP"), number(element, "WRAP"));
        post(controller(), "setFormOpts", type, QStringLiteral("ATTRIBUTE"), attribute);
        post(controller(), "createActionMenu");
    }
    for (XmlElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (named(child, "FIELDLIST")) {
            m_fieldOrderList.clear();
        } else if (named(child, "FIELD")) {
            const QString name = text(child, "NAME");
            m_fieldOrderList.append(name);
            post(controller(), "setFieldEnabled", name, true, false, attribute);
        }
        handleInputElement(child, attribute);
    }
}

// Serves three kinds of element. DISPLAYARRAY and INPUTARRAY send options and enable their fields;
// for WAITFOREVENT both flags below are false, so its ROWS are sent without options. The walk is
// flat, hence no depth check.
void DialogElementHandlers::handleDisplayArrayElement(const XmlNode &domNode, const QString &parentNodeName)
{
    Q_UNUSED(parentNodeName)
    NYX::traceFunction(traceClass, "handleDisplayArrayElement", nodeAndParentArgument);
    const XmlElement element = domNode.toElement();
    const int arrCount = number(element, "ARRCOUNT");
    const bool isDisplayArray = named(element, "DISPLAYARRAY");
    const bool isInputArray = named(element, "INPUTARRAY");
    const bool isArrayStatement = isDisplayArray || isInputArray;

    if (isArrayStatement) {
        const QString type = element.tagName();
        post(controller(), "setFormOpts", type, QStringLiteral("ARRCOUNT"), arrCount);
        post(controller(), "setFormOpts", type, QStringLiteral("ARRVARIABLES"),
             number(element, "ARRVARIABLES"));
        post(controller(), "setFormOpts", type, QStringLiteral("MAXARRSIZE"), number(element, "MAXARRSIZE"));
        // These are sent as strict 0 or 1, whatever number the element holds: 5 or -1 becomes 1.
        // The counts above go out unchanged.
        for (const char *flag : {"WITHOUT_DEFAULTS", "ALLOWINSERT", "ALLOWDELETE", "NONEWLINES", "WRAP"}) {
            post(controller(), "setFormOpts", type, QString::fromLatin1(flag),
                 number(element, flag) != 0 ? 1 : 0);
        }
        post(controller(), "createActionMenu");
    }

    // Holds the name of the last FIELD read so far and names the target of the clears and rows
    // below. A FIELDLIST must therefore come before the ROWS it belongs to; without one, as when
    // WAITFOREVENT brings only ROWS, the name stays empty.
    QString recordName;
    for (XmlElement child = firstWalkedElement(element); !child.isNull();
         child = child.nextSiblingElement()) {
        if (named(child, "FIELDLIST")) {
            for (XmlElement field = child.firstChildElement(QStringLiteral("FIELD")); !field.isNull();
                 field = field.nextSiblingElement(QStringLiteral("FIELD"))) {
                recordName = text(field, "NAME");
                if (isArrayStatement) {
                    post(controller(), "setScreenRecordEnabled", recordName, true, isInputArray);
                }
            }
            // Posted once after all fields, since the call needs the final recordName, and ahead
            // of any ROWS that follow.
            if (isInputArray) {
                post(controller(), "clearArrayRowsFrom", recordName, arrCount);
            }
        } else if (named(child, "ROWS")) {
            // DISPLAYARRAY clears the colours for each ROWS element, the others only when FULL is
            // non-zero, so a partial update leaves the colours of untouched rows alone. It is
            // posted before the batch; the other way round it would wipe the colours just sent.
            if (isDisplayArray || number(child, "FULL") != 0) {
                post(controller(), "clearArrayColors", recordName);
            }
            // The rows go out in one queued call; the controller sees the same calls, row by row.
            ArrayRowBatch batch(recordName);
            const QString rowTag = QStringLiteral("ROW");
            const QString valueTag = QStringLiteral("V");
            const QString subscriptName = QStringLiteral("SUBSCRIPT");
            const QString backgroundName = QStringLiteral("BGCOLOR");
            const QString foregroundName = QStringLiteral("FGCOLOR");
            // Rows taken out of the envelope earlier come from the host. Their ROWS element is
            // then empty, so the loop below adds nothing and no row is sent twice; otherwise the
            // host returns false and the loop reads them from the tree.
            QList<ArrayRowBatch::Row> extracted;
            if (m_host.extractedRows(child, extracted)) {
                batch.append(extracted);
            }
            for (XmlElement row = child.firstChildElement(rowTag); !row.isNull();
                 row = row.nextSiblingElement(rowTag)) {
                ArrayRowBatch::Row call;
                // SUBSCRIPT counts from 1, the controller's rows from 0: "1" becomes 0 and "12"
                // becomes 11. Empty or unreadable text gives -1.
                call.row = row.attribute(subscriptName).toInt() - 1;
                call.rowBackground = row.attribute(backgroundName);
                call.rowForeground = row.attribute(foregroundName);
                bool coloured = !call.rowBackground.isEmpty() || !call.rowForeground.isEmpty();
                // Only the first child element of ROW is searched for V cells, and its tag is not
                // checked.
                const XmlElement cells = row.firstChildElement();
                for (XmlElement v = cells.firstChildElement(valueTag); !v.isNull();
                     v = v.nextSiblingElement(valueTag)) {
                    // The three lists grow together, so index i means the same cell in each; a
                    // cell without a colour adds an empty string instead of being left out. With
                    // three cells and BGCOLOR "red" on the second, cellBackgrounds is "", "red",
                    // "" and coloured becomes true. The cell text keeps its blanks.
                    call.values.append(v.text());
                    call.cellBackgrounds.append(v.attribute(backgroundName));
                    call.cellForegrounds.append(v.attribute(foregroundName));
                    coloured = coloured || !call.cellBackgrounds.constLast().isEmpty() ||
                               !call.cellForegrounds.constLast().isEmpty();
                }
                call.coloured = coloured;
                batch.append(std::move(call));
            }
            batch.post(controller());
        }
    }
}

// Gathers all names and values first and posts afterwards, so FIELDLIST and VS may come in either
// order. Elements other than DISPLAYTO, such as WAITFOREVENT, send -1 as the attribute.
void DialogElementHandlers::handleDisplayToElement(const XmlNode &domNode, const QString &parentNodeName)
{
    Q_UNUSED(parentNodeName)
    NYX::traceFunction(traceClass, "handleDisplayToElement", nodeAndParentArgument);
    const XmlElement element = domNode.toElement();
    const int attribute = named(element, "DISPLAYTO") ? number(element, "ATTRIBUTE") : -1;

    QStringList names;
    QStringList values;
    for (XmlElement child = firstWalkedElement(element); !child.isNull();
         child = child.nextSiblingElement()) {
        if (named(child, "FIELDLIST")) {
            for (XmlElement field = child.firstChildElement(QStringLiteral("FIELD")); !field.isNull();
                 field = field.nextSiblingElement(QStringLiteral("FIELD"))) {
                names.append(text(field, "NAME"));
            }
        } else if (named(child, "VS")) {
            for (XmlElement value = child.firstChildElement(); !value.isNull();
                 value = value.nextSiblingElement()) {
                // A BLOB is base64 over UTF-8 and is taken exactly as decoded: "SGk=" becomes
                // "Hi". Other TEXT is trimmed, while a V keeps leading and trailing blanks. Any
                // other tag adds no value, so the values after it move up one position.
                if (named(value, "TEXT")) {
                    if (text(value, "TYPE") == QLatin1String("BLOB")) {
                        values.append(QString::fromUtf8(QByteArray::fromBase64(value.text().toLatin1())));
                    } else {
                        values.append(value.text().trimmed());
                    }
                } else if (named(value, "V")) {
                    values.append(value.text());
                }
            }
        }
    }

    // Without names each value goes out in its own call with its position from 0; with names a
    // single call carries both lists, whose lengths are not compared here. No names and no values
    // means no call.
    if (names.isEmpty()) {
        for (int i = 0; i < values.size(); ++i) {
            post(controller(), "setFieldBuffer", i, values.at(i), attribute);
        }
    } else {
        post(controller(), "setFieldBuffer", names, values, attribute);
    }
}

// The element's own tag is not checked; only its children are read, and unknown ones are skipped
// silently. The ID travels as text, unconverted.
void DialogElementHandlers::handleEventsElement(const XmlNode &domNode)
{
    NYX::traceFunction(traceClass, "handleEventsElement", nodeArgument);
    const XmlElement element = domNode.toElement();
    fprintf(stderr, "DEBUG handleEventsElement: nodeName=%s childCount=%d p_currScreenHandler=%p\n",
            element.tagName().toLocal8Bit().constData(), int(element.childNodes().count()),
            static_cast<void *>(controller()));
    if (tooDeep(element)) {
        return;
    }
    for (XmlElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        const QString id = text(child, "ID");
        if (isEventWithoutAttribute(name)) {
            post(controller(), "setEvent", name, QString(), id);
        } else if (named(child, "BEFORE_FIELD_EVENT") || named(child, "AFTER_FIELD_EVENT")) {
            post(controller(), "setEvent", name, text(child, "FIELD"), id);
        } else if (named(child, "ONKEY_EVENT")) {
            // Passing through a number normalises the key text: "013" is sent as "13", and text
            // that is no number as "0".
            post(controller(), "setEvent", name, QString::number(number(child, "KEY")), id);
        } else if (named(child, "ON_ACTION_EVENT")) {
            post(controller(), "setEvent", name, text(child, "ACTION"), id);
        } else if (named(child, "EVENTS")) {
            handleEventsElement(child);
        }
    }
}

// Each element is posted before its children are walked, so createMenu arrives ahead of the
// buttons and actions inside it. Tags without a branch here post nothing, but their children are
// still visited, which is how grouped commands are reached.
void DialogElementHandlers::handleMenuElement(const XmlNode &domNode)
{
    NYX::traceFunction(traceClass, "handleMenuElement", nodeArgument);
    const XmlElement element = domNode.toElement();
    if (tooDeep(element)) {
        return;
    }
    if (named(element, "MENU")) {
        post(controller(), "createMenu", text(element, "TITLE").trimmed(), text(element, "COMMENT"),
             text(element, "STYLE"), text(element, "IMAGE"));
    }
    for (XmlElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (named(child, "MENUCOMMAND")) {
            // Empty parts are dropped: "F1,,F2" gives two keys and an empty KEYS gives an empty
            // list, not a list with one empty key.
            const QStringList keys = text(child, "KEYS").split(QLatin1Char(','), Qt::SkipEmptyParts);
            const QString commandText = text(child, "TEXT");
            // A command without text gets neither button nor icon, yet its children are still
            // walked. The icon call finds its command by text, so it has to follow the button.
            if (!commandText.isEmpty()) {
                post(controller(), "createMenuButton", number(child, "ID"), commandText,
                     text(child, "DESCRIPTION"), keys);
                post(controller(), "setIconForCommand", commandText);
            }
        } else if (named(child, "MENUACTION")) {
            const QString action = text(child, "ACTION");
            if (!action.isEmpty()) {
                post(controller(), "createMenuAction", number(child, "ID"), action);
            }
        }
        handleMenuElement(child);
    }
}

// Ends in exactly one of three ways: the fatal report, batchEventConsumed or waitForEvent. Data is
// posted before the last two, so the controller has the new rows or values by the time it is told
// to wait.
void DialogElementHandlers::handleWaitForEventElement(const XmlNode &domNode)
{
    NYX::traceFunction(traceClass, "handleWaitForEventElement", nodeArgument);
    const XmlElement element = domNode.toElement();

    const QString err = text(element, "ERR");
    if (!err.isEmpty()) {
        // Only this program is beyond repair: its controller shows the report and closes its windows,
        // the other programs of the client keep running.
        const QString title = QString::fromLatin1(badTriggeredTitle);
        // The three-string form of arg fills all placeholders in one pass, so a "%3" inside the
        // ERR text stays as it is; chained single calls would replace it.
        const QString message =
            QString::fromLatin1(badTriggeredText).arg(element.tagName(), err, text(element, "ID"));
        fprintf(stderr, ">>> FATAL (program): %s\n%s\n", title.toLocal8Bit().constData(),
                message.toLocal8Bit().constData());
        fflush(stderr);
        NYX::reportIncident(QString::fromLatin1(fatalIncidentKind), title + QLatin1Char('\n') + message);
        // Must come before abandonCurrentProgram: after that the host has forgotten the controller
        // and the report would have no receiver. The return then keeps a failed program from also
        // being told to wait.
        post(controller(), "programFatalError", title, message);
        m_host.abandonCurrentProgram();
        return;
    }

    const int changed = named(element, "WAITFOREVENT") ? number(element, "CHANGED") : -1;
    // Only the first child element decides which data is handled. ROWS are sent whatever CHANGED
    // says; VS only when it is above 0, so CHANGED "0" leaves the fields as they are. For another
    // tag changed is -1, which rules VS out too.
    const QString firstChild = element.firstChildElement().tagName();
    if (firstChild == QLatin1String("ROWS")) {
        handleDisplayArrayElement(element, QString());
    }
    if (firstChild == QLatin1String("VS") && changed > 0) {
        handleDisplayToElement(element, element.tagName());
    }
    if (number(element, "CACHED") != 0) {
        post(controller(), "batchEventConsumed");
    } else {
        post(controller(), "waitForEvent");
    }
}

// Handles the ENV pairs in document order, so for a repeated DB_LOCALE the last one stands.
void DialogElementHandlers::handleStartup(const XmlNode &domNode)
{
    NYX::traceFunction(traceClass, "handleStartup", nodeArgument);
    const XmlElement element = domNode.toElement();
    for (XmlElement child = firstWalkedElement(element); !child.isNull();
         child = child.nextSiblingElement()) {
        if (!named(child, "ENV")) {
            continue;
        }
        const QString name = text(child, "NAME");
        const QString value = text(child, "VALUE");
        m_host.setStartupEnvironmentValue(name, value);
        post(controller(), "setEnv", name, value);
        // Set in two places: the host's code set, which the reply encoders read, and the server
        // locale of the text code. Changing only one would let the two disagree.
        if (name == QLatin1String("DB_LOCALE")) {
            m_host.setServerCodeSet(value);
            NYX::setServerLocale(value);
        } else if (name == QLatin1String("A4GL_VERSION")) {
            NYX::writeSettingToIni(QString(), QStringLiteral("a4gl_version"), value);
        } else if (name == QLatin1String("XML_VERSION")) {
            NYX::writeSettingToIni(QString(), QStringLiteral("xml_version"), value);
        }
    }
    // Runs once after the whole list, also when there was no ENV element.
    m_host.refreshPicsSearchPaths();
}
