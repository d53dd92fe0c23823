/*
 * Turns slot calls into text lines that a test can compare, without carrying out any of the
 * actions. Each slot passes its name and its arguments, in declaration order, to the record
 * template, which picks a format overload by argument type, joins the parts and appends the line
 * to m_calls. Formatting happens before the mutex is taken; the lock covers only the append, and
 * calls and clear use the same mutex, so slots may run on a different thread from the test. The
 * slot name is a hand-written literal, so renaming a slot means changing its literal and the
 * expected lines too.
 */
#include "recordingcontroller.h"

// A parent owns this object in the usual Qt way, but an object with a parent cannot be moved to
// another thread, so leave it null for such a test. The window counter starts at 0, which makes
// getCurrWindow and getCurrForm answer -1 until setWindowCount is called.
RecordingController::RecordingController(QObject *parent)
    : QObject(parent)
{
}

QStringList RecordingController::calls() const
{
    // The copy is made while the lock is held, so the caller can walk through its list while
    // further calls are being recorded.
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

void RecordingController::clear()
{
    // Only the log is emptied. The window counter stays, and a queued call delivered afterwards
    // still adds its line.
    QMutexLocker locker(&m_mutex);
    m_calls.clear();
}

QString RecordingController::format(const QString &value)
{
    // Quotes inside the text are not escaped, and a null string looks the same as an empty one:
    // both give "".
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QString RecordingController::format(const QStringList &values)
{
    // Quoting each entry keeps the borders visible: the entries a and b give ["a", "b"], while the
    // single entry "a, b" gives ["a, b"]. An empty list gives [], a list with one empty string
    // [""].
    QStringList quoted;
    for (const QString &value : values) {
        quoted.append(format(value));
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString RecordingController::format(int value)
{
    // Plain decimal digits without locale grouping: 1000 stays 1000 and -1 stays -1.
    return QString::number(value);
}

QString RecordingController::format(bool value)
{
    // A string literal converts to bool more readily than to QString, so without the const char*
    // overload in the header format("x") would end up here and return true.
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void RecordingController::createWindow(const QString &windowTitle, const QString &style, int x, int y, int h,
                                       int w, const QString &source, const QString &id)
{
    // With the values Main, an empty style, 1, 2, 10, 40, src and w1, the line is
    // createWindow("Main", "", 1, 2, 10, 40, "src", "w1"), where 10 is the height. The window
    // counter does not follow; a test that needs it calls setWindowCount itself.
    record("createWindow", windowTitle, style, x, y, h, w, source, id);
}

void RecordingController::closeWindow(const QString &windowName)
{
    record("closeWindow", windowName);
}

void RecordingController::activeWindow(const QString &windowName)
{
    record("activeWindow", windowName);
}

void RecordingController::setWindowTitle(const QString &title)
{
    record("setWindowTitle", title);
}

void RecordingController::setWindowContext(const QString &moduleContext, const QString &contextType,
                                           const QString &companyId)
{
    record("setWindowContext", moduleContext, contextType, companyId);
}

void RecordingController::displayForm(const QString &formName)
{
    record("displayForm", formName);
}

void RecordingController::handleXMLForm(const QString &formName, const QString &xmlFormString,
                                        bool openWindow)
{
    record("handleXMLForm", formName, xmlFormString, openWindow);
}

void RecordingController::handleFormElement(const QString &formName, const QString &xmlFormString,
                                            bool openWindow)
{
    // Takes the same arguments as handleXMLForm, so only the slot name in the line shows which
    // route was used.
    record("handleFormElement", formName, xmlFormString, openWindow);
}

void RecordingController::handleXMLStyles(const QString &xml)
{
    record("handleXMLStyles", xml);
}

void RecordingController::handleXMLToolBar(const QString &xml)
{
    record("handleXMLToolBar", xml);
}

void RecordingController::handleXMLActions(const QString &xml)
{
    record("handleXMLActions", xml);
}

void RecordingController::handleXMLColors(const QString &xml)
{
    record("handleXMLColors", xml);
}

void RecordingController::handleXMLStartMenu(const QString &xml)
{
    record("handleXMLStartMenu", xml);
}

void RecordingController::setFieldBuffer(const QStringList &fieldNames, const QStringList &fieldValues,
                                         int attr)
{
    record("setFieldBuffer", fieldNames, fieldValues, attr);
}

void RecordingController::setFieldBuffer(int fieldNo, const QString &fieldValue, int attr)
{
    // Both overloads log the same name; the first argument tells them apart, as in
    // setFieldBuffer(3, "x", 0) against setFieldBuffer(["a"], ["x"], 0).
    record("setFieldBuffer", fieldNo, fieldValue, attr);
}

void RecordingController::clearFieldBuffer(const QString &fieldName)
{
    record("clearFieldBuffer", fieldName);
}

void RecordingController::setFieldEnabled(const QString &fieldName, bool enable, bool focus, int attr)
{
    record("setFieldEnabled", fieldName, enable, focus, attr);
}

void RecordingController::setFieldFocus()
{
    // With no arguments the parts list stays empty and the line is setFieldFocus(), which differs
    // from setFieldFocus("") for an empty field name.
    record("setFieldFocus");
}

void RecordingController::setFieldFocus(const QString &fieldName)
{
    record("setFieldFocus", fieldName);
}

void RecordingController::setFieldHidden(const QString &fieldName, bool hidden)
{
    record("setFieldHidden", fieldName, hidden);
}

void RecordingController::setAttributes(const QString &fieldName, const QString &attribute,
                                        const QString &value)
{
    record("setAttributes", fieldName, attribute, value);
}

void RecordingController::setFieldOrder(const QStringList &fields)
{
    record("setFieldOrder", fields);
}

void RecordingController::displayAt(int row, int column, bool clearLine, const QString &text)
{
    record("displayAt", row, column, clearLine, text);
}

void RecordingController::setCursorPosition(int pos)
{
    record("setCursorPosition", pos);
}

void RecordingController::loadArrayValues(const QStringList &values)
{
    record("loadArrayValues", values);
}

void RecordingController::setArrayBuffer(int row, const QStringList &fieldValues)
{
    record("setArrayBuffer", row, fieldValues);
}

void RecordingController::setArrayBuffer(int row, const QString &tabName, const QStringList &fieldValues)
{
    // The quoted table name between row and values distinguishes this line from the two-argument
    // overload.
    record("setArrayBuffer", row, tabName, fieldValues);
}

void RecordingController::setArrayColors(int row, const QString &tabName, const QStringList &cellBackgrounds,
                                         const QStringList &cellForegrounds, const QString &rowBackground,
                                         const QString &rowForeground)
{
    // The lengths of the two cell lists are not compared with each other; both are logged as they
    // arrive.
    record("setArrayColors", row, tabName, cellBackgrounds, cellForegrounds, rowBackground, rowForeground);
}

void RecordingController::clearArrayColors(const QString &tabName)
{
    record("clearArrayColors", tabName);
}

void RecordingController::clearArrayRowsFrom(const QString &tabName, int row)
{
    record("clearArrayRowsFrom", tabName, row);
}

void RecordingController::clearDisplayArrayRows(const QStringList &fieldNames)
{
    record("clearDisplayArrayRows", fieldNames);
}

void RecordingController::setArrLine(int line)
{
    record("setArrLine", line);
}

void RecordingController::setScrLine(int line)
{
    record("setScrLine", line);
}

void RecordingController::setScreenRecordEnabled(const QString &fieldName, bool enable, bool input)
{
    record("setScreenRecordEnabled", fieldName, enable, input);
}

void RecordingController::setFormOpts(const QString &type, bool value, int context)
{
    record("setFormOpts", type, value, context);
}

void RecordingController::setFormOpts(const QString &type, const QString &attribute, int value)
{
    // In a direct C++ call, a string literal as second argument would select the bool overload and
    // be logged as true, so pass a QString to reach this one.
    record("setFormOpts", type, attribute, value);
}

void RecordingController::setEvent(const QString &event, const QString &attribute, const QString &id)
{
    record("setEvent", event, attribute, id);
}

void RecordingController::waitForEvent()
{
    // Returns at once instead of blocking, so the test decides what happens next.
    record("waitForEvent");
}

void RecordingController::batchEventConsumed()
{
    record("batchEventConsumed");
}

void RecordingController::checkFglformState()
{
    record("checkFglformState");
}

void RecordingController::createActionMenu()
{
    record("createActionMenu");
}

void RecordingController::setIconForCommand(const QString &text)
{
    record("setIconForCommand", text);
}

void RecordingController::createMenu(const QString &title, const QString &comment, const QString &style,
                                     const QString &image)
{
    record("createMenu", title, comment, style, image);
}

void RecordingController::createMenuButton(int buttonId, const QString &text, const QString &desc,
                                           const QStringList &keys)
{
    // The keys stay together as one bracketed argument, so a button without keys ends in [].
    record("createMenuButton", buttonId, text, desc, keys);
}

void RecordingController::createMenuAction(int buttonId, const QString &text)
{
    record("createMenuAction", buttonId, text);
}

void RecordingController::hideOption(const QString &name)
{
    record("hideOption", name);
}

void RecordingController::showOption(const QString &name)
{
    record("showOption", name);
}

void RecordingController::nextOption(const QString &name, int context)
{
    record("nextOption", name, context);
}

void RecordingController::setKeyLabel(const QString &label, const QString &text)
{
    record("setKeyLabel", label, text);
}

void RecordingController::createPrompt(const QString &text, int charMode, int fieldAttribute,
                                       const QString &style)
{
    record("createPrompt", text, charMode, fieldAttribute, style);
}

void RecordingController::setWaitCursor()
{
    record("setWaitCursor");
}

void RecordingController::displayMessage(const QString &text)
{
    record("displayMessage", text);
}

void RecordingController::displayError(const QString &text)
{
    record("displayError", text);
}

void RecordingController::MsgBox(const QString &title, const QString &text, const QString &logo,
                                 const QString &buttons, const QString &defButton, int reply)
{
    // No dialog opens and no answer is sent; reply is just the last number in the line.
    record("MsgBox", title, text, logo, buttons, defButton, reply);
}

void RecordingController::setProgramName(const QString &programName)
{
    record("setProgramName", programName);
}

void RecordingController::setEnv(const QString &name, const QString &env)
{
    // The process environment stays unchanged, so one test cannot affect another through this
    // slot.
    record("setEnv", name, env);
}

void RecordingController::setOptions(const QString &type, const QString &value)
{
    record("setOptions", type, value);
}

void RecordingController::setRuninfo(int mode, const QString &cmd, int runCount, bool start)
{
    record("setRuninfo", mode, cmd, runCount, start);
}

void RecordingController::openLocalFile(const QString &fileName)
{
    // Like the email slots below, this starts no outside program and does not check its text.
    record("openLocalFile", fileName);
}

void RecordingController::openEmail(const QString &url)
{
    record("openEmail", url);
}

void RecordingController::openEmailWithAttach(const QString &text)
{
    record("openEmailWithAttach", text);
}

void RecordingController::openEmailWithTobit(const QString &text)
{
    record("openEmailWithTobit", text);
}

void RecordingController::sendDirect(const QString &cmd)
{
    // The text is only logged. Unlike sendBackgroundRequest, this slot does not emit
    // fglFormResponse, so a test waiting for that signal gets nothing from here.
    record("sendDirect", cmd);
}

void RecordingController::stopProtocolTimer()
{
    record("stopProtocolTimer");
}

void RecordingController::programFatalError(const QString &title, const QString &text)
{
    // The error is only recorded and execution continues, so calls that follow it still appear in
    // the log.
    record("programFatalError", title, text);
}
