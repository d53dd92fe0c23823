#pragma once

#include "forms/actions/formactionhost.h"
#include "forms/actions/formactions.h"
#include "forms/actions/formactiontriggers.h"
#include "forms/builder/formlayoutinstaller.h"
#include "forms/builder/recordviewlink.h"
#include "forms/chrome/formchrome.h"
#include "forms/queue/statementstack.h"
#include "forms/startmenu/formstartmenu.h"
#include "widgets/actions/toolbar.h"
#include "widgets/context/dialogform.h"
#include "widgets/dialog/dialog.h"
#include "widgets/dialog/dialogformhost.h"
#include "widgets/events/fglevent.h"
#include "widgets/formwindowinfo.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/menuformhost.h"
#include "widgets/menu/ringmenu.h"
#include "widgets/menu/ringmenupulldown.h"
#include "widgets/table/tableformlink.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QString>

#include <memory>

class Context;
class FormField;
class QDomDocument;
class QHBoxLayout;
class Label;
class QContextMenuEvent;
class QLabel;
class QMenu;
class QMovie;
class QTimer;
class QToolButton;
class QVBoxLayout;
class AcceptGate;
class ArrayNavigator;
class FieldNavigator;
class FormDragDrop;
class FormEventFilter;
class FormGeometry;
class FormInputSwitch;
class FormController;
class StatusBar;
class TableView;
class XML2Menu;
class XmlParser;

// The window of one 4GL window: it shows the server's form layout, runs the program's dialog statements
// (MENU, INPUT, CONSTRUCT, DISPLAY ARRAY, INPUT ARRAY) on a stack of interaction states, each with the
// events the program registered for it, and carries the ring-menu stack, the header bar, the branding
// block, the colour strip and its own status bar.
//
// The program's screen controller creates it (new FglForm(windowName, parent), then setFormName and
// setScreenHandler), hands it its form layouts (setFormLayout), pushes a state for every statement that
// starts and retires it when the statement ends. GUI thread only; the protocol worker reads nothing of a
// form directly (see readFormName).
class FglForm : public QMainWindow,
                public FormWindowInfo,
                public TableFormLink,
                public FormActionHost,
                public DialogForm,
                public DialogFormHost,
                public MenuFormHost
{
    Q_OBJECT
    Q_PROPERTY(QString startMenuPosition READ startMenuPosition WRITE setStartMenuPosition)
    Q_PROPERTY(QString windowType READ windowTypeProperty WRITE setWindowType)
    Q_PROPERTY(QString ringMenuPosition READ ringMenuPosition WRITE setRingMenuPosition)
    Q_PROPERTY(QString sizable READ sizable WRITE setSizable)
    Q_PROPERTY(QString actionPanelPosition READ actionPanelPosition WRITE setActionPanelPosition)
    Q_PROPERTY(QString toolBarPosition READ toolBarPosition WRITE setToolBarPosition)
    Q_PROPERTY(bool defaultStatusBar READ defaultStatusBar WRITE setDefaultStatusBar)

public:
    // The entries of the interaction-state stack; they equal the dialog context type codes.
    enum InteractionState : int {
        NoState = 0,
        MenuState = 1,
        InputState = 2,
        ConstructState = 3,
        DisplayArrayState = 4,
        InputArrayState = 5,
    };

    // The window name of the hidden placeholder window every program opens first.
    static constexpr const char *placeholderWindowName = "dummy_korvel";
    // Height of the header bar; the frame layout keeps this much room at its top unless tab-hosted.
    static constexpr int headerBarHeight = 55;

    explicit FglForm(const QString &name, QWidget *parent = nullptr);
    ~FglForm() override;

    // --- Identity ------------------------------------------------------------------------------------

    // The form name (the window command's SOURCE), trimmed.
    Q_INVOKABLE QString formName() const override { return m_formName; }
    void setFormName(const QString &name);

    // Reads formName of a form from any thread: directly on the form's thread, else by a blocking queued
    // call that waits at most timeoutMs. Empty when the form is gone or does not answer in time.
    static constexpr int workerQueryTimeoutMs = 2000;
    static QString readFormName(QObject *form, int timeoutMs = workerQueryTimeoutMs);

    // The owning screen controller (weak; null allowed and once it is gone).
    FormController *screenHandler() const;
    void setScreenHandler(FormController *handler);

    // --- FormWindowInfo --------------------------------------------------------------------------------

    // The form's settings.ini group: "<context id, blanks as _>--<form name>" in a module container with
    // a sound context id, else the form name.
    QString settingsKey() const override;
    bool isInContainer() const override { return m_inContainer; }
    bool isTabHosted() const override { return m_tabHosted; }
    const ScreenControllerInfo *screenController() const override;

    // In a module container's sub-window: no header bar and no top margin.
    void setInContainer(bool inContainer);
    QString containerContextId() const { return m_containerContextId; }
    // The context id of the container that holds the form; part of the settings key.
    void setContainerContextId(const QString &id);
    // Tab of a hosting window: no header bar, no top margin, no geometry saving.
    void setTabHosted(bool hosted);

    // --- TableFormLink ---------------------------------------------------------------------------------

    bool isWaitingForInput() const override { return b_getch_swin; }
    QWidget *formDialogWidget() const override { return m_dialog; }
    bool hasProgram() const override { return !m_screenHandler.isNull(); }
    QWidget *programPrompt() const override;
    QWidget *programCurrentForm() const override;
    void setLastTableDrop(const QStringList &references) override;
    void raiseOnAction(const QString &actionName) override { sendOnAction(actionName); }
    // The cell references of the last drop between its tables (source table, row, column; target).
    Q_INVOKABLE QStringList lastTableDrop() const;

    // --- Interaction states --------------------------------------------------------------------------

    // Pushes a state with an empty event list and allows client-side sorting again.
    void pushInteractionState(int state);
    // Removes the innermost entry of that state together with its event list; nothing when the stack
    // holds no such entry, and never the bottom entry.
    void retireState(int state);
    // The top of the stack (never empty).
    int currentMode() const override { return m_statements.current(); }
    const QList<int> &interactionStates() const { return m_statements.states(); }
    // The registered events of every stack entry, entry for entry; the last list is the current one.
    const QList<QList<Fgl::Event>> &contextEvents() const { return m_statements.events(); }
    QList<Fgl::Event> &currentContextEvents() { return m_statements.currentEvents(); }
    QList<Fgl::Event> currentContextEvents() const override { return m_statements.currentEvents(); }

    bool isInInput() const { return currentMode() == InputState; }
    bool isInConstruct() const { return currentMode() == ConstructState; }
    bool isInDisplayArray() const { return currentMode() == DisplayArrayState; }
    bool isInInputArray() const { return currentMode() == InputArrayState; }
    // DISPLAY ARRAY or INPUT ARRAY runs.
    bool isInArray() const { return isInDisplayArray() || isInInputArray(); }

    // Enables ring menu and action panel for the current state (or, with a dialog or pulldown attached,
    // rechecks the form's actions).
    void checkState();

    // --- Attached objects ----------------------------------------------------------------------------

    // The dialog context the form works in; null once the statement that owns it ends, also when that
    // statement ran on another window of the program.
    Context *context() const;
    void setContext(Context *context);
    Dialog *dialog() const { return m_dialog; }
    void setDialog(Dialog *dialog);
    RingMenuPulldown *pulldown() const { return m_pulldown; }
    void setPulldown(RingMenuPulldown *pulldown);
    // The last entry of the ring-menu stack, or null.
    RingMenu *currentRingMenu() const;
    ActionMenu *actionPanel() const { return m_actionPanel; }
    void setActionPanel(ActionMenu *panel) { m_actionPanel = panel; }
    ToolBar *toolBar() const { return m_toolBar; }

    // Enables or disables the current ring menu / the action panel.
    void setMenuEnabled(bool enabled);
    void setActionMenuEnabled(bool enabled);

    // --- Command column: ring menus and action panel ----------------------------------------------

    // Pushes a ring menu (the one below leaves the window but stays on the stack) into the command column.
    void setMenu(RingMenu *menu);
    // Drops the top ring menu and puts the one below it back; nothing with fewer than two.
    void removeMenu();
    // Attaches the action panel (a previous one is deleted later), shown when the ring menu is not.
    void setActionMenu(ActionMenu *menu);
    // True after the ring menu was last enabled by setMenuEnabled(true).
    bool isRingMenuEnabled() const { return m_ringMenuEnabled; }

    // Blocks of the context menus (the event filter builds the menus of fields and tables from them).
    QMenu *fieldSettingsMenu();
    QSet<Label *> tableColumnLabels() const;
    void addCommandButtonEntries(QMenu *menu);
    void addHelpEntries(QMenu *menu, QWidget *widgetUnderMouse);

    // --- DialogFormHost and MenuFormHost ----------------------------------------------------------

    bool hasRegisteredDialog() const override { return m_dialog != nullptr; }
    void raiseFieldEvent(const Fgl::Event &event, QWidget *sender) override { fieldEvent(event, sender); }
    bool queueFieldEvent(const Fgl::Event &event) override { return addToQueue(event); }
    QString menuIconForText(const QString &text) const override;
    QString menuShortcutForCommand(const QString &command) const override;

    // --- Focus ---------------------------------------------------------------------------------------

    // The field widget holding the 4GL focus; setCurrentFocus also records it in the context and turns
    // every folder to the page that holds it.
    QWidget *currentFocus() const { return m_currentFocus; }
    void setCurrentFocus(QWidget *widget) override;
    QWidget *pendingFocus() const { return m_pendingFocus; }
    void setPendingFocus(QWidget *widget) { m_pendingFocus = widget; }

    // --- Layout --------------------------------------------------------------------------------------

    // Replaces the content by the widgets of a form-layout document and wires them to the form.
    void setFormLayout(const QDomDocument &docLayout);
    // Drops the current layout: its widgets, lists, record views and the table flag.
    void retireCurrentLayout();
    // The widget tree of the current layout, or null.
    QWidget *formElements() const;
    QScrollArea *formScrollArea() const { return m_layout.scrollArea(); }
    // The frame's vertical layout: the header room, the content row, and what is added below it.
    QVBoxLayout *mainLayout() const { return m_frameLayout; }
    // The builder of the current layout (it carries the form's "formWidth" and "formHeight"), or null.
    QObject *formBuilder() const;

    // --- Geometry ------------------------------------------------------------------------------------

    // First size and position, at the first arming (once; later calls do nothing).
    void restoreWindowSize();
    // Grows a container or tab form sized from its content to what the content needs.
    void refit();
    // Fills the available area with a top-level form.
    void applyVisualMaximize();
    // The form left a container group.
    void leaveGroup();
    FormGeometry &formGeometry() const { return *m_geometry; }
    // The step that follows every show, once the show has settled: the tables' persistent settings, the
    // user's field visibility, the growth with the content and the close guard's start.
    void runShowStep();
    // The persistent settings of the given tables, once per form: later calls do nothing.
    void restoreDeferredTableSettings(const QList<TableView *> &tables);

    // --- Configuration documents ---------------------------------------------------------------------

    // The program's action document: its ActionDefault commands become the form's actions.
    void setActions(const QDomDocument &xmlFile);
    // The program's tool-bar document: a new tool bar at toolBarPosition.
    void setToolBar(const QDomDocument &xmlFile);
    // A style document: its style sheet becomes the form's.
    void setStyles(const QDomDocument &xmlFile);
    // Recomputes which actions, buttons and tool-bar items are enabled.
    void checkActions();
    FormActions &formActions() { return m_formActions; }

    // --- Chrome --------------------------------------------------------------------------------------

    // Shows or hides the branding block, with the text of its version line.
    void showBranding(bool show, const QString &versionText);
    QString customerLogoPath() const { return m_customerLogoPath; }
    void setCustomerLogoPath(const QString &path) { m_customerLogoPath = path; }
    // Paints the colour strip under the content in the named colour and shows it.
    void showColorStrip(const QString &color);
    QWidget *colorStrip() const { return m_colorStrip; }
    // Takes the keyboard input from the dialog's fields while the server works, and gives it back.
    void setInputEnabled(bool enabled);
    // The size the form's content needs, computed when no saved size applied; invalid until then.
    QSize contentSize() const { return m_contentSize; }
    void setContentSize(const QSize &size) { m_contentSize = size; }
    // After placement in a container: the action panel and a visible ring menu take their room again.
    void applyContainerMenus();

    // The form's status bar (the window's status bar, when it is one of ours).
    StatusBar *formStatusBar() const;
    QToolButton *helpButton() const { return m_chrome.helpButton(); }
    // The first enabled action of the form whose shortcuts include the key sequence, or null.
    QAction *enabledActionForShortcut(const QKeySequence &sequence) const;
    // The key sequence a key press stands for among shortcuts: its key with Ctrl, Shift and Alt.
    static QKeySequence shortcutSequence(const QKeyEvent &event);

    // --- Properties ----------------------------------------------------------------------------------

    QString startMenuPosition() const { return m_startMenuPosition; }
    void setStartMenuPosition(const QString &position) { m_startMenuPosition = position; }
    // Reads as empty, whatever was written (QWidget::windowType stays the window type).
    QString windowTypeProperty() const { return QString(); }
    void setWindowType(const QString &sm);
    QString ringMenuPosition() const { return m_ringMenuPosition; }
    void setRingMenuPosition(const QString &sm);
    QString sizable() const { return QString(); }
    void setSizable(const QString &sm);
    QString actionPanelPosition() const { return m_actionPanelPosition; }
    void setActionPanelPosition(const QString &sm);
    QString toolBarPosition() const { return m_toolBarPosition; }
    void setToolBarPosition(const QString &sm);
    bool defaultStatusBar() const { return false; }
    void setDefaultStatusBar(const bool &sm);

    // --- FormActionHost --------------------------------------------------------------------------------

    int interactionState() const override { return currentMode(); }
    const QList<Fgl::Event> *currentEvents() const override { return &m_statements.currentEvents(); }
    QList<QAction *> ringMenuOptions() const override;
    bool hasDialog() const override { return m_dialog != nullptr; }
    QList<QAction *> dialogActions() const override;
    QList<QAction *> pulldownActions() const override;
    void repaintPulldown() override;
    bool hasActionPanel() const override { return m_actionPanel != nullptr; }
    QAction *actionPanelAction(const QString &name) const override;
    void addActionPanelButton(Action *action) override;
    ToolBar *formToolBar() const override { return m_toolBar; }
    void setIconForCommand(const QString &command) override;

    // --- Registered events and the event queue ------------------------------------------------------

    // Registers an event in the current context; one of the same kind and attribute is overwritten.
    void addFormEvent(const Fgl::Event &event);
    // The registered event of the current context that a raised one stands for, else the raised one.
    Fgl::Event getFormEvent(const Fgl::Event &event, QWidget *widget = nullptr) const;
    // The current context's registered events of that kind and attribute, in order.
    QList<Fgl::Event> findContextEvents(int kind, const QString &attribute) const;
    // Forgets the queued events and the form-wide list of registered events.
    void clearQueueAndEvents();
    // Holds back ACCEPT while a field's criterion is no valid query; reset at every statement start and
    // end.
    AcceptGate *acceptGate() const { return m_acceptGate; }

    // --- DialogForm ------------------------------------------------------------------------------------

    Context *dialogContext() const override { return context(); }
    void setDialogContext(Context *context) override { setContext(context); }
    QWidget *currentFieldWidget() const override { return m_currentFocus; }
    void clearFieldFocus() override { m_currentFocus = nullptr; }
    QList<Fgl::Event> takeQueuedEvents() override;
    void queueEvents(const QList<Fgl::Event> &events) override { addToQueue(events); }
    bool bufferTouched() const override { return m_bufferTouched; }
    void setBufferNotTouched() override { m_bufferTouched = false; }
    int lastCursor() const override { return m_lastCursor; }
    bool hasEnabledRingMenu() const override;
    bool isSortAllowed() const override { return mIsSortAllowed; }

    // --- Bookkeeping read and written by the screen controller ---------------------------------------

    QString windowName;                  // the 4GL window name
    bool isPlaceholder = false;          // the hidden placeholder window "dummy_korvel"
    bool isDestroying = false;           // set first thing in the destructor
    bool b_allowClose = false;           // the program closes the window: its close is not put to the user
    bool b_getch_swin = false;           // the form waits for the user's input
    bool keepActionEvents = false;       // a row action runs that began in the input wait (keeps its events)
    bool menuCommandSent = false;        // a command went to the server directly
    bool firstArming = true;             // cleared the first time the controller arms the form
    bool localReplay = false;            // the controller replays type-ahead navigation keys
    bool userActionPending = false;      // a key press reached the window (set by the application key filter)
    bool mainWindowMark = false;         // the program's first window after the placeholder
    bool constrained = false;            // field order is constrained (OPTIONS FIELD ORDER CONSTRAINED)
    bool mIsSortAllowed = true;          // client-side sorting of screen arrays is allowed
    bool hasTable = false;               // the current layout holds a screen-array table
    QList<Fgl::Event> eventQueue;        // events waiting to become replies
    QPointer<QWidget> browserWindow;     // the browser window the program last opened a URL in from here
    QList<Fgl::Event> registeredEvents;  // every event registered on the form, in order
    QList<Fgl::Event> menuEvents;        // menu actions of the ring menu
    QList<Fgl::Event> dialogEvents;      // menu actions of the dialog-style menu
    QList<Fgl::Event> pulldownEvents;    // menu actions of the pulldown form
    QList<QPointer<RingMenu>> ringMenus; // the ring-menu stack, current last
    QHash<QString, QList<RecordViewLink>> recordViews; // screen records of the layout
    // Listed fields by field id (their position here): field widgets, labels included, and the cell
    // delegates of table columns.
    QList<QPointer<QObject>> fieldWidgets;
    QList<QWidget *> constrainList; // listed field widgets that are not labels
    QList<FormField *> formFields;  // field descriptors of the layout
    QElapsedTimer creationClock;    // restarted at every Up or Down key in DISPLAY ARRAY
    QTimer *fieldChangeTimer = nullptr; // single shot: a run of fast Up or Down keys ended (sendFieldChange)
    bool fieldChangeSent = false;       // sendFieldChange ran for the current arming of the timer

Q_SIGNALS:
    void processResponse();
    void sendDirect(const QString &text);
    void accepted();
    void setArrLine(int line);
    void setClearEvents();
    void closeAction();

public Q_SLOTS:
    void disableForm();

    // The header bar's customer logo, scaled to its height; a null pixmap changes nothing.
    void setHeaderLogo(const QPixmap &logo);
    // The program's customer logo, looked up in the temporary folder and handed to the window holding
    // the form.
    void setLogo(const QString &path);
    // Applies the saved size and position; saves the geometry under the settings key.
    void readSettingsLocal();
    void writeSettingsLocal();
    // The persistent settings of the tables below the content (once per form).
    void restoreDeferredTableSettings();
    // The per-user field visibility: applied on show, reset and saved from the field-settings menu.
    void applyVisibilityOverrides();
    void resetFieldSettings();
    void saveFieldSettings(QAction *action);

    // Resolves what a widget reports and queues the match; an unmatched accept or cancel is handled
    // locally.
    void fieldEvent(Fgl::Event event, QWidget *widget = nullptr);
    // Appends one event: while the form does not wait for input only ACCEPT and INTERRUPT are kept.
    // False when the event was dropped. The first event queued wakes the controller.
    bool addToQueue(Fgl::Event event);
    // Appends a list without filtering.
    void addToQueue(const QList<Fgl::Event> &events);
    // Leaves the current field and emits accepted().
    void accept();
    void acceptTriggered();
    void cancelTriggered();
    // An ON ACTION of that name as if a button of the form raised it; nothing for an empty name.
    void sendOnAction(const QString &actionName);
    void sendactivateinputevent();
    // The field-change timer ran out: the current table is told once of the change of its cursor.
    void sendFieldChange();
    // A start-menu command goes to the program at once, outside the event queue.
    void sendMenuCommand(const QString &cmd);
    // The program catalogue as a tree beside the form or as its menu bar; nothing for an empty document.
    void setStartMenu(const QDomDocument &doc);
    // Pending column widths of the form's tables reach the store.
    void flushTableWidths();
    void setBufferTouched();
    void setLastCursor(int oldPosition, int newPosition);
    // A text field's cursor moved: the last cursor follows it.
    void setLastCursor();

    // --- Local navigation: field, row and folder-page moves of the running dialog ----------------------

    void nextfield(bool change = true);
    void prevfield(bool sendEvent = true);
    void nextrow(bool sendEvent = true);
    void prevrow(bool sendEvent = true);
    void firstrow();
    void lastrow();
    void nextpage() {}
    void prevpage() {}
    void nexttab();
    void prevtab();
    void setCurrentField(const QString &fieldName, bool sendEvents);
    void setFocusOnWidget(QWidget *widget, Qt::FocusReason reason = Qt::OtherFocusReason);
    // Leaves the current field with its AFTER events.
    void clearCurrentFocus();
    QWidget *commitCellEditor();
    void setScreenRecordArrLine(int line) { Q_EMIT setArrLine(line); }
    // Sends the field blocks passed while the controller replayed type-ahead (localReplay).
    void flushLocalFieldChanges();
    int localMoveCount() const;
    void insertRowAction();
    void deleteRowAction();

    // --- Field lookup and value checks ---------------------------------------------------------------

    // A line-edit field's editing ended (the sender): its text is checked by type and dialog state.
    void checkField();
    QList<QWidget *> getConstrainList() const;
    QStringList currentCellReference() const;
    // The line, date and time of day of the last drop on the Gantt board; empty before the first drop.
    QStringList lastGanttDrop() const;
    void setLastGanttDrop(const QStringList &drop);

    // --- Clipboard and drag and drop -----------------------------------------------------------------

    // The focused field's selection to the clipboard.
    void editcopy();
    // Cut and paste are no commands of the form: they change nothing.
    void editcut() {}
    void editpaste() {}
    // Text was dropped on a field (its dropSuccess signal) / something on the form: ON ACTION "drag" /
    // "drop" for the program, when it registered one.
    void dragSuccess();
    void dropSuccess();
    bool getConstrained() const { return constrained; }
    int findFieldIdByName(const QString &fieldName) const;

    // Progress box of the status bar; nothing when the window's status bar is another one.
    void showStatusProgress(const QString &text = QString());
    void updateStatusProgress(int percent, const QString &text = QString());
    void hideStatusProgress();

    // Shows a text as an error in the status bar.
    void error(const QString &text);

    // A message with an animation (the screen controller's "Waiting for Server." notice); later calls
    // reuse the same two labels and movie. closeMessageWithIcon empties both.
    void setMessageWithIcon(const QString &text, const QString &movieFile);
    void closeMessageWithIcon();
    bool isWaitingForServer() const;

    // Triggered form actions and tool-bar items.
    void actionTriggered();

    // The command column changed its buttons: recompute the room it needs.
    void onRingMenuChanged();
    void onActionMenuChanged();
    // Queues the MENU ACTION event "fgl_exit_menu".
    void exitMenu();
    // Kept for old connections; it has no effect.
    void reopenPulldown() {}
    // A menu of the current commands at the position (of the sender, when there is one).
    void createContextMenu(const QPoint &pos);
    // Removed: any call is a wiring fault and ends the program.
    void buttonClicked(const QString &id);
    void toolBarActionTriggered();

public:
    // Runs the command in the client when it is one of its GUI actions (or a refused close) and the
    // program registered no handler of that name: true. False: the program is to receive it.
    bool handleGuiAction(Action *fAction);

public:
    // The common step of every field move: queues the BEFORE/AFTER FIELD blocks passed on the way.
    void jumpToField(QWidget *field, bool sendEvents);
    void replayPendingClick();
    // Forgets a click kept for replay (the program moved the cursor elsewhere).
    void dropPendingClick();
    void offerEvent(const Fgl::Event &event, QWidget *widget);
    // Field-list entries: widgets, and cell delegates for screen-array columns.
    QList<QObject *> formFieldWidgets() const;
    QObject *findFieldById(int fieldId) const;
    QObject *findFieldByName(const QString &fieldName) const;
    QList<QObject *> findFieldsByName(const QString &fieldName) const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    // The logic behind eventFilter.
    FormEventFilter &formEventFilter() const { return *m_eventFilter; }

protected:
    void actionEvent(QActionEvent *event) override;
    // Tab and Backtab never move the Qt focus by themselves.
    bool focusNextPrevChild(bool next) override;
    // A user's close is a close request to the form lifecycle, which decides whether the window may go.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The form background's menu: hard copies, field visibility and help.
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Escape is a close request to the form lifecycle (and is consumed); other keys go to the base class.
    void keyPressEvent(QKeyEvent *event) override;
    // Drags over disabled tables reach the form: it hands them on to the table.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:

    QString m_formName;
    QPointer<QObject> m_screenHandler;          // the controller object, for the controller's lifetime
    FormController *m_formController = nullptr; // valid while m_screenHandler is set
    QPointer<QWidget> m_currentFocus;
    QPointer<QWidget> m_pendingFocus;
    // Owned by the program's dialog contexts, which delete it when its statement ends.
    QPointer<Context> m_context;
    QPointer<Dialog> m_dialog;
    QPointer<RingMenuPulldown> m_pulldown;
    QPointer<ActionMenu> m_actionPanel;
    bool m_ringMenuEnabled = false;
    QPointer<ToolBar> m_toolBar;
    FormActions m_formActions;
    FormActionTriggers m_actionTriggers{*this};

    AcceptGate *m_acceptGate = nullptr;
    std::unique_ptr<FieldNavigator> m_fieldNavigator;
    std::unique_ptr<ArrayNavigator> m_arrayNavigator;
    std::unique_ptr<FormEventFilter> m_eventFilter;
    std::unique_ptr<FormDragDrop> m_dragDrop;
    bool m_bufferTouched = false;
    int m_lastCursor = 1; // 1-based cursor position in the current text field

    StatementStack m_statements;

    FormLayoutInstaller m_layout{*this};

    QWidget *m_frame = nullptr;
    QVBoxLayout *m_frameLayout = nullptr;
    QHBoxLayout *m_contentRow = nullptr;
    QWidget *m_colorStrip = nullptr;
    FormChrome m_chrome{*this};
    FormGeometry *m_geometry = nullptr;
    std::unique_ptr<FormInputSwitch> m_inputSwitch;
    bool m_windowSizeRestored = false;
    QString m_customerLogoPath;
    QSize m_contentSize;

    bool m_inContainer = false;
    bool m_tabHosted = false;
    QString m_containerContextId;

    QString m_startMenuPosition;
    FormStartMenu m_startMenu{*this};
    QString m_ringMenuPosition;
    QString m_actionPanelPosition;
    QString m_toolBarPosition;
};
