#pragma once

#include "protocol/commands/iprotocolcallbacks.h"

class QObject;
class AdapterHost;

// The desktop client's IProtocolCallbacks: forwards most operations as queued slot calls by name to the
// current program's screen controller, runs the handler's element handlers for the dialog commands,
// answers four INTERNAL frontcalls itself and hands background answers to BackgroundClient. Runs on the
// protocol worker thread; never reads a GUI object directly.
class DesktopProtocolAdapter : public IProtocolCallbacks
{
public:
    // host: the owning protocol handler (not owned; may be null only in tests). controller: the initial
    // screen controller, null at creation.
    explicit DesktopProtocolAdapter(AdapterHost *host, QObject *controller = nullptr);
    ~DesktopProtocolAdapter() override;

    // The screen controller of the envelope being dispatched; set by the handler for every envelope.
    void setCurrentController(QObject *controller) { m_controller = controller; }
    QObject *currentController() const { return m_controller; }

    // Longest wait for the GUI thread when a frontcall asks for the controller's window or form number.
    static constexpr int controllerReadTimeoutMs = 5000;

    void onCreateWindow(const QString &name, const QString &style, int x, int y, int height, int width,
                        const QString &source, const QString &id) override;
    void onCloseWindow(const QString &windowName) override;
    void onSetWindowTitle(const QString &windowName, const QString &title) override;
    void onActiveWindow(const QString &windowName) override;
    void onDisplayForm(const QString &formName) override;
    void onOpenForm(const QString &formText, const QString &formName, bool isFormElement) override;
    void onSetFieldValue(const QString &fieldName, const QString &value, int attribute) override;
    void onSetFieldBuffer(const QStringList &fieldNames, const QStringList &values, int attribute) override;
    void onClearFields(const QString &name) override;
    void onSetFieldEnabled(const QString &fieldName, bool enable, bool focus, int attribute) override;
    void onSetFocus(const QString &fieldName) override;
    void onSetFieldHidden(const QString &fieldName, bool hidden) override;
    void onSetAttributes(const QString &fieldName, const QString &attribute, const QString &value) override;
    void onDisplayAt(int row, int column, bool clearLine, const QString &text) override;
    void onReservedA() override {}
    void onReservedB() override {}
    void onReservedC() override {}
    void onReservedD() override {}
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
    QStringList onFrontCall(const QString &module, const QString &name, const QStringList &parameters,
                            int expect) override;
    bool queryFlag() override;
    QueryResult queryResult() override;
    void onSetCursor(int position) override;
    void onRunInfo(int mode, const QString &command, int runCount, bool start) override;
    void onExecute(const QString &command) override;
    void onOptions(const QString &type, const QString &value) override;
    void onToolBarXml(const QString &xml) override;
    void onActionsXml(const QString &xml) override;
    void onStylesXml(const QString &xml) override;
    void onColorsXml(const QString &xml) override;
    void onStartMenuXml(const QString &xml) override;
    void sendResponse(const QString &reply) override;
    void sendFrontCallResponse(const QStringList &values) override;
    void onDisplayArrayCommand(const XmlElement &element, int context) override;
    void onInputArrayCommand(const XmlElement &element, int context) override;
    void onInputCommand(const XmlElement &element, int context) override;
    void onConstructCommand(const XmlElement &element, int context) override;
    void onMenuCommand(const XmlElement &element) override;
    void onOpenWindowWithFormCommand(const XmlElement &element) override;
    void onDisplayToCommand(const XmlElement &element) override;
    void onWaitForEventCommand(const XmlElement &element) override;
    void onBackgroundResponse(const QString &type, const QString &status, const QString &data) override;

    // The one-line frontcall reply: TRIGGERED with ID "-123" holding SVS with one SV per value.
    static QString frontCallReply(const QStringList &values);

private:
    int readControllerNumber(const char *slotName) const;

    AdapterHost *m_host = nullptr;
    QObject *m_controller = nullptr;
};
