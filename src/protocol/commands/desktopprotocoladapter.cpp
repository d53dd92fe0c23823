/*
 * Translates parsed protocol commands into calls on the screen controller of one program. Simple
 * commands become one queued slot call each; the dialog commands first announce their dialog type
 * with setFormOpts, then let the host's element handlers process the XML element, and mostly end
 * with a call that finishes the form. Queued calls reach the controller in the order they are
 * posted here, so the order of statements is the order on the screen. Slots are found at run time
 * by name and argument types: a mismatch compiles and shows up only as a logged warning.
 */
#include "protocol/commands/desktopprotocoladapter.h"

#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/log/traceswitches.h"
#include "protocol/background/backgroundclient.h"
#include "protocol/commands/adapterhost.h"
#include "protocol/commands/controllercall.h"
#include "protocol/commands/dialogelementhandlers.h"
#include "protocol/commands/protocolparser.h"
#include "protocol/dispatch/frontcallreply.h"
#include "protocol/xml/xmlnode.h"

#include <QDebug>
#include <QObject>
#include <QVariantMap>

#include <atomic>
#include <cstdio>

using NYX::ControllerCall::post;

namespace {

constexpr char internalModule[] = "INTERNAL";
constexpr char droppedIncidentKind[] = "commanddropped";

// In both texts %1 takes the state of the controller and %2 that of the host, each "ok" or "NULL".
constexpr char droppedDisplayArrayText[] =
    "NYX5 COMMAND DROPPED\ncommand   : DISPLAYARRAY\nscreenHandler: %1\nhandler      : %2\neffect    : the "
    "form is "
    "never built while the 4GL waits for input - indistinguishable from a hang for the user.";
constexpr char droppedMenuText[] =
    "NYX5 COMMAND DROPPED\ncommand   : MENU\nscreenHandler: %1\nhandler      : %2\neffect    : the menu is "
    "never "
    "built while the 4GL waits for a selection - indistinguishable from a hang for the user.";

// Each kind of dropped dialog command is filed as an incident once per process.
std::atomic<bool> displayArrayDropReported{false};
std::atomic<bool> menuDropReported{false};

// Writes a line to stderr for every dropped command but files the incident only the first time.
// The flag belongs to one kind of command, so a dropped menu is still filed after a dropped
// display array.
void reportDroppedCommand(const char *operation, std::atomic<bool> &reported, const char *incidentText,
                          const QObject *controller, const AdapterHost *host)
{
    fprintf(stderr, "DesktopProtocolAdapter::%s ABORT - null pointer\n", operation);
    fflush(stderr);
    // exchange() sets the flag and returns its old value in one step, so of two threads arriving
    // together only one goes on to file.
    if (reported.exchange(true)) {
        return;
    }
    const auto state = [](const void *pointer) {
        return pointer ? QStringLiteral("ok") : QStringLiteral("NULL");
    };
    NYX::reportIncident(QString::fromLatin1(droppedIncidentKind),
                        QString::fromLatin1(incidentText).arg(state(controller), state(host)));
}

} // namespace

DesktopProtocolAdapter::DesktopProtocolAdapter(AdapterHost *host, QObject *controller)
    : m_host(host)
    , m_controller(controller)
{
}

// Host and controller are plain pointers that are not deleted here; both must outlive their use by
// the adapter.
DesktopProtocolAdapter::~DesktopProtocolAdapter() = default;

// Height comes before width, as in the slot. All four numbers are int, so swapping two of them
// would still find the slot and go unnoticed.
void DesktopProtocolAdapter::onCreateWindow(const QString &name, const QString &style, int x, int y,
                                            int height, int width, const QString &source, const QString &id)
{
    post(m_controller, "createWindow", name, style, x, y, height, width, source, id);
}

void DesktopProtocolAdapter::onCloseWindow(const QString &windowName)
{
    post(m_controller, "closeWindow", windowName);
}

// The window name is not passed on: the controller receives the title alone.
void DesktopProtocolAdapter::onSetWindowTitle(const QString &windowName, const QString &title)
{
    Q_UNUSED(windowName)
    post(m_controller, "setWindowTitle", title);
}

void DesktopProtocolAdapter::onActiveWindow(const QString &windowName)
{
    post(m_controller, "activeWindow", windowName);
}

void DesktopProtocolAdapter::onDisplayForm(const QString &formName)
{
    post(m_controller, "displayForm", formName);
}

// The slots take the name before the text, the reverse of this method's parameters. Both are
// QString, so a mix-up would not be reported. The last argument is false here and true when
// onOpenWindowWithFormCommand posts to the same slots.
void DesktopProtocolAdapter::onOpenForm(const QString &formText, const QString &formName, bool isFormElement)
{
    post(m_controller, isFormElement ? "handleFormElement" : "handleXMLForm", formName, formText, false);
}

// Wraps name and value into lists of one entry, so that a single field takes the same slot as the
// many fields of onSetFieldBuffer.
void DesktopProtocolAdapter::onSetFieldValue(const QString &fieldName, const QString &value, int attribute)
{
    post(m_controller, "setFieldBuffer", QStringList{fieldName}, QStringList{value}, attribute);
}

void DesktopProtocolAdapter::onSetFieldBuffer(const QStringList &fieldNames, const QStringList &values,
                                              int attribute)
{
    post(m_controller, "setFieldBuffer", fieldNames, values, attribute);
}

void DesktopProtocolAdapter::onClearFields(const QString &name)
{
    post(m_controller, "clearFieldBuffer", name);
}

void DesktopProtocolAdapter::onSetFieldEnabled(const QString &fieldName, bool enable, bool focus,
                                               int attribute)
{
    post(m_controller, "setFieldEnabled", fieldName, enable, focus, attribute);
}

void DesktopProtocolAdapter::onSetFocus(const QString &fieldName)
{
    post(m_controller, "setFieldFocus", fieldName);
}

void DesktopProtocolAdapter::onSetFieldHidden(const QString &fieldName, bool hidden)
{
    post(m_controller, "setFieldHidden", fieldName, hidden);
}

void DesktopProtocolAdapter::onSetAttributes(const QString &fieldName, const QString &attribute,
                                             const QString &value)
{
    post(m_controller, "setAttributes", fieldName, attribute, value);
}

void DesktopProtocolAdapter::onDisplayAt(int row, int column, bool clearLine, const QString &text)
{
    post(m_controller, "displayAt", row, column, clearLine, text);
}

// Flattens all rows into one list of texts; the slot receives no row boundaries. Without rows the
// list is posted empty.
void DesktopProtocolAdapter::onLoadArrayValues(const QString &unusedRecord, int unusedCount,
                                               const QVariantList &rows)
{
    Q_UNUSED(unusedRecord)
    Q_UNUSED(unusedCount)
    if (!m_controller) {
        return;
    }
    QStringList values;
    for (const QVariant &row : rows) {
        // An entry that cannot be read as a map adds no values at all, not even empty ones.
        if (!row.canConvert<QVariantMap>()) {
            continue;
        }
        const QVariantMap map = row.toMap();
        // A QVariantMap iterates in key order, not in the order of insertion: a row {b: 2, a: 1}
        // adds "1" and then "2".
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            values.append(it.value().toString());
        }
    }
    post(m_controller, "loadArrayValues", values);
}

// Posts one queued call per row, to the overload without a record name; ArrayRowBatch is the way
// to hand over many rows in one call.
void DesktopProtocolAdapter::onSetArrayBuffer(int row, const QStringList &values)
{
    post(m_controller, "setArrayBuffer", row, values);
}

// Only the field names tell the controller which rows to clear; the screen record is not passed
// on.
void DesktopProtocolAdapter::onClearDisplayArrayRows(const QString &screenRecord,
                                                     const QStringList &fieldNames)
{
    Q_UNUSED(screenRecord)
    post(m_controller, "clearDisplayArrayRows", fieldNames);
}

void DesktopProtocolAdapter::onSetArrLine(int line)
{
    post(m_controller, "setArrLine", line);
}

void DesktopProtocolAdapter::onSetScrLine(int line)
{
    post(m_controller, "setScrLine", line);
}

void DesktopProtocolAdapter::onSetScreenRecordEnabled(const QString &name, bool enable, bool input)
{
    post(m_controller, "setScreenRecordEnabled", name, enable, input);
}

void DesktopProtocolAdapter::onCreateMenu(const QString &title, const QString &comment, const QString &style,
                                          const QString &image)
{
    post(m_controller, "createMenu", title, comment, style, image);
}

void DesktopProtocolAdapter::onCreateMenuButton(int buttonId, const QString &text, const QString &description,
                                                const QStringList &keys)
{
    post(m_controller, "createMenuButton", buttonId, text, description, keys);
}

void DesktopProtocolAdapter::onCreateMenuAction(int buttonId, const QString &text)
{
    post(m_controller, "createMenuAction", buttonId, text);
}

void DesktopProtocolAdapter::onHideOption(const QString &optionName)
{
    post(m_controller, "hideOption", optionName);
}

void DesktopProtocolAdapter::onShowOption(const QString &optionName)
{
    post(m_controller, "showOption", optionName);
}

void DesktopProtocolAdapter::onNextOption(const QString &optionName, int context)
{
    post(m_controller, "nextOption", optionName, context);
}

void DesktopProtocolAdapter::onMessage(const QString &text)
{
    post(m_controller, "displayMessage", text);
}

void DesktopProtocolAdapter::onError(const QString &text)
{
    post(m_controller, "displayError", text);
}

// Returns as soon as the call is queued, before the user has answered. The reply number travels
// along with the question.
void DesktopProtocolAdapter::onWinQuestion(const QString &title, const QString &text, const QString &icon,
                                           const QString &buttons, const QString &defaultButton, int reply)
{
    post(m_controller, "MsgBox", title, text, icon, buttons, defaultButton, reply);
}

void DesktopProtocolAdapter::onSetKeyLabel(const QString &key, const QString &text)
{
    post(m_controller, "setKeyLabel", key, text);
}

void DesktopProtocolAdapter::onProgramName(const QString &programName)
{
    post(m_controller, "setProgramName", programName);
}

// Only logs: nothing is posted to the controller and nothing is sent to the program.
void DesktopProtocolAdapter::onProgramStop()
{
    qDebug("DesktopProtocolAdapter: PROGRAMSTOP");
}

void DesktopProtocolAdapter::onWaitForEvent()
{
    post(m_controller, "waitForEvent");
}

void DesktopProtocolAdapter::onSetEvent(const QString &event, const QString &attribute, const QString &id)
{
    post(m_controller, "setEvent", event, attribute, id);
}

void DesktopProtocolAdapter::onSetFieldOrder(const QStringList &fieldNames)
{
    post(m_controller, "setFieldOrder", fieldNames);
}

// The dialog is ignored, so this list, the one of onSetFieldOrder and the one of onSetTabOrder all
// reach the same slot in the same form.
void DesktopProtocolAdapter::onSetFieldOrderList(const QString &unusedDialog, const QStringList &fieldNames)
{
    Q_UNUSED(unusedDialog)
    post(m_controller, "setFieldOrder", fieldNames);
}

void DesktopProtocolAdapter::onSetTabOrder(const QStringList &fieldNames)
{
    onSetFieldOrder(fieldNames);
}

void DesktopProtocolAdapter::onPrompt(const QString &text, int charMode, int fieldAttribute,
                                      const QString &style)
{
    post(m_controller, "createPrompt", text, charMode, fieldAttribute, style);
}

// The counterpart of the setFormOpts calls in the dialog commands: those pass true for a type and
// context, this passes false.
void DesktopProtocolAdapter::onFree(const QString &type, int context)
{
    post(m_controller, "setFormOpts", type, false, context);
}

// Blocks the calling thread for at most controllerReadTimeoutMs. From the worker the read queues
// behind the calls already posted, so the number reflects them: a window created just before is
// already handled when the controller is asked. The other side is that a busy controller can use
// up the time with that earlier work.
int DesktopProtocolAdapter::readControllerNumber(const char *slotName) const
{
    // Without an answer in time the frontcall still gets one, like without a controller.
    return NYX::ControllerCall::readInt(m_controller, slotName, controllerReadTimeoutMs, 0);
}

// Answers the few functions of the internal module that the adapter knows, with one list entry per
// return value. Module and function names are compared case-sensitively. Another module or an
// unknown name gives an empty list.
QStringList DesktopProtocolAdapter::onFrontCall(const QString &module, const QString &name,
                                                const QStringList &parameters, int expect)
{
    Q_UNUSED(expect)
    if (module != QLatin1String(internalModule)) {
        return {};
    }
    if (name == QLatin1String("ui.nyx.getdevice")) {
        return {QStringLiteral("desktop"), QStringLiteral("max")};
    }
    if (name == QLatin1String("ui.nyx.version")) {
        return {QStringLiteral("nyx5")};
    }
    if (name == QLatin1String("ui.window.getcurrent")) {
        // Numbers are returned as text: a controller answer of 5 becomes the single value "5", and
        // a failed read becomes "0".
        return {QString::number(readControllerNumber("getCurrWindow"))};
    }
    if (name == QLatin1String("ui.window.getform")) {
        return {QString::number(readControllerNumber("getCurrForm"))};
    }
    // The new title is the second parameter, so fewer than two leave the title unchanged. The
    // function has no return value and falls through to the empty list.
    if (name == QLatin1String("ui.window.settext") && m_controller && parameters.size() >= 2) {
        post(m_controller, "setWindowTitle", parameters.at(1));
    }
    return {};
}

// Fixed answer: the controller is not asked, so the caller does not wait. The same goes for
// queryResult(), which returns false with an empty text.
bool DesktopProtocolAdapter::queryFlag()
{
    return false;
}

IProtocolCallbacks::QueryResult DesktopProtocolAdapter::queryResult()
{
    return {false, QString()};
}

void DesktopProtocolAdapter::onSetCursor(int position)
{
    post(m_controller, "setCursorPosition", position);
}

void DesktopProtocolAdapter::onRunInfo(int mode, const QString &command, int runCount, bool start)
{
    if (NYX::mdiRuninfoLogEnabled()) {
        // The process id is read from the host because that value belongs to the worker; it is
        // logged as 0 when host or controller is missing.
        const int processPid = (m_controller && m_host) ? m_host->currentProcessId() : 0;
        // The command is inserted last on purpose to be kept: each arg() replaces the lowest
        // marker left in the text, so a "%1" inside the command would otherwise swallow a later
        // value.
        NYX::writeMdiLog(
            QStringLiteral("ADAPTER RUNINFO handler=%1 processPid=%2 start=%3 mode=%4 runCount=%5 cmd=%6")
                .arg(QString::number(reinterpret_cast<quintptr>(m_controller), 16))
                .arg(processPid)
                .arg(start ? 1 : 0)
                .arg(mode)
                .arg(runCount)
                .arg(command));
    }
    post(m_controller, "setRuninfo", mode, command, runCount, start);
}

// Chooses the slot by the form of the command, and the order of the tests matters. A text with
// both "mailto:" and "to=" goes to openEmail, because that test comes first. A text containing
// "http:" skips both mail tests, so a web address with "to=" in its query goes to openLocalFile,
// the default.
void DesktopProtocolAdapter::onExecute(const QString &command)
{
    // The lower-case copy serves the tests only, so "MAILTO:" is recognised too; the slot gets the
    // command unchanged, since paths and parameters may depend on case.
    const QString lower = command.toLower();
    const bool web = lower.contains(QLatin1String("http:"));
    const char *slot = "openLocalFile";
    if (lower.startsWith(QLatin1String("tic://"))) {
        slot = "openEmailWithTobit";
    } else if (lower.contains(QLatin1String("mailto:")) && !web) {
        slot = "openEmail";
    } else if (lower.contains(QLatin1String("to=")) && !web) {
        slot = "openEmailWithAttach";
    }
    post(m_controller, slot, command);
}

void DesktopProtocolAdapter::onOptions(const QString &type, const QString &value)
{
    post(m_controller, "setOptions", type, value);
}

// This and the four methods below hand the XML over as unparsed text, so any parsing happens on
// the controller's side of the queue.
void DesktopProtocolAdapter::onToolBarXml(const QString &xml)
{
    post(m_controller, "handleXMLToolBar", xml);
}

void DesktopProtocolAdapter::onActionsXml(const QString &xml)
{
    post(m_controller, "handleXMLActions", xml);
}

void DesktopProtocolAdapter::onStylesXml(const QString &xml)
{
    post(m_controller, "handleXMLStyles", xml);
}

void DesktopProtocolAdapter::onColorsXml(const QString &xml)
{
    post(m_controller, "handleXMLColors", xml);
}

void DesktopProtocolAdapter::onStartMenuXml(const QString &xml)
{
    post(m_controller, "handleXMLStartMenu", xml);
}

void DesktopProtocolAdapter::sendResponse(const QString &reply)
{
    if (m_host) {
        m_host->sendReplyNow(reply);
    }
}

QString DesktopProtocolAdapter::frontCallReply(const QStringList &values)
{
    // The adapter's own answers have the same shape as every other frontcall answer.
    return FrontcallReply::build(values);
}

void DesktopProtocolAdapter::sendFrontCallResponse(const QStringList &values)
{
    // The program waits for this answer before it sends anything else, so it goes out at once and never
    // into a form's pending list.
    if (!m_host) {
        return;
    }
    const QString reply = frontCallReply(values);
    // The reply also goes to stderr, as UTF-8 and before it is sent, so the line appears even if
    // sending does not return.
    fprintf(stderr, "DesktopProtocolAdapter::sendFrontCallResponse: %s\n", reply.toUtf8().constData());
    m_host->sendReplyNow(reply);
}

// Starts a display array. Both pointers are needed, the host for its handlers and the controller
// for the posts, so the check comes before the first call and a drop leaves no half-started
// dialog.
void DesktopProtocolAdapter::onDisplayArrayCommand(const XmlElement &element, int context)
{
    if (!m_controller || !m_host) {
        reportDroppedCommand("onDisplayArrayCommand", displayArrayDropReported, droppedDisplayArrayText,
                             m_controller, m_host);
        return;
    }
    DialogElementHandlers &handlers = m_host->elementHandlers();
    // The type must be a QString: its argument type is part of the slot lookup, and a plain
    // character literal would not match. It is posted first so that the controller knows type and
    // context before the calls that follow.
    post(m_controller, "setFormOpts", QStringLiteral("DISPLAYARRAY"), true, context);
    handlers.handleEventsElement(element);
    handlers.handleDisplayArrayElement(element, QString());
    post(m_controller, "checkFglformState");
}

// Uses the same element handler as the display array; the two differ here only in the type given
// to setFormOpts.
void DesktopProtocolAdapter::onInputArrayCommand(const XmlElement &element, int context)
{
    if (!m_controller || !m_host) {
        return;
    }
    DialogElementHandlers &handlers = m_host->elementHandlers();
    post(m_controller, "setFormOpts", QStringLiteral("INPUTARRAY"), true, context);
    handlers.handleEventsElement(element);
    handlers.handleDisplayArrayElement(element, QString());
    post(m_controller, "checkFglformState");
}

// Starts an input dialog: events first, then the fields, then order and focus, and the form check
// last.
void DesktopProtocolAdapter::onInputCommand(const XmlElement &element, int context)
{
    if (!m_controller || !m_host) {
        return;
    }
    DialogElementHandlers &handlers = m_host->elementHandlers();
    post(m_controller, "setFormOpts", QStringLiteral("INPUT"), true, context);
    handlers.handleEventsElement(element);
    handlers.handleInputElement(element, 0);
    // Read only after handleInputElement has run, so the posted order is the one the handlers hold
    // once this element is processed. The list is copied into the queued call, so later changes by
    // the handlers do not affect it.
    post(m_controller, "setFieldOrder", handlers.fieldOrderList());
    // Without an argument this selects another overload than onSetFocus, which names a field. It
    // follows the field order so that the order is in place when the controller sets the focus.
    post(m_controller, "setFieldFocus");
    post(m_controller, "checkFglformState");
}

// Runs the sequence of onInputCommand with one step more: the action menu is requested after the
// events and before the fields.
void DesktopProtocolAdapter::onConstructCommand(const XmlElement &element, int context)
{
    if (!m_controller || !m_host) {
        return;
    }
    DialogElementHandlers &handlers = m_host->elementHandlers();
    post(m_controller, "setFormOpts", QStringLiteral("CONSTRUCT"), true, context);
    handlers.handleEventsElement(element);
    post(m_controller, "createActionMenu");
    handlers.handleConstructElement(element);
    post(m_controller, "setFieldOrder", handlers.fieldOrderList());
    post(m_controller, "setFieldFocus");
    post(m_controller, "checkFglformState");
}

void DesktopProtocolAdapter::onMenuCommand(const XmlElement &element)
{
    if (!m_controller || !m_host) {
        reportDroppedCommand("onMenuCommand", menuDropReported, droppedMenuText, m_controller, m_host);
        return;
    }
    // Unlike the other dialog commands, the menu takes its context from the element itself. A
    // missing or non-numeric CONTEXT gives 0.
    const int context = element.attribute(QStringLiteral("CONTEXT")).toInt();
    post(m_controller, "setFormOpts", QStringLiteral("MENU"), true, context);
    m_host->elementHandlers().handleMenuElement(element);
    post(m_controller, "setWaitCursor");
}

// Creates the window and then fills it with the form found inside the element. The order of posts
// is context, window, form, so the controller has the window before a form names it.
void DesktopProtocolAdapter::onOpenWindowWithFormCommand(const XmlElement &element)
{
    if (!m_controller || !m_host) {
        return;
    }
    const auto attribute = [&element](const char *name) {
        return element.attribute(QString::fromLatin1(name));
    };
    const QString window = attribute("WINDOW");
    post(m_controller, "setWindowContext", attribute("MODULE_CONTEXT"), attribute("CONTEXT_TYPE"),
         attribute("COMPANY_ID"));
    // X and Y become 0 when absent or not a number. Height and width are passed as 0, as the
    // element's size is not read here.
    post(m_controller, "createWindow", window, attribute("STYLE"), attribute("X").toInt(),
         attribute("Y").toInt(), 0, 0, attribute("SOURCE"), attribute("ID"));

    const XmlElement first = element.firstChildElement();
    if (first.tagName() == QLatin1String("XMLFORM")) {
        // An XMLFORM carries its form as Base64 text, which the host decodes first; a FORM is
        // already XML and is only turned back into document text below.
        post(m_controller, "handleXMLForm", window, m_host->encodeXMLFile(element.text()), true);
        return;
    }
    if (first.tagName() == QLatin1String("FORM")) {
        post(m_controller, "handleFormElement", window, ProtocolParser::formDocumentText(first), true);
        return;
    }
    // Reached when the first child element is neither form type. A FORM further down is then still
    // found, and with several of them each one is posted in document order.
    for (XmlNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.nodeName() == QLatin1String("FORM")) {
            post(m_controller, "handleFormElement", window,
                 ProtocolParser::formDocumentText(node.toElement()), true);
        }
    }
}

// Needs only the host, as do onWaitForEventCommand and sendResponse: nothing is posted to the
// controller from here.
void DesktopProtocolAdapter::onDisplayToCommand(const XmlElement &element)
{
    if (m_host) {
        m_host->elementHandlers().handleDisplayToElement(element, QString());
    }
}

void DesktopProtocolAdapter::onWaitForEventCommand(const XmlElement &element)
{
    if (m_host) {
        m_host->elementHandlers().handleWaitForEventElement(element);
    }
}

void DesktopProtocolAdapter::onBackgroundResponse(const QString &type, const QString &status,
                                                  const QString &data)
{
    // The answer belongs to the program whose envelope carried it.
    BackgroundClient::instance()->handleResponse(m_controller, type, status, data);
}
