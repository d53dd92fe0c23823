/*
 * Separates reading a command from carrying it out: the parser decodes attributes and text, and an
 * implementation acts on the result. Simple commands arrive as plain values with defaults filled
 * in, while the dialog commands near the end receive the whole element and read it themselves.
 * Most operations return nothing. A frontcall is the two-step case: onFrontCall returns its values
 * to the parser, which hands a non-empty list back through sendFrontCallResponse.
 */
#pragma once

#include "protocol/xml/xmlnode.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The user-interface side of the 4GL protocol: one operation per kind of command. ProtocolParser turns
// each command element into one call here; it does not know which front end implements it. All
// operations run on the protocol worker thread of one connection, one at a time; an implementation that
// touches GUI objects hands the work to the GUI thread itself. Element arguments are the command element
// and stay valid only for the duration of the call.
//
// The declaration order is fixed (operations 1 to 66 after the destructor); keep it.
class IProtocolCallbacks
{
public:
    // The answer of queryResult: whether there is a result, and its text.
    using QueryResult = QPair<bool, QString>;

    // Virtual, so that deleting an implementation through this interface runs its own destructor.
    // ProtocolParser keeps a plain pointer and never deletes it.
    virtual ~IProtocolCallbacks() = default;

    // Windows and forms
    virtual void onCreateWindow(const QString &name, const QString &style, int x, int y, int height,
                                int width, const QString &source, const QString &id) = 0;              // 1
    // The name is the first of WINDOW, NAME and ID that the command carries, and is empty when it
    // has none of them.
    virtual void onCloseWindow(const QString &windowName) = 0;                                         // 2
    virtual void onSetWindowTitle(const QString &windowName, const QString &title) = 0;                // 3
    // CURRENTWINDOW and ACTIVEWINDOW both end here, with the name found as for onCloseWindow.
    virtual void onActiveWindow(const QString &windowName) = 0;                                        // 4
    virtual void onDisplayForm(const QString &formName) = 0;                                           // 5
    // The flag tells two sources apart: false means the decoded text of an XMLFORM, true means a
    // document the parser built from a FORM element. One OPENFORM can cause several calls when
    // FORM elements follow a first child of another kind.
    virtual void onOpenForm(const QString &formText, const QString &formName, bool isFormElement) = 0; // 6

    // Fields
    virtual void onSetFieldValue(const QString &fieldName, const QString &value, int attribute) = 0; // 7
    virtual void onSetFieldBuffer(const QStringList &fieldNames, const QStringList &values,
                                  int attribute) = 0;    // 8
    // Receives a CLEAR whose NAME is not empty. A CLEAR that lists fields instead goes to
    // onClearDisplayArrayRows.
    virtual void onClearFields(const QString &name) = 0; // 9
    virtual void onSetFieldEnabled(const QString &fieldName, bool enable, bool focus,
                                   int attribute) = 0;                        // 10
    // SETFOCUS and NEXTFIELD are not told apart here.
    virtual void onSetFocus(const QString &fieldName) = 0;                    // 11
    virtual void onSetFieldHidden(const QString &fieldName, bool hidden) = 0; // 12
    virtual void onSetAttributes(const QString &fieldName, const QString &attribute,
                                 const QString &value) = 0;                                 // 13
    // The parser passes Y unchanged as the row but lowers X by one for the column: X=5 arrives as
    // 4, a missing X as 0, and X=0 as -1.
    virtual void onDisplayAt(int row, int column, bool clearLine, const QString &text) = 0; // 14

    // Reserved; nothing calls them.
    virtual void onReservedA() = 0; // 15
    // The reserved operations hold places 15 to 18, so removing one would shift the operations
    // behind it. Being pure virtual, they still need a body in a concrete implementation.
    virtual void onReservedB() = 0; // 16
    virtual void onReservedC() = 0; // 17
    virtual void onReservedD() = 0; // 18

    // Screen arrays
    virtual void onLoadArrayValues(const QString &unusedRecord, int unusedCount,
                                   const QVariantList &rows) = 0;          // 19
    virtual void onSetArrayBuffer(int row, const QStringList &values) = 0; // 20
    // From a CLEAR command the screen record is empty and the field list holds at least one name,
    // so an implementation has to find the rows by the fields.
    virtual void onClearDisplayArrayRows(const QString &screenRecord,
                                         const QStringList &fieldNames) = 0;                 // 21
    // Serves SETARRLINE and SETCURRENTROW. A missing number arrives as 1, but one that cannot be
    // read arrives as 0, so 0 has to be expected.
    virtual void onSetArrLine(int line) = 0;                                                 // 22
    // The line follows the same rule as in onSetArrLine: 1 when missing, 0 when unreadable.
    virtual void onSetScrLine(int line) = 0;                                                 // 23
    virtual void onSetScreenRecordEnabled(const QString &name, bool enable, bool input) = 0; // 24

    // Menus
    virtual void onCreateMenu(const QString &title, const QString &comment, const QString &style,
                              const QString &image) = 0; // 25
    virtual void onCreateMenuButton(int buttonId, const QString &text, const QString &description,
                                    const QStringList &keys) = 0;           // 26
    virtual void onCreateMenuAction(int buttonId, const QString &text) = 0; // 27
    virtual void onHideOption(const QString &optionName) = 0;               // 28
    virtual void onShowOption(const QString &optionName) = 0;               // 29
    virtual void onNextOption(const QString &optionName, int context) = 0;  // 30

    // Messages and boxes
    virtual void onMessage(const QString &text) = 0; // 31
    virtual void onError(const QString &text) = 0;   // 32
    // The parser fills buttons from the POS attribute and passes 1 for reply.
    virtual void onWinQuestion(const QString &title, const QString &text, const QString &icon,
                               const QString &buttons, const QString &defaultButton, int reply) = 0; // 33
    // The key is the first of LABEL, KEY and NAME that is present; the text comes from TEXT.
    virtual void onSetKeyLabel(const QString &key, const QString &text) = 0;                         // 34

    // Program and dialog flow
    virtual void onProgramName(const QString &programName) = 0;                                       // 35
    virtual void onProgramStop() = 0;                                                                 // 36
    virtual void onWaitForEvent() = 0;                                                                // 37
    virtual void onSetEvent(const QString &event, const QString &attribute, const QString &id) = 0;   // 38
    virtual void onSetFieldOrder(const QStringList &fieldNames) = 0;                                  // 39
    virtual void onSetFieldOrderList(const QString &unusedDialog, const QStringList &fieldNames) = 0; // 40
    virtual void onSetTabOrder(const QStringList &fieldNames) = 0;                                    // 41
    virtual void onPrompt(const QString &text, int charMode, int fieldAttribute,
                          const QString &style) = 0;           // 42
    // The type is the TYPE attribute, or the element's text when that attribute is missing.
    virtual void onFree(const QString &type, int context) = 0; // 43

    // Frontcalls and queries
    virtual QStringList onFrontCall(const QString &module, const QString &name, const QStringList &parameters,
                                    int expect) = 0; // 44
    virtual bool queryFlag() = 0;                    // 45
    virtual QueryResult queryResult() = 0;           // 46

    // Miscellaneous commands
    virtual void onSetCursor(int position) = 0;                                             // 47
    // The command arrives in full, although the parser's trace shortens it. Any STARTSTOP number
    // other than 0 gives start as true.
    virtual void onRunInfo(int mode, const QString &command, int runCount, bool start) = 0; // 48
    virtual void onExecute(const QString &command) = 0;                                     // 49
    virtual void onOptions(const QString &type, const QString &value) = 0;                  // 50

    // Program documents
    virtual void onToolBarXml(const QString &xml) = 0;   // 51
    virtual void onActionsXml(const QString &xml) = 0;   // 52
    virtual void onStylesXml(const QString &xml) = 0;    // 53
    virtual void onColorsXml(const QString &xml) = 0;    // 54
    virtual void onStartMenuXml(const QString &xml) = 0; // 55

    // Replies
    virtual void sendResponse(const QString &reply) = 0;               // 56
    // Gets the values onFrontCall returned, unchanged. It is not called for an empty list, because
    // the parser then reports the command as unhandled.
    virtual void sendFrontCallResponse(const QStringList &values) = 0; // 57

    // Dialog commands, carried out by the element handlers
    virtual void onDisplayArrayCommand(const XmlElement &element, int context) = 0; // 58
    // A missing CONTEXT arrives as 0, here and in the other dialog commands that take a context.
    virtual void onInputArrayCommand(const XmlElement &element, int context) = 0;   // 59
    virtual void onInputCommand(const XmlElement &element, int context) = 0;        // 60
    virtual void onConstructCommand(const XmlElement &element, int context) = 0;    // 61
    // Covers MENU and OPENMENU. No context is passed, so an implementation that needs one reads it
    // from the element.
    virtual void onMenuCommand(const XmlElement &element) = 0;                      // 62
    virtual void onOpenWindowWithFormCommand(const XmlElement &element) = 0;        // 63
    virtual void onDisplayToCommand(const XmlElement &element) = 0;                 // 64
    virtual void onWaitForEventCommand(const XmlElement &element) = 0;              // 65

    // Background answers
    virtual void onBackgroundResponse(const QString &type, const QString &status,
                                      const QString &data) = 0; // 66
};
