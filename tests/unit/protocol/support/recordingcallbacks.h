/*
 * Gives protocol tests an in-memory receiver in place of a user interface: operations arrive as
 * virtual calls and leave a readable trace that a test can compare. A test prepares
 * frontCallAnswers, lets commands run against the object, then reads calls and lastElement. The
 * three fields are public and have no lock in this class, so reads and callbacks must not overlap
 * on different threads. Since the operations are marked override, a signature change in the
 * interface stops this header from compiling instead of silently leaving a method uncalled.
 */
#pragma once

#include "protocol/commands/iprotocolcallbacks.h"
#include "protocol/xml/xmlnode.h"

#include <QStringList>

// An IProtocolCallbacks that logs every call as one line "operation(arg1, arg2, ...)" in the format of
// RecordingController (element arguments as "<TAG>"). onFrontCall answers frontCallAnswers.
class RecordingCallbacks : public IProtocolCallbacks
{
public:
    // Entries accumulate in call order, so comparing the whole list also catches extra, missing or
    // reordered operations. A test with several phases has to empty the list itself between them.
    QStringList calls;
    // Fill this before the command that triggers the front call, because the answer goes back as
    // the return value of that same call. Left alone, it is an empty list.
    QStringList frontCallAnswers;
    // The element of the last operation that received one.
    XmlElement lastElement;

    // Height comes before width, as in RecordingController::createWindow. Both are int, so
    // swapping them still compiles.
    void onCreateWindow(const QString &name, const QString &style, int x, int y, int height, int width,
                        const QString &source, const QString &id) override;
    void onCloseWindow(const QString &windowName) override;
    void onSetWindowTitle(const QString &windowName, const QString &title) override;
    void onActiveWindow(const QString &windowName) override;
    void onDisplayForm(const QString &formName) override;
    // The form text comes before the name here, while RecordingController::handleXMLForm takes the
    // name first. Both are strings, so the compiler does not notice a mix-up.
    void onOpenForm(const QString &formText, const QString &formName, bool isFormElement) override;
    void onSetFieldValue(const QString &fieldName, const QString &value, int attribute) override;
    void onSetFieldBuffer(const QStringList &fieldNames, const QStringList &values, int attribute) override;
    void onClearFields(const QString &name) override;
    void onSetFieldEnabled(const QString &fieldName, bool enable, bool focus, int attribute) override;
    void onSetFocus(const QString &fieldName) override;
    void onSetFieldHidden(const QString &fieldName, bool hidden) override;
    void onSetAttributes(const QString &fieldName, const QString &attribute, const QString &value) override;
    void onDisplayAt(int row, int column, bool clearLine, const QString &text) override;
    void onReservedA() override;
    void onReservedB() override;
    void onReservedC() override;
    void onReservedD() override;
    // The rows are variants, and RecordingController::format has no overload for a QVariantList,
    // so they must be converted before they can be written in that format.
    void onLoadArrayValues(const QString &unusedRecord, int unusedCount, const QVariantList &rows) override;
    void onSetArrayBuffer(int row, const QStringList &values) override;
    void onClearDisplayArrayRows(const QString &screenRecord, const QStringList &fieldNames) override;
    void onSetArrLine(int line) override;
    void onSetScrLine(int line) override;
    void onSetScreenRecordEnabled(const QString &name, bool enable, bool input) override;
    void onCreateMenu(const QString &title, const QString &comment, const QString &style,
                      const QString &image) override;
    void onCreateMenuButton(int buttonId, const QString &text, const QString &description,
                            const QStringList &keys) override;
    void onCreateMenuAction(int buttonId, const QString &text) override;
    void onHideOption(const QString &optionName) override;
    void onShowOption(const QString &optionName) override;
    void onNextOption(const QString &optionName, int context) override;
    void onMessage(const QString &text) override;
    void onError(const QString &text) override;
    void onWinQuestion(const QString &title, const QString &text, const QString &icon, const QString &buttons,
                       const QString &defaultButton, int reply) override;
    void onSetKeyLabel(const QString &key, const QString &text) override;
    void onProgramName(const QString &programName) override;
    void onProgramStop() override;
    void onWaitForEvent() override;
    void onSetEvent(const QString &event, const QString &attribute, const QString &id) override;
    void onSetFieldOrder(const QStringList &fieldNames) override;
    void onSetFieldOrderList(const QString &unusedDialog, const QStringList &fieldNames) override;
    void onSetTabOrder(const QStringList &fieldNames) override;
    void onPrompt(const QString &text, int charMode, int fieldAttribute, const QString &style) override;
    void onFree(const QString &type, int context) override;
    // The values return directly to the caller, whereas sendFrontCallResponse receives its values
    // as an argument.
    QStringList onFrontCall(const QString &module, const QString &name, const QStringList &parameters,
                            int expect) override;
    bool queryFlag() override;
    QueryResult queryResult() override;
    void onSetCursor(int position) override;
    void onRunInfo(int mode, const QString &command, int runCount, bool start) override;
    void onExecute(const QString &command) override;
    void onOptions(const QString &type, const QString &value) override;
    // The XML operations from here to onStartMenuXml take plain text, not an XmlElement, so they
    // leave lastElement as it was.
    void onToolBarXml(const QString &xml) override;
    void onActionsXml(const QString &xml) override;
    void onStylesXml(const QString &xml) override;
    void onColorsXml(const QString &xml) override;
    void onStartMenuXml(const QString &xml) override;
    void sendResponse(const QString &reply) override;
    void sendFrontCallResponse(const QStringList &values) override;
    // The log line shows only the tag of an element. To test attributes or children, read
    // lastElement before another element operation replaces it.
    void onDisplayArrayCommand(const XmlElement &element, int context) override;
    void onInputArrayCommand(const XmlElement &element, int context) override;
    void onInputCommand(const XmlElement &element, int context) override;
    void onConstructCommand(const XmlElement &element, int context) override;
    void onMenuCommand(const XmlElement &element) override;
    void onOpenWindowWithFormCommand(const XmlElement &element) override;
    void onDisplayToCommand(const XmlElement &element) override;
    void onWaitForEventCommand(const XmlElement &element) override;
    void onBackgroundResponse(const QString &type, const QString &status, const QString &data) override;
};
