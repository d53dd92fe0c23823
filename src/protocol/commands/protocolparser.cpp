/*
 * Maps a command element to a callback by comparing its upper-cased tag with a chain of keywords.
 * Small helpers read attributes under alternative names and supply defaults; commands with several
 * shapes, such as OPENFORM, CLEAR and FRONTCALL, have dispatch functions of their own. Form
 * content takes one of two routes to the same callback: encoded text is decoded, and an inline
 * FORM is copied into a new document. The boolean result tells the caller whether the command is
 * finished, and for a FRONTCALL it depends on the callback's answer. Callbacks must be set before
 * the first command.
 */
#include "protocol/commands/protocolparser.h"

#include "core/log/traceswitches.h"
#include "protocol/commands/iprotocolcallbacks.h"
#include "protocol/xml/xmlnode.h"
#include "protocol/xml/xmltree.h"

#include <QByteArray>
#include <QDebug>
#include <QDomDocument>
#include <QDomImplementation>
#include <QStringList>

namespace {

// Limits the command text in the RUNINFO trace; the callback gets the full text.
constexpr int runInfoTraceLength = 50;

// The value of the first attribute of names that the element has (even when empty), else fallback.
QString textAttribute(const XmlElement &element, std::initializer_list<const char *> names,
                      const QString &fallback = QString())
{
    // The order of the names is their priority, and presence decides, not content: for NAME and
    // ID, an element with NAME="" and ID="w1" gives the empty text, not w1.
    for (const char *name : names) {
        const QString attributeName = QString::fromLatin1(name);
        if (element.hasAttribute(attributeName)) {
            return element.attribute(attributeName);
        }
    }
    return fallback;
}

// As textAttribute, read as a decimal number; a text that is not a number gives 0.
int numberAttribute(const XmlElement &element, std::initializer_list<const char *> names, int fallback = 0)
{
    // The first attribute present ends the search even when it is unreadable: H="abc" with
    // HEIGHT="20" gives 0, not 20.
    for (const char *name : names) {
        const QString attributeName = QString::fromLatin1(name);
        if (element.hasAttribute(attributeName)) {
            return element.attribute(attributeName).toInt();
        }
    }
    // The fallback covers a missing attribute and not a bad one. With fallback 1, no LINE gives 1
    // while LINE="" gives 0.
    return fallback;
}

// Merges the names in FIELDS with those of the FIELD elements, keeping the order of first
// appearance. FIELDS="a,,b" together with FIELD elements named b and c gives a, b, c.
QStringList clearFieldList(const XmlElement &element)
{
    QStringList fields;
    const QString listed = element.attribute(QStringLiteral("FIELDS"));
    if (!listed.isEmpty()) {
        // Empty parts are dropped, but names are not trimmed and a name repeated inside FIELDS
        // stays repeated. The duplicate check below covers the FIELD elements.
        fields = listed.split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    const QList<XmlNode> descendants = element.elementsByTagName(QStringLiteral("FIELD"));
    for (int i = 0; i < descendants.count(); ++i) {
        const QString name = descendants.at(i).toElement().attribute(QStringLiteral("NAME"));
        if (!name.isEmpty() && !fields.contains(name)) {
            fields.append(name);
        }
    }
    return fields;
}

// Takes the first child element as the parameter list whatever its tag, and turns each node below
// it into one parameter. Without such a child the call has no parameters.
QStringList frontCallParameters(const XmlElement &element)
{
    QStringList parameters;
    const XmlElement list = element.firstChildElement();
    if (list.isNull()) {
        return parameters;
    }
    for (XmlNode node = list.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // A node that is not an element still adds an empty text, so the parameters after it keep
        // their positions.
        parameters.append(node.isElement() ? node.toElement().text() : QString());
    }
    return parameters;
}

// Tries the shapes of the content in order: encoded text in XMLFORM, a FORM as first child
// element, then FORM elements further on. The child tags are compared as written, without the
// upper-casing the command's own tag gets.
void dispatchOpenForm(IProtocolCallbacks &callbacks, const XmlElement &element)
{
    const QString formName = textAttribute(element, {"FORMNAME", "NAME"});
    if (NYX::protoTraceEnabled()) {
        qDebug() << "ProtocolParser: OPENFORM -" << formName;
    }
    const XmlElement first = element.firstChildElement();
    if (first.tagName() == QLatin1String("XMLFORM")) {
        // The text is read from the whole command element, not from the XMLFORM child alone.
        callbacks.onOpenForm(ProtocolParser::decodeFormText(element.text()), formName, false);
        return;
    }
    if (first.tagName() == QLatin1String("FORM")) {
        callbacks.onOpenForm(ProtocolParser::formDocumentText(first), formName, true);
        return;
    }
    // Reached when the first child element is of another kind or there is none. Each FORM among
    // the direct children causes a call; with none, no form is opened and the command still counts
    // as handled.
    for (XmlNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.nodeName() == QLatin1String("FORM")) {
            callbacks.onOpenForm(ProtocolParser::formDocumentText(node.toElement()), formName, true);
        }
    }
}

void dispatchCreateWindow(IProtocolCallbacks &callbacks, const XmlElement &element)
{
    // NAME and ID stand in for each other: a command with just ID="w1" passes w1 as both name and
    // id.
    const QString name = textAttribute(element, {"NAME", "ID"});
    const QString id = textAttribute(element, {"ID", "NAME"});
    const QString style = textAttribute(element, {"STYLE"});
    if (NYX::protoTraceEnabled()) {
        qDebug() << "ProtocolParser: CREATEWINDOW/OPENWINDOW -" << name << "style=" << style;
    }
    // Missing positions and sizes become 0. The callback expects height before width, and as both
    // are plain integers the compiler would not notice a swap.
    callbacks.onCreateWindow(name, style, numberAttribute(element, {"X"}), numberAttribute(element, {"Y"}),
                             numberAttribute(element, {"H", "HEIGHT"}),
                             numberAttribute(element, {"W", "WIDTH"}), textAttribute(element, {"SOURCE"}),
                             id);
}

// A non-empty NAME wins and any field list is then ignored. A command with neither causes no call
// but still counts as handled.
void dispatchClear(IProtocolCallbacks &callbacks, const XmlElement &element)
{
    const QString name = element.attribute(QStringLiteral("NAME"));
    if (!name.isEmpty()) {
        callbacks.onClearFields(name);
        return;
    }
    const QStringList fields = clearFieldList(element);
    if (!fields.isEmpty()) {
        callbacks.onClearDisplayArrayRows(QString(), fields);
    }
}

bool dispatchFrontCall(IProtocolCallbacks &callbacks, const XmlElement &element)
{
    const QStringList answers =
        callbacks.onFrontCall(textAttribute(element, {"MODULE"}), textAttribute(element, {"NAME"}),
                              frontCallParameters(element), numberAttribute(element, {"EXPECT"}));
    // An empty list means the callbacks did not answer. An implementation that handled a function
    // without a result therefore has to return at least one text, or the caller will dispatch the
    // command again.
    if (answers.isEmpty()) {
        return false;
    }
    callbacks.sendFrontCallResponse(answers);
    return true;
}

} // namespace

ProtocolParser::ProtocolParser(QObject *parent)
    : QObject(parent)
{
}

// Replaces any earlier pointer. The object must outlive its use here; passing null makes
// handleCommandElement refuse commands again.
void ProtocolParser::setCallbacks(IProtocolCallbacks *callbacks)
{
    m_callbacks = callbacks;
}

QString ProtocolParser::decodeFormText(const QString &text)
{
    // The character "<" is not in the Base64 alphabet, so encoded text cannot be mistaken for XML.
    if (text.contains(QLatin1Char('<'))) {
        return text;
    }
    // Qt's default decoding skips characters outside the alphabet, so line breaks in the encoded
    // text do no harm. For example, "PHg+" decodes to "<x>".
    const QByteArray decoded = QByteArray::fromBase64(text.toLatin1());
    if (decoded.isEmpty()) {
        return text;
    }
    return QString::fromUtf8(decoded);
}

QString ProtocolParser::formDocumentText(const XmlElement &form)
{
    QDomImplementation implementation;
    // The document type puts a DOCTYPE line naming FORM ahead of the element in the resulting
    // text.
    QDomDocument document(implementation.createDocumentType(QStringLiteral("FORM"), QString(), QString()));
    // The copy is made for this document, since a DOM node belongs to the document it was created
    // for.
    document.appendChild(XmlTree::toDomNode(form, document));
    return document.toString(1);
}

bool ProtocolParser::handleCommandElement(const XmlElement &element)
{
    if (!m_callbacks) {
        qWarning("ProtocolParser::handleCommandElement: No callbacks set");
        return false;
    }
    IProtocolCallbacks &cb = *m_callbacks;
    const bool trace = NYX::protoTraceEnabled();
    // Only the tag is normalised, so "message" and "MESSAGE" reach the same branch. The keywords
    // below must be written in upper case to match.
    const QString keyword = element.tagName().toUpper();

    if (keyword == QLatin1String("WAITFOREVENT")) {
        cb.onWaitForEventCommand(element);
    } else if (keyword == QLatin1String("MESSAGE")) {
        // A TEXT attribute wins over the element's content even when it is empty, so TEXT="" sends
        // an empty message.
        const QString text = textAttribute(element, {"TEXT"}, element.text());
        if (trace) {
            qDebug() << "ProtocolParser: MESSAGE -" << text;
        }
        cb.onMessage(text);
    } else if (keyword == QLatin1String("ERROR")) {
        const QString text = textAttribute(element, {"TEXT"}, element.text());
        if (trace) {
            qDebug() << "ProtocolParser: ERROR -" << text;
        }
        cb.onError(text);
    } else if (keyword == QLatin1String("RUNINFO")) {
        const int mode = numberAttribute(element, {"MODE"});
        const QString cmd = textAttribute(element, {"CMD"});
        if (trace) {
            qDebug() << "ProtocolParser: RUNINFO mode=" << mode << "cmd=" << cmd.left(runInfoTraceLength);
        }
        cb.onRunInfo(mode, cmd, numberAttribute(element, {"RUNCNT"}),
                     numberAttribute(element, {"STARTSTOP"}) != 0);
    } else if (keyword == QLatin1String("SETKEYLABEL")) {
        cb.onSetKeyLabel(textAttribute(element, {"LABEL", "KEY", "NAME"}), textAttribute(element, {"TEXT"}));
    } else if (keyword == QLatin1String("SETARRLINE")) {
        // Lines default to 1, unlike most numbers here, which default to 0.
        cb.onSetArrLine(numberAttribute(element, {"LINE", "VALUE"}, 1));
    } else if (keyword == QLatin1String("SETSCRLINE")) {
        cb.onSetScrLine(numberAttribute(element, {"LINE", "VALUE"}, 1));
    } else if (keyword == QLatin1String("SETCURRENTROW")) {
        // SETCURRENTROW shares the callback of SETARRLINE but reads its number from ROW alone.
        cb.onSetArrLine(numberAttribute(element, {"ROW"}, 1));
    } else if (keyword == QLatin1String("SETWINDOWTITLE")) {
        cb.onSetWindowTitle(textAttribute(element, {"NAME", "WINDOW"}),
                            textAttribute(element, {"TEXT", "TITLE"}));
    } else if (keyword == QLatin1String("HIDEOPTION")) {
        cb.onHideOption(textAttribute(element, {"NAME", "OPTION"}));
    } else if (keyword == QLatin1String("SHOWOPTION")) {
        cb.onShowOption(textAttribute(element, {"NAME", "OPTION"}));
    } else if (keyword == QLatin1String("NEXTOPTION")) {
        cb.onNextOption(textAttribute(element, {"NAME", "OPTION"}), numberAttribute(element, {"CONTEXT"}));
    } else if (keyword == QLatin1String("CLEAR")) {
        dispatchClear(cb, element);
    } else if (keyword == QLatin1String("FREE")) {
        const QString type = textAttribute(element, {"TYPE"}, element.text());
        const int context = numberAttribute(element, {"CONTEXT"});
        if (trace) {
            qDebug() << "ProtocolParser: FREE -" << type << "context=" << context;
        }
        cb.onFree(type, context);
    } else if (keyword == QLatin1String("SETFOCUS") || keyword == QLatin1String("NEXTFIELD")) {
        cb.onSetFocus(textAttribute(element, {"FIELD", "NAME", "TARGET"}));
    } else if (keyword == QLatin1String("SETCURSOR")) {
        cb.onSetCursor(numberAttribute(element, {"POS", "POSITION"}));
    } else if (keyword == QLatin1String("CLOSEWINDOW")) {
        const QString name = textAttribute(element, {"WINDOW", "NAME", "ID"});
        if (trace) {
            qDebug() << "ProtocolParser: CLOSEWINDOW -" << name;
        }
        cb.onCloseWindow(name);
    } else if (keyword == QLatin1String("CURRENTWINDOW") || keyword == QLatin1String("ACTIVEWINDOW")) {
        const QString name = textAttribute(element, {"WINDOW", "NAME", "ID"});
        if (trace) {
            qDebug() << "ProtocolParser: ACTIVEWINDOW -" << name;
        }
        cb.onActiveWindow(name);
    } else if (keyword == QLatin1String("CREATEWINDOW") || keyword == QLatin1String("OPENWINDOW")) {
        dispatchCreateWindow(cb, element);
    } else if (keyword == QLatin1String("OPENWINDOWWITHFORM")) {
        cb.onOpenWindowWithFormCommand(element);
    } else if (keyword == QLatin1String("DISPLAYARRAY")) {
        cb.onDisplayArrayCommand(element, numberAttribute(element, {"CONTEXT"}));
    } else if (keyword == QLatin1String("MENU") || keyword == QLatin1String("OPENMENU")) {
        cb.onMenuCommand(element);
    } else if (keyword == QLatin1String("INPUT")) {
        cb.onInputCommand(element, numberAttribute(element, {"CONTEXT"}));
    } else if (keyword == QLatin1String("INPUTARRAY")) {
        cb.onInputArrayCommand(element, numberAttribute(element, {"CONTEXT"}));
    } else if (keyword == QLatin1String("CONSTRUCT")) {
        cb.onConstructCommand(element, numberAttribute(element, {"CONTEXT"}));
    } else if (keyword == QLatin1String("PROMPT")) {
        cb.onPrompt(textAttribute(element, {"TEXT"}), numberAttribute(element, {"CHARMODE"}),
                    numberAttribute(element, {"FIELDATTRIBUTE"}), textAttribute(element, {"ATTRIB_STYLE"}));
    } else if (keyword == QLatin1String("DISPLAYTO")) {
        cb.onDisplayToCommand(element);
    } else if (keyword == QLatin1String("DISPLAYAT")) {
        // X counts from 1 on the wire and the callback's column from 0. The default of 1 makes a
        // missing X column 0; Y is passed on without a shift.
        cb.onDisplayAt(numberAttribute(element, {"Y"}), numberAttribute(element, {"X"}, 1) - 1,
                       numberAttribute(element, {"CLRLINE"}) != 0, element.text());
    } else if (keyword == QLatin1String("EXECUTE")) {
        cb.onExecute(element.text());
    } else if (keyword == QLatin1String("OPTIONS")) {
        cb.onOptions(textAttribute(element, {"TYPE"}), textAttribute(element, {"VALUE"}));
    } else if (keyword == QLatin1String("WINQUESTION")) {
        // The argument order matters, because five neighbouring texts have the same type: POS
        // fills the buttons parameter and DEFAULT the default button.
        cb.onWinQuestion(textAttribute(element, {"TITLE"}), textAttribute(element, {"TEXT"}),
                         textAttribute(element, {"ICON"}), textAttribute(element, {"POS"}),
                         textAttribute(element, {"DEFAULT"}), 1);
    } else if (keyword == QLatin1String("OPENFORM")) {
        dispatchOpenForm(cb, element);
    } else if (keyword == QLatin1String("DISPLAYFORM")) {
        cb.onDisplayForm(textAttribute(element, {"FORMNAME", "NAME"}));
    } else if (keyword == QLatin1String("FRONTCALL")) {
        // The one branch whose result depends on the callbacks: false here hands the frontcall on
        // to the caller.
        return dispatchFrontCall(cb, element);
    } else if (keyword == QLatin1String("BACKGROUNDRESPONSE")) {
        cb.onBackgroundResponse(textAttribute(element, {"TYPE"}), textAttribute(element, {"STATUS"}),
                                element.text());
    } else {
        // An unknown keyword causes no call, so the caller can dispatch it without anything being
        // done twice.
        return false;
    }
    return true;
}
