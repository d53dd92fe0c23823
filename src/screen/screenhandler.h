#pragma once

#include "assist/assistcontroller.h"
#include "dashboard/dashboardcontroller.h"
#include "documents/documentcontroller.h"
#include "forms/formcontroller.h"
#include "protocol/seams/editorclosedflag.h"
#include "screen/arrays/recorddelegatecache.h"
#include "screen/dialog/dialogstatements.h"
#include "screen/config/configdocumenthost.h"
#include "screen/dashboard/programdashboard.h"
#include "screen/dialog/launchanimation.h"
#include "screen/dialog/replywaitloop.h"
#include "screen/fields/fieldbufferwriter.h"
#include "screen/fields/nextfieldcommand.h"
#include "screen/forms/programwindows.h"
#include "screen/forms/registeredforms.h"
#include "screen/menus/menustatement.h"
#include "screen/placement/programcontext.h"
#include "screen/typeahead/inputwatchdog.h"
#include "screen/typeahead/loadingbar.h"
#include "screen/typeahead/typeaheadreplay.h"
#include "widgets/context/dialogcontexts.h"
#include "windows/windowcontroller.h"

#include <QDomDocument>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>

class AuxiliaryWindows;
class DesktopIntegration;
class CommandTables;
class Context;
class DashboardView;
class FglForm;
class ProgramDocuments;
class QKeySequence;
class QLineEdit;
class QTimer;

// The screen controller of one 4GL program process. The main window creates it for every new program
// (MainFrame::requestScreenHandler), enters it in ScreenHandlerList with the envelope's ID and PID, and
// deletes it after the program's PROGRAMSTOP (MainFrame::deleteScreenHandler).
//
// It owns the program's windows (FglForm, the hidden placeholder window first), its dialog contexts and
// its configuration documents. The protocol worker reaches it only by queued calls of its slots by name,
// so every slot runs on the GUI thread in the order of the commands; where the worker needs an answer
// (getCurrWindow, getCurrForm, fieldIdForName) it makes a blocking queued call with a bound. The one
// call the worker makes directly is setFirmaAndDatabase, whose texts are guarded by a mutex.
//
// Replies leave through the signal fglFormResponse, or, on an SSH tunnel, by a direct call of the
// fglFormResponse method of the connection's protocol handler (the direct reply target).
class ScreenHandler : public QObject,
                      public AssistController,
                      public DocumentController,
                      public DashboardController,
                      public WindowController,
                      public ConfigDocumentHost
{
    Q_OBJECT

public:
    // The custom event that puts the focus back on the current field of the current window.
    static constexpr int focusRestoreEventType = 1337;
    // Two window activations closer than this raise the program's family of windows once.
    static constexpr int raiseDebounceMs = 200;
    static constexpr int raiseDelayMs = 50;
    static constexpr int inputWatchdogIntervalMs = 2000;
    static constexpr int loadingBarIntervalMs = 150;
    // fieldIdForName without a current window (the worker waits and asks again).
    static constexpr int noCurrentFormFieldId = -2;

    explicit ScreenHandler(QObject *parent = nullptr);
    ~ScreenHandler() override;

    // --- Identity ----------------------------------------------------------------------------------

    // The program id (the envelope's ID the controller was created with; every reply carries it as
    // ENVELOPEID) and the program's process id (the envelope's PID); set once, right after construction.
    int id() const override { return m_id; }
    int pid() const override { return m_pid; }
    void setIdentity(int id, int pid);

    // The connection's protocol handler on an SSH tunnel, else null (set by the protocol engine).
    QObject *directReplyTarget() const { return m_directReplyTarget.data(); }
    Q_INVOKABLE void setDirectReplyTarget(QObject *target) { m_directReplyTarget = target; }

    // Company and database of the program, readable by the protocol layer through ScreenController.
    Q_INVOKABLE QString programName() const override { return programm_name; }
    Q_INVOKABLE QString firma() const override;
    Q_INVOKABLE QString database() const;

    // The window count minus 1 (both the same; -1 before the first window). The protocol worker reads them
    // by a blocking queued call.
    Q_INVOKABLE int getCurrWindow() const { return m_windows.count() - 1; }
    Q_INVOKABLE int getCurrForm() const { return m_windows.count() - 1; }
    // The field id of a field name on the current window, -1 when no field has that name and
    // noCurrentFormFieldId without a current window. For the worker's "ui.combobox.forname": a blocking
    // queued call with a bound, never a direct read.
    Q_INVOKABLE int fieldIdForName(const QString &fieldName) const;

    // The current form's name (null without a form), and the dashboard look-ups of the dashboard
    // frontcalls: whether the dashboard view was made for that company and database (its properties
    // "firma" and "db"; false while there is none), and the removal of a tile (the view's
    // removeWidgetByName). All called directly on the GUI thread.
    Q_INVOKABLE QString currentFormName() const;
    Q_INVOKABLE bool dashboardMatches(const QString &firma, const QString &db) const override;
    Q_INVOKABLE void removeDashboardTile(const QString &name);
    // The program's dashboard view, null while it has none.
    DashboardView *dashboard() const override;
    // Makes the view the program's dashboard; the tiles that waited for it follow.
    void setDashboard(DashboardView *view);
    void flushPendingDashboardItems();
    int pendingDashboardItemCount() const { return m_dashboard.pendingCount(); }

    // SETCONTEXT, called directly by the protocol worker: company and database of the program. A company
    // beginning with "T" puts its containers into training mode (on the GUI thread).
    Q_INVOKABLE void setFirmaAndDatabase(const QString &firma, const QString &db);

    // The current window's current table cell (table, row from 1, column), its last drop of table cells
    // and its last Gantt drop; empty without a current window. For the worker's action frontcall, by a
    // blocking queued call with a bound.
    Q_INVOKABLE QStringList currentCellReference() const;
    Q_INVOKABLE QStringList lastTableDrop() const;
    Q_INVOKABLE QStringList lastGanttDrop() const;
    // The closed state of the current HTML editor (the one createEditor opened last), polled by the
    // worker's "ui.nyx.openeditor"; null while no editor was opened.
    Q_INVOKABLE EditorClosedFlag htmlEditorClosedFlag() const { return m_htmlEditorClosed; }

    // FormController
    QObject *controllerObject() override { return this; }
    void enableAutocomplete(QLineEdit *field, const QString &tableName) override;
    // DocumentController
    void clearTypeAhead() override { m_typeAhead.buffer().clear(); }
    // WindowController
    WindowController *runParentController() const override { return runParent.data(); }
    WindowController *originParentController() const override { return containerParentFallback.data(); }
    int runParentRunMode() const override { return m_runParentMode; }
    bool runParentGuessed() const override { return runParentFromActiveOrigin; }
    int runChildPid() const override { return p_pid_p; }
    bool runInProgress() const override { return b_runinfo; }
    bool isMasterMenu() const override;
    // ScreenControllerInfo
    QString company() const override;
    QString moduleContext() const override;
    // The company of the program's window context (SETCONTEXT, the window command's company).
    QString companyId() const override;
    QString contextType() const;

    // --- Windows (GUI thread) ----------------------------------------------------------------------

    // The program's current window, null once it is gone. currForm is any widget the controller was
    // given as current (the registry reads only its window); currentForm the same as a form.
    QWidget *currForm() const override { return m_windows.currentWidget(); }
    FglForm *currentForm() const;
    // Makes the widget the current window and appends it to the windows when it is not there yet.
    void setCurrForm(QWidget *form);
    // The program's windows in creation order, the placeholder included; windows gone are skipped.
    QList<FglForm *> forms() const override;
    FglForm *placeholderForm() const { return m_windows.placeholder(); }
    int windowCount() const override { return m_windows.count(); }
    // The program's windows and their commands.
    ProgramWindows &programWindows() { return m_windows; }
    const ProgramWindows &programWindows() const { return m_windows; }

    // The 4GL window name of the current window ("w_master", "dummy_korvel", ...); empty without one.
    QString currentWindowName() const;
    // True when the current window is the placeholder window "dummy_korvel".
    bool currentWindowIsDummy() const;

    // The program's open prompt, or null.
    QWidget *prompt() const override { return m_prompt.data(); }
    void setPrompt(QWidget *prompt) { m_prompt = prompt; }

    // The form layouts the program registered, by form name.
    const RegisteredForms &registeredForms() const { return m_windows.registeredForms(); }
    CommandTables *commandTables() const { return m_commandTables; }
    // The command-icon and shortcut lookups of the menus and the main window's key filter.
    QString iconForText(const QString &text) const override;
    QString shortcutForCommand(const QString &command) const override;
    QString commandForKeySequence(const QKeySequence &sequence) const;
    // The flag setMenuEnabled stored last.
    bool isMenuEnabled() const { return m_menuEnabled; }
    ProgramDocuments *programDocuments() const { return m_documents; }

    // The button whose action the user triggered last on any form of the program: the next pulldown is
    // placed beside it (takePulldownAnchor hands it over and clears it).
    void setPulldownAnchor(QWidget *button) override { m_pulldownAnchor = button; }
    QWidget *pulldownAnchor() const { return m_pulldownAnchor.data(); }
    QWidget *takePulldownAnchor()
    {
        QWidget *anchor = m_pulldownAnchor.data();
        m_pulldownAnchor = nullptr;
        return anchor;
    }

    // The current dialog context (the last of the list), null when none.
    Context *getCurrentContext() const override;
    // The dialog context at the index, creating contexts until it exists; freeContext removes and
    // deletes one and makes the last remaining one current on the form.
    Context *getContext(int index);
    void freeContext(int index);
    int contextCount() const { return m_dialogContexts.count(); }

    // Replies waiting for the next WAITFOREVENT because the form was not armed, oldest first.
    QStringList pendingDirectCommands() const { return m_replyLoop.pendingDirectCommands(); }
    // How long a reply may go unanswered before "Waiting for Server." shows.
    static constexpr int defaultProtocolTimeoutMs = ReplyWaitLoop::defaultProtocolTimeoutMs;
    void setProtocolTimeoutInterval(int ms) { m_replyLoop.setProtocolTimeoutInterval(ms); }
    // The wait for the program's input and the replies that end it.
    ReplyWaitLoop &replyWaitLoop() { return m_replyLoop; }
    // The program's dialog statements on its current window.
    DialogStatements &dialogStatements() { return m_statements; }

    // Keys typed ahead while the program was busy, and their replay; the watchdog over a wedged keyboard.
    TypeAheadReplay &typeAhead() { return m_typeAhead; }
    // The browser, editor and progress windows of the program.
    AuxiliaryWindows &auxiliaryWindows() { return *m_auxWindows; }
    // Mail, files, file dialogs, the Office choice, sounds and the clipboard of the user's desktop.
    DesktopIntegration &desktopIntegration() { return *m_desktop; }
    const TypeAheadReplay &typeAhead() const { return m_typeAhead; }
    InputWatchdog &inputWatchdog() { return m_inputWatchdog; }
    const InputWatchdog &inputWatchdog() const { return m_inputWatchdog; }
    LoadingBar &loadingBar() { return m_loadingBar; }
    // The program's text editor or PDF window (kept with its other windows), null when none is open.
    QWidget *textEditor() const;
    // Which reply disarmed the current window last ("sendDirect" or "processResponse").
    QString lastDisarm() const { return m_replyLoop.lastDisarm(); }
    void setLastDisarm(const QString &how) { m_replyLoop.setLastDisarm(how); }

    // Whether the form (or a widget of it) may take the activation now.
    bool isActivationAllowedFor(FglForm *form, QWidget *widget) const;

    // The window to place a dialog over: the top-level window of this program's newest visible window
    // (the placeholder aside), else of its run parent's, origin handler's or reverse-linked parent's, and
    // so on up the family; null when no program of the family shows a window.
    QWidget *findVisibleFamilyWindow() const;
    // The controller whose RUN child has that process pid while its RUN is in progress; null for 0 or
    // less and when there is none. Each lookup is noted in "mdi.log".
    static ScreenHandler *findRunParentByChildPid(int childPid);
    // Ends only this program over an error it cannot go on from ("Form not found", "Field not found"):
    // shows the report, files an incident when asked, tells the program to stop, closes its windows and
    // has the main window delete the controller. Later commands are dropped. The client and the other
    // programs keep running.
    void endProgram(const QString &title, const QString &text, bool fileIncident);
    bool isEnding() const { return m_programEnding; }

    // A toast of the main window (type 0 success, 1 error, 2 warning, 3 info); nothing without one.
    static void postToast(const QString &text, int type, int durationMs);

    // The image search path of the file-name prefix "pics" (working folder's "pics" and "images", the
    // paths registered so far, then the resources); at start-up and when a program starts.
    static void setSearchPaths();

    // The stop reply of a program with this envelope ID: TRIGGERED with ID "-999" and ENVELOPEID.
    static QString stopReply(int id);

    // The controller that most recently announced a RUN start, and its run mode; requestScreenHandler
    // takes a new program's run parent from it. GUI thread.
    static ScreenHandler *pendingRunParent();
    static int pendingRunParentMode();
    static void setPendingRunParent(ScreenHandler *parent, int mode);

    // Every reply text of the program leaves here: by the direct reply target when there is one, else by
    // the signal fglFormResponse.
    void sendReply(const QString &text);

    // ConfigDocumentHost
    ConfigDocumentForm *currentConfigForm() const override;
    QList<ConfigDocumentForm *> configForms() const override;
    void showMessageBox(const MessageBoxRequest &request) override;

    // RUN bookkeeping, read and written by the program registry and the RUN linking.
    int p_pid_p = 0;                                 // process pid of this program's RUN child; 0 when none
    bool b_runinfo = false;                          // a RUN of this program is in progress
    QString programm_name;                           // the program's name
    QString programm_name_run;                       // the program named by the current RUN
    int i_mode = 0;                                  // the mode of the current RUN; 2 keeps the parent usable
    QPointer<ScreenHandler> runParent;               // the program that started this one with RUN
    QPointer<ScreenHandler> containerParentFallback; // the origin handler: second link to the parent
    int m_runParentMode = 0;                         // the parent's run mode at linking
    bool runParentFromActiveOrigin = false;          // the parent was guessed and is not yet confirmed
    QString mode2ProgramName;                        // programm_name_run of a pending mode-2 RUN
    bool mode2Pending = false;                       // its child has not taken over yet
    QString runCommand;                              // the command text of the latest RUN start
    QPointer<QTimer> parentDisableTimer;             // disables the current form a while after a RUN start

Q_SIGNALS:
    // Every reply text of the program; the connection's protocol handler sends it.
    void fglFormResponse(const QString &reply);
    // A form was shown for the first time.
    void windowCreated();

public Q_SLOTS:
    // --- Program windows and forms ---
    void createWindow(const QString &windowTitle, const QString &style = QString(), int x = 0, int y = 0,
                      int h = 0, int w = 0, const QString &id = QString(),
                      const QString &commandId = QString());
    void handleXMLForm(const QString &formName, const QString &xmlFormString, bool openWindow);
    void handleFormElement(const QString &formName, const QString &xmlFormString, bool openWindow);
    void displayForm(const QString &formName);
    void closeWindow(const QString &windowName);
    // Force-closes and deletes every window of the program, newest first.
    void closeAllWindows();
    // Sends the program its stop reply, when it has a current window.
    void closeProgramm();
    void activeWindow(const QString &windowName);
    void activeFocus();
    void setWindowTitle(const QString &title);
    void setInterfaceText(const QString &text);
    void setNewTabName(const QString &oldText, const QString &newText);
    void setProgramName(const QString &programName);

    // Shows the report and ends only this program: its windows close, the main window deletes its
    // controller; the other programs keep running.
    void programFatalError(const QString &title, const QString &text);
    void printpdf(const QString &file);

    // --- Dialog state ---
    void setEvent(const QString &event, const QString &attribute, const QString &id);
    void setFormOpts(const QString &type, bool value, int context);
    void setFormOpts(const QString &type, const QString &attribute, int value);
    void free(const QString &type);
    void clearEvents();
    void setClearEvents();
    void setOptions(const QString &name, const QString &value);
    void setUpdatesEnabled(bool en);
    void setWaitCursor();
    void checkFglformState();

    // --- Interaction loop and replies ---
    void waitForEvent();
    void processResponse();
    void batchEventConsumed();
    void sendDirect(const QString &cmd);
    void sendBackgroundRequest(const QString &text) override;
    void sendBeforeEvents();
    void startProtocolTimer();
    void stopProtocolTimer();
    void protocolTimeout();
    void startLaunchAnimation();
    void stopLaunchAnimation();
    void showStatusProgress(const QString &text);
    void updateStatusProgress(int percent, const QString &text);
    void hideStatusProgress();

    // --- Input watchdog and type-ahead ---
    void checkInputWatchdog();
    void checkLoadingBar();
    void replayKeyboard();

    // --- Window placement and RUN linking ---
    void showWindow();
    void setWindowContext(const QString &moduleContext, const QString &contextType, const QString &companyId);
    void setRuninfo(int mode, const QString &cmd, int runCount, bool start);
    void raiseRelatedWindows();
    void doRaiseRelatedWindows();

    // --- Configuration documents ---
    void handleXMLStyles(const QString &xmlFileString);
    void handleXMLToolBar(const QString &xmlFileString);
    void handleXMLActions(const QString &xmlFileString);
    void handleXMLColors(const QString &xmlFile);
    void handleXMLStartMenu(const QString &xmlFileString);
    // Icon and shortcut documents come as text (parsed here, on the GUI thread): the first two read into
    // the current form's action definitions, parseXmlFile into the command-icon and shortcut tables.
    void handleIconFile(const QString &documentText);
    void handleShortcutsFile(const QString &documentText);
    void parseXmlFile(const QString &documentText);
    void clearmenuCommands();
    void setStylesheetFile(const QString &stylesheetFile);

    // --- Auxiliary windows ---
    void createBrowser();
    void closeBrowser(int id);
    void setUrl(int id, const QUrl &http, bool isoEncoding);
    void createEditor(const QString &text);
    void createTextEditor(const QString &fileName, const QString &title, int columns, bool convert,
                          bool fixedFont);
    void createProgressWindow(int id);
    void closeProgressWindow(int obj);
    int isProgressWindowOpen();
    void setProgressTitle(int id, const QString &title);
    void setProgressText(int id, const QString &text, int value);
    void setProgressVisible(int id, bool visible);
    void openChartWindow(const QString &kind, const QString &dataFile);
    void openHelpEditor(const QString &lang, const QString &helpId, const QString &title,
                        const QString &helpType);
    void openHelpUrl(const QString &path, const QString &lang, const QString &helpId);
    void checkForUpdate();
    void showUpdateError();

    // --- Field buffers, display and focus ---
    void setFieldBuffer(int fieldNo, const QString &fieldValue, int attr);
    void setFieldBuffer(const QStringList &fieldNames, const QStringList &fieldValues, int attr);
    void clearFieldBuffer(const QString &fieldName);
    void displayAt(int row, int column, bool clearLine, const QString &text);
    void setFieldEnabled(const QString &fieldName, bool enable, bool focus, int attr = 0);
    void setFieldFocus(const QString &fieldName);
    void setFieldFocus();
    void setFieldOrder(const QStringList &qsl_fields);
    void setCursorPosition(int pos);

    // --- Field visibility, labels and attributes ---
    void setColumnLabel(const QString &fieldName, const QString &label);
    void setFieldHidden(const QString &fieldName, bool hidden);
    void setFieldsHidden(const QList<QPair<QString, bool>> &fields);
    void setElementHidden(const QString &fieldName, bool hidden);
    void setAttributes(const QString &fieldName, const QString &attribute, const QString &value);

    // --- Screen arrays ---
    void setArrayBuffer(int row, const QString &tabName, const QStringList &fieldValues);
    void setArrayBuffer(int row, const QStringList &fieldValues);
    // Around a batch of setArrayBuffer / setArrayColors calls: the tables announce one change at the end.
    void beginArrayRows();
    void endArrayRows();
    void loadArrayValues(const QStringList &qsl_tabNames, const QStringList &qsl_arrayValues);
    void loadArrayValues(const QStringList &qsl_arrayValues);
    void setArrLine(int line);
    void setScrLine(int line);
    void setArrayColors(int row, const QString &tabName, const QStringList &cellBackgrounds,
                        const QStringList &cellForegrounds, const QString &rowBackground,
                        const QString &rowForeground);
    void clearArrayColors(const QString &tabName);
    void clearArrayRowsFrom(const QString &tabName, int row);
    void clearDisplayArrayRows(const QStringList &fieldNames);
    void setArrayFocus(QWidget *table, const QString &fieldName);
    void setScreenRecordEnabled(const QString &fieldName, bool enable, bool input);
    void getLastSort(const QString &tableName);

    // --- Combo boxes ---
    void fornameComboBox(const QString &fieldName);
    void addComboBoxItem(int fieldId, const QString &value, const QString &text);
    void removeComboBoxItem(int fieldId, const QString &name);
    void clearComboBox(int fieldId);
    void getColumnNameComboBox(int fieldId);
    void getItemCountComboBox(int fieldId);
    void getItemNameComboBox(int fieldId, int index);
    void getItemTextComboBox(int fieldId, int index);
    void getTableNameComboBox(int fieldId);
    void getIndexOfComboBox(int fieldId, const QString &text);

    // --- Ring menus, action panels and pulldowns ---
    void createMenu(const QString &title, const QString &comment, const QString &style, const QString &image);
    void createMenuButton(int buttonId, const QString &text, const QString &desc, const QStringList &keys);
    void createMenuAction(int buttonId, const QString &text);
    void createActionMenu();
    void createActionMenuButton(const QString &text, const QString &desc);
    void setKeyLabel(const QString &label, const QString &text);
    void hideOption(const QString &name);
    void showOption(const QString &name);
    void nextOption(const QString &name, int context);
    void setMenuEnabled(bool enable);
    void setIconForCommand(const QString &text);

    // --- Dialogs, prompts and messages ---
    void MsgBox(const QString &title, const QString &text, const QString &logo, const QString &buttons,
                const QString &defButton, int reply);
    void createPrompt(const QString &text, int charMode, int fieldAttribute, const QString &style);
    void displayError(const QString &text);
    void displayMessage(const QString &text);

    // --- Dashboard items ---
    void addDashboardItem(const QString &aktivitaet, const QString &icon, const QString &text,
                          const QString &runtxt, bool subscribed = false,
                          const QString &historyJson = QString(), const QString &widgetType = QString(),
                          const QString &secondaryText = QString());
    void getAbonnements(const QString &mandant, const QString &firma);
    // The dashboard view of the program's window (its properties "firma" and "db"), or null.
    QObject *dashboardView() const;

    // --- Desktop integration ---
    void getOpenWithProgram(const QString &extension);
    void createStdProgWindow();
    void saveOfficeInstallation();
    void fileBrowser(const QString &function, const QString &defPath, const QString &fileNames,
                     const QString &fileTypes, const QString &caption);
    void getFileBrowser(const QString &function, const QString &fileName);
    void openLocalFile(const QString &fileName);
    void openEmail(const QString &url);
    void openEmailWithAttach(const QString &text);
    void openEmailWithTobit(const QString &text);
    void playSound(const QString &file);
    void setClipboard(const QString &text);
    void setEnv(const QString &name, const QString &env);

    // --- Telephone dialler ---
    void dial(const QString &number);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreCurrentFieldFocus();
    // DISPLAY TO and CLEAR hand screen-array cells to setArrayBuffer.
    FieldBufferWriter::ArrayWriter arrayBufferWriter();
    bool isProgramEnding(const char *slot) const;

    int m_id = 0;
    int m_pid = 0;
    QPointer<QObject> m_directReplyTarget;
    EditorClosedFlag m_htmlEditorClosed;

    // Company, database and window context; written by the protocol worker (setFirmaAndDatabase) and
    // the GUI thread.
    ProgramContext m_context;

    ProgramWindows m_windows{*this};
    NextFieldCommand m_nextField{*this};
    bool m_menuEnabled = false;

    QPointer<QWidget> m_prompt;
    ProgramDashboard m_dashboard{*this};
    DialogContexts m_dialogContexts;
    DialogStatements m_statements{*this};
    bool m_clearEventsRequested = false;
    ReplyWaitLoop m_replyLoop{*this};
    MenuStatement m_menuStatement{*this};
    LaunchAnimation *m_launchAnimation = nullptr;
    std::unique_ptr<AuxiliaryWindows> m_auxWindows;
    std::unique_ptr<DesktopIntegration> m_desktop;

    ProgramDocuments *m_documents = nullptr;
    CommandTables *m_commandTables = nullptr;
    QPointer<QWidget> m_pulldownAnchor;

    QTimer *m_inputWatchdogTimer = nullptr;
    QTimer *m_loadingBarTimer = nullptr;
    TypeAheadReplay m_typeAhead;
    InputWatchdog m_inputWatchdog{this};
    LoadingBar m_loadingBar{this};

    // Set once the program is being ended over an error: later commands are dropped.
    bool m_programEnding = false;
    // Record lookups of the rows between beginArrayRows and endArrayRows.
    RecordDelegateCache m_recordDelegateCache;
};
