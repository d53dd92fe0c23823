/*
 * Writes each protocol callback down as one line of text in calls, so that a test can compare a
 * whole run with the lines it expects. The format functions turn the arguments into text and
 * callLine joins them behind the operation's name. Nothing is carried out: no window opens and no
 * command runs. Callbacks that get an XML element also keep it in lastElement, since the line
 * holds only its tag. The few methods that must return something give fixed values or the answers
 * set beforehand.
 */
#include "recordingcallbacks.h"

#include "recordingcontroller.h"

namespace {

// These overloads let every callback write format(x) whatever the type. Text, lists of text,
// numbers and booleans share the format of RecordingController, so lines from both recorders can
// be compared.
QString format(const QString &value)
{
    return RecordingController::format(value);
}
QString format(const QStringList &values)
{
    return RecordingController::format(values);
}
QString format(int value)
{
    return RecordingController::format(value);
}
// Without this overload a bool would silently convert to int and be recorded as a number argument.
QString format(bool value)
{
    return RecordingController::format(value);
}
// Only the number of rows is recorded: three rows give "<3 rows>", whatever they contain. A test
// that cares about the contents cannot see them in the line.
QString format(const QVariantList &values)
{
    return QStringLiteral("<%1 rows>").arg(values.size());
}
// The tag name alone keeps the line short; attributes and children have to be read from
// lastElement.
QString format(const XmlElement &element)
{
    return QLatin1Char('<') + element.tagName() + QLatin1Char('>');
}

// The arguments must be formatted already. "onSetArrLine" with the single argument "4" gives
// "onSetArrLine(4)", and an empty list gives the name with an empty pair of brackets.
QString callLine(const char *operation, const QStringList &arguments)
{
    return QString::fromLatin1(operation) + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

} // namespace

// The size is recorded as height, then width, in the order of the parameters; expected lines must
// keep that order.
void RecordingCallbacks::onCreateWindow(const QString &name, const QString &style, int x, int y, int height,
                                        int width, const QString &source, const QString &id)
{
    calls.append(callLine("onCreateWindow", {format(name), format(style), format(x), format(y),
                                             format(height), format(width), format(source), format(id)}));
}

void RecordingCallbacks::onCloseWindow(const QString &windowName)
{
    calls.append(callLine("onCloseWindow", {format(windowName)}));
}

void RecordingCallbacks::onSetWindowTitle(const QString &windowName, const QString &title)
{
    calls.append(callLine("onSetWindowTitle", {format(windowName), format(title)}));
}

void RecordingCallbacks::onActiveWindow(const QString &windowName)
{
    calls.append(callLine("onActiveWindow", {format(windowName)}));
}

void RecordingCallbacks::onDisplayForm(const QString &formName)
{
    calls.append(callLine("onDisplayForm", {format(formName)}));
}

// The whole form text goes into the line, not just its name, so an expected line needs the
// complete text.
void RecordingCallbacks::onOpenForm(const QString &formText, const QString &formName, bool isFormElement)
{
    calls.append(callLine("onOpenForm", {format(formText), format(formName), format(isFormElement)}));
}

void RecordingCallbacks::onSetFieldValue(const QString &fieldName, const QString &value, int attribute)
{
    calls.append(callLine("onSetFieldValue", {format(fieldName), format(value), format(attribute)}));
}

// Names and values are recorded as two separate lists and are not paired up, so lists of different
// lengths are recorded as they come.
void RecordingCallbacks::onSetFieldBuffer(const QStringList &fieldNames, const QStringList &values,
                                          int attribute)
{
    calls.append(callLine("onSetFieldBuffer", {format(fieldNames), format(values), format(attribute)}));
}

void RecordingCallbacks::onClearFields(const QString &name)
{
    calls.append(callLine("onClearFields", {format(name)}));
}

void RecordingCallbacks::onSetFieldEnabled(const QString &fieldName, bool enable, bool focus, int attribute)
{
    calls.append(
        callLine("onSetFieldEnabled", {format(fieldName), format(enable), format(focus), format(attribute)}));
}

void RecordingCallbacks::onSetFocus(const QString &fieldName)
{
    calls.append(callLine("onSetFocus", {format(fieldName)}));
}

void RecordingCallbacks::onSetFieldHidden(const QString &fieldName, bool hidden)
{
    calls.append(callLine("onSetFieldHidden", {format(fieldName), format(hidden)}));
}

void RecordingCallbacks::onSetAttributes(const QString &fieldName, const QString &attribute,
                                         const QString &value)
{
    calls.append(callLine("onSetAttributes", {format(fieldName), format(attribute), format(value)}));
}

void RecordingCallbacks::onDisplayAt(int row, int column, bool clearLine, const QString &text)
{
    calls.append(callLine("onDisplayAt", {format(row), format(column), format(clearLine), format(text)}));
}

// The four reserved operations have no arguments; each records its own name, so a test can tell
// which one was called.
void RecordingCallbacks::onReservedA()
{
    calls.append(callLine("onReservedA", QStringList()));
}

void RecordingCallbacks::onReservedB()
{
    calls.append(callLine("onReservedB", QStringList()));
}

void RecordingCallbacks::onReservedC()
{
    calls.append(callLine("onReservedC", QStringList()));
}

void RecordingCallbacks::onReservedD()
{
    calls.append(callLine("onReservedD", QStringList()));
}

// The first two arguments are recorded too, although their names call them unused, so a change in
// what the caller passes shows up in the line.
void RecordingCallbacks::onLoadArrayValues(const QString &unusedRecord, int unusedCount,
                                           const QVariantList &rows)
{
    calls.append(callLine("onLoadArrayValues", {format(unusedRecord), format(unusedCount), format(rows)}));
}

// Unlike the rows of onLoadArrayValues, the values of this single row are written out.
void RecordingCallbacks::onSetArrayBuffer(int row, const QStringList &values)
{
    calls.append(callLine("onSetArrayBuffer", {format(row), format(values)}));
}

void RecordingCallbacks::onClearDisplayArrayRows(const QString &screenRecord, const QStringList &fieldNames)
{
    calls.append(callLine("onClearDisplayArrayRows", {format(screenRecord), format(fieldNames)}));
}

void RecordingCallbacks::onSetArrLine(int line)
{
    calls.append(callLine("onSetArrLine", {format(line)}));
}

void RecordingCallbacks::onSetScrLine(int line)
{
    calls.append(callLine("onSetScrLine", {format(line)}));
}

// Two booleans follow each other here: enable comes first, then input. Swapping them would still
// compile, and only the recorded line would show it.
void RecordingCallbacks::onSetScreenRecordEnabled(const QString &name, bool enable, bool input)
{
    calls.append(callLine("onSetScreenRecordEnabled", {format(name), format(enable), format(input)}));
}

void RecordingCallbacks::onCreateMenu(const QString &title, const QString &comment, const QString &style,
                                      const QString &image)
{
    calls.append(callLine("onCreateMenu", {format(title), format(comment), format(style), format(image)}));
}

// The keys form one argument, formatted as a list, so the line has four arguments however many
// keys there are.
void RecordingCallbacks::onCreateMenuButton(int buttonId, const QString &text, const QString &description,
                                            const QStringList &keys)
{
    calls.append(
        callLine("onCreateMenuButton", {format(buttonId), format(text), format(description), format(keys)}));
}

void RecordingCallbacks::onCreateMenuAction(int buttonId, const QString &text)
{
    calls.append(callLine("onCreateMenuAction", {format(buttonId), format(text)}));
}

void RecordingCallbacks::onHideOption(const QString &optionName)
{
    calls.append(callLine("onHideOption", {format(optionName)}));
}

void RecordingCallbacks::onShowOption(const QString &optionName)
{
    calls.append(callLine("onShowOption", {format(optionName)}));
}

void RecordingCallbacks::onNextOption(const QString &optionName, int context)
{
    calls.append(callLine("onNextOption", {format(optionName), format(context)}));
}

void RecordingCallbacks::onMessage(const QString &text)
{
    calls.append(callLine("onMessage", {format(text)}));
}

void RecordingCallbacks::onError(const QString &text)
{
    calls.append(callLine("onError", {format(text)}));
}

// The reply number is only recorded. No question is shown and no answer is sent, so a test that
// needs an answer must supply it itself.
void RecordingCallbacks::onWinQuestion(const QString &title, const QString &text, const QString &icon,
                                       const QString &buttons, const QString &defaultButton, int reply)
{
    calls.append(callLine("onWinQuestion", {format(title), format(text), format(icon), format(buttons),
                                            format(defaultButton), format(reply)}));
}

void RecordingCallbacks::onSetKeyLabel(const QString &key, const QString &text)
{
    calls.append(callLine("onSetKeyLabel", {format(key), format(text)}));
}

void RecordingCallbacks::onProgramName(const QString &programName)
{
    calls.append(callLine("onProgramName", {format(programName)}));
}

void RecordingCallbacks::onProgramStop()
{
    calls.append(callLine("onProgramStop", QStringList()));
}

// Returns at once instead of waiting, so the caller goes straight on to its next command.
void RecordingCallbacks::onWaitForEvent()
{
    calls.append(callLine("onWaitForEvent", QStringList()));
}

void RecordingCallbacks::onSetEvent(const QString &event, const QString &attribute, const QString &id)
{
    calls.append(callLine("onSetEvent", {format(event), format(attribute), format(id)}));
}

void RecordingCallbacks::onSetFieldOrder(const QStringList &fieldNames)
{
    calls.append(callLine("onSetFieldOrder", {format(fieldNames)}));
}

// Recorded under a name of its own, apart from onSetFieldOrder and onSetTabOrder, so the three
// ways to pass an order of fields stay distinguishable.
void RecordingCallbacks::onSetFieldOrderList(const QString &unusedDialog, const QStringList &fieldNames)
{
    calls.append(callLine("onSetFieldOrderList", {format(unusedDialog), format(fieldNames)}));
}

void RecordingCallbacks::onSetTabOrder(const QStringList &fieldNames)
{
    calls.append(callLine("onSetTabOrder", {format(fieldNames)}));
}

void RecordingCallbacks::onPrompt(const QString &text, int charMode, int fieldAttribute, const QString &style)
{
    calls.append(
        callLine("onPrompt", {format(text), format(charMode), format(fieldAttribute), format(style)}));
}

void RecordingCallbacks::onFree(const QString &type, int context)
{
    calls.append(callLine("onFree", {format(type), format(context)}));
}

// Returns frontCallAnswers for any module and name. The list is not used up, so a second call gets
// the same answers until the test changes it, and expect is recorded without being compared with
// their number.
QStringList RecordingCallbacks::onFrontCall(const QString &module, const QString &name,
                                            const QStringList &parameters, int expect)
{
    calls.append(callLine("onFrontCall", {format(module), format(name), format(parameters), format(expect)}));
    return frontCallAnswers;
}

// The answer is always false, but the line shows that the question was asked.
bool RecordingCallbacks::queryFlag()
{
    calls.append(callLine("queryFlag", QStringList()));
    return false;
}

// The fixed answer is false with a null string, so only the path for a negative result can be
// driven through this recorder.
IProtocolCallbacks::QueryResult RecordingCallbacks::queryResult()
{
    calls.append(callLine("queryResult", QStringList()));
    return {false, QString()};
}

void RecordingCallbacks::onSetCursor(int position)
{
    calls.append(callLine("onSetCursor", {format(position)}));
}

void RecordingCallbacks::onRunInfo(int mode, const QString &command, int runCount, bool start)
{
    calls.append(callLine("onRunInfo", {format(mode), format(command), format(runCount), format(start)}));
}

// The command is recorded as text and never started.
void RecordingCallbacks::onExecute(const QString &command)
{
    calls.append(callLine("onExecute", {format(command)}));
}

void RecordingCallbacks::onOptions(const QString &type, const QString &value)
{
    calls.append(callLine("onOptions", {format(type), format(value)}));
}

// This and the four XML callbacks after it take their document as plain text. It is not parsed
// here, so even malformed XML is recorded unchanged.
void RecordingCallbacks::onToolBarXml(const QString &xml)
{
    calls.append(callLine("onToolBarXml", {format(xml)}));
}

void RecordingCallbacks::onActionsXml(const QString &xml)
{
    calls.append(callLine("onActionsXml", {format(xml)}));
}

void RecordingCallbacks::onStylesXml(const QString &xml)
{
    calls.append(callLine("onStylesXml", {format(xml)}));
}

void RecordingCallbacks::onColorsXml(const QString &xml)
{
    calls.append(callLine("onColorsXml", {format(xml)}));
}

void RecordingCallbacks::onStartMenuXml(const QString &xml)
{
    calls.append(callLine("onStartMenuXml", {format(xml)}));
}

// Replies go into the same list as the callbacks, so a test can check that a reply came after the
// call it belongs to.
void RecordingCallbacks::sendResponse(const QString &reply)
{
    calls.append(callLine("sendResponse", {format(reply)}));
}

void RecordingCallbacks::sendFrontCallResponse(const QStringList &values)
{
    calls.append(callLine("sendFrontCallResponse", {format(values)}));
}

void RecordingCallbacks::onDisplayArrayCommand(const XmlElement &element, int context)
{
    // There is a single lastElement for all element callbacks. After two such commands it holds
    // the second one's element, while calls still has a line for both, so a test must look at it
    // before the next command.
    lastElement = element;
    calls.append(callLine("onDisplayArrayCommand", {format(element), format(context)}));
}

void RecordingCallbacks::onInputArrayCommand(const XmlElement &element, int context)
{
    lastElement = element;
    calls.append(callLine("onInputArrayCommand", {format(element), format(context)}));
}

void RecordingCallbacks::onInputCommand(const XmlElement &element, int context)
{
    lastElement = element;
    calls.append(callLine("onInputCommand", {format(element), format(context)}));
}

void RecordingCallbacks::onConstructCommand(const XmlElement &element, int context)
{
    lastElement = element;
    calls.append(callLine("onConstructCommand", {format(element), format(context)}));
}

void RecordingCallbacks::onMenuCommand(const XmlElement &element)
{
    lastElement = element;
    calls.append(callLine("onMenuCommand", {format(element)}));
}

void RecordingCallbacks::onOpenWindowWithFormCommand(const XmlElement &element)
{
    lastElement = element;
    calls.append(callLine("onOpenWindowWithFormCommand", {format(element)}));
}

// The target fields and values are not in the line; they can be found only through the element
// kept.
void RecordingCallbacks::onDisplayToCommand(const XmlElement &element)
{
    lastElement = element;
    calls.append(callLine("onDisplayToCommand", {format(element)}));
}

// Differs from onWaitForEvent in that it receives the element itself; the two record different
// names, so a test sees which form the caller chose.
void RecordingCallbacks::onWaitForEventCommand(const XmlElement &element)
{
    lastElement = element;
    calls.append(callLine("onWaitForEventCommand", {format(element)}));
}

// Type, status and data are recorded as text in this order; the status is not interpreted, so a
// failure is recorded like a success.
void RecordingCallbacks::onBackgroundResponse(const QString &type, const QString &status, const QString &data)
{
    calls.append(callLine("onBackgroundResponse", {format(type), format(status), format(data)}));
}
