/*
 * Implements the window of one form and hands most of its work to helpers it owns, such as layout,
 * chrome, geometry, navigators, event filter and accept gate. User actions become Fgl::Event
 * values: fieldEvent matches them against the events the running statement registered and puts
 * them into eventQueue, processResponse wakes the receiver, and takeQueuedEvents empties the
 * queue. An accept takes a detour from the accepted signal through the gate to acceptTriggered.
 * The paths share b_getch_swin (the form waits for input), the statement state and m_currentFocus.
 * Since slots can run while the form is torn down, isDestroying is set first in the destructor.
 */
#include "forms/fglform.h"

#include "core/log/functiontrace.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsgroupname.h"
#include "core/startup/fatalerror.h"
#include "forms/actions/formtoolbar.h"
#include "forms/builder/xmlparser.h"
#include "forms/chrome/formfieldvisibility.h"
#include "forms/chrome/forminputswitch.h"
#include "forms/chrome/formlogo.h"
#include "forms/dragdrop/formdragdrop.h"
#include "forms/eventfilter/formcontextmenus.h"
#include "forms/eventfilter/formeventfilter.h"
#include "forms/formapplication.h"
#include "forms/formcontroller.h"
#include "forms/formlifecycle.h"
#include "forms/geometry/formgeometry.h"
#include "forms/lookup/formfieldlookup.h"
#include "forms/navigation/arraynavigator.h"
#include "forms/navigation/fieldnavigator.h"
#include "forms/queue/fieldchangereport.h"
#include "forms/statusbar/statusbar.h"
#include "forms/styles/formcolorstrip.h"
#include "forms/styles/xml2style.h"
#include "forms/valuecheck/formfieldcheck.h"
#include "protocol/seams/guithreadcall.h"
#include "widgets/actions/action.h"
#include "widgets/actions/toolbar.h"
#include "widgets/context/context.h"
#include "widgets/context/execreply.h"
#include "widgets/dialog/dialog.h"
#include "widgets/fields/button.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/fields/formfield.h"
#include "widgets/fields/label.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "widgets/fields/widgethelper.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/menucolumnfit.h"
#include "widgets/menu/ringmenu.h"
#include "widgets/menu/ringmenupulldown.h"
#include "widgets/screencontrollerinfo.h"
#include "widgets/table/tableview.h"
#include "widgets/validators/acceptgate.h"
#include "appearance/theme/colorroles.h"

#include <QActionEvent>
#include <QCloseEvent>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <utility>

namespace {

constexpr const char *traceClass = "FglForm";

constexpr int frameLayoutSpacing = 2;


void trace(const char *method, const QString &arguments = QString())
{
    NYX::traceFunction(QString::fromLatin1(traceClass), QString::fromLatin1(method), arguments);
}

} // namespace

FglForm::FglForm(const QString &name, QWidget *parent)
    : QMainWindow(parent)
    , m_formActions(this, this, SLOT(actionTriggered()))
{
    // FormEventFilter restarts this clock at arrow keys in a DISPLAY ARRAY and uses it to
    // recognise fast repeats.
    creationClock.start();
    fieldChangeTimer = new QTimer(this);
    // Single shot: the event filter starts it again with each repeated arrow key, and it fires
    // once after the last.
    fieldChangeTimer->setSingleShot(true);
    connect(fieldChangeTimer, &QTimer::timeout, this, &FglForm::sendFieldChange);

    setAttribute(Qt::WA_KeyCompression);
    setWindowModality(Qt::NonModal);

    // An empty name keeps the member's initial value, and the placeholder test below works on
    // whichever name results.
    if (!name.isEmpty())
        windowName = name;
    isPlaceholder = windowName == QLatin1String(placeholderWindowName);

    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("fglFormFrame"));
    // The #fglFormFrame selector limits the colour to the frame. A rule without a selector would
    // be inherited by the widgets inside.
    m_frame->setStyleSheet(
        QStringLiteral("#fglFormFrame { background-color: %1; }").arg(windowBackgroundColor().name()));

    // Built hidden with its fixed height; the program's form-colour document paints and shows it.
    m_colorStrip = new FormColorStrip(this);

    m_frameLayout = new QVBoxLayout;
    m_frameLayout->setSpacing(frameLayoutSpacing);
    // The top margin keeps room for the header bar, which is sized by hand in resizeEvent.
    // setInContainer and setTabHosted remove this margin when they hide the bar.
    m_frameLayout->setContentsMargins(0, headerBarHeight, 0, 0);
    m_contentRow = new QHBoxLayout;
    m_layout.setContentRow(m_contentRow);
    m_frame->setLayout(m_frameLayout);
    setAccessibleName(QStringLiteral("FGLFORM"));
    setObjectName(QStringLiteral("FGLFORM"));
    m_frameLayout->addLayout(m_contentRow);
    m_frameLayout->addWidget(m_colorStrip);

    m_chrome.build(m_frame, m_contentRow);

    setCentralWidget(m_frame);

    // ACCEPT goes through the gate, which holds it back while a field's criterion is no valid query.
    m_acceptGate = new AcceptGate(this);
    // accepted is merely the request. The ACCEPT event is queued by acceptTriggered, after the
    // gate has let the request pass.
    connect(this, &FglForm::accepted, m_acceptGate, &AcceptGate::requestAccept);
    connect(m_acceptGate, &AcceptGate::acceptPassed, this, &FglForm::acceptTriggered);

    m_fieldNavigator = std::make_unique<FieldNavigator>(this);
    m_arrayNavigator = std::make_unique<ArrayNavigator>(this);
    // The filter keeps a plain pointer to the field navigator, so the navigator has to exist
    // first.
    m_eventFilter = std::make_unique<FormEventFilter>(this, m_fieldNavigator.get());
    m_dragDrop = std::make_unique<FormDragDrop>(this);
    setAcceptDrops(true);
    m_geometry = new FormGeometry(this);
    m_inputSwitch = std::make_unique<FormInputSwitch>(this);

    setCurrentFocus(nullptr);

    const QString storedStartMenuPosition =
        NYX::readLocalSetting(QString(), QStringLiteral("startMenuPosition"));
    // A missing setting and a stored "-1" both mean the default "tree"; other stored values are
    // used as they are.
    setStartMenuPosition(storedStartMenuPosition.isEmpty() || storedStartMenuPosition == QLatin1String("-1")
                             ? QStringLiteral("tree")
                             : storedStartMenuPosition);
    setWindowType(QStringLiteral("normal"));
    setProperty("startMenuShortcut", QString());
    setProperty("ringMenuButtonSize", QString());
    setProperty("position", QString());
    setRingMenuPosition(QStringLiteral("right"));
    setSizable(QStringLiteral("yes"));
    setActionPanelPosition(QStringLiteral("right"));
    setToolBarPosition(QStringLiteral("top"));

    m_chrome.createStatusBar();

    // The form filters its own events too. FormEventFilter recognises the form as the watched
    // object and lets its key presses pass to the normal handlers.
    installEventFilter(this);
}

FglForm::~FglForm()
{
    // Set before anything else: eventFilter, checkField and the delayed show step test it and then
    // keep away from the helpers.
    isDestroying = true;
    trace("~FglForm");
    // The tables are deleted after this form has become a plain widget, which no longer names their group.
    flushTableWidths();
    FormLifecycle::notifyDestroyed(this);
    if (m_screenHandler) {
        // The dialog and the pulldown are cut off from the controller, so that signals they send
        // from now on no longer reach it for a form that is going away.
        if (m_dialog)
            QObject::disconnect(m_dialog, nullptr, m_screenHandler, nullptr);
        if (m_pulldown)
            QObject::disconnect(m_pulldown, nullptr, m_screenHandler, nullptr);
    }
}

// --- Identity ----------------------------------------------------------------------------------------

void FglForm::setFormName(const QString &name)
{
    m_formName = name.trimmed();
}

// Meant for callers on another thread: the name is read on the form's own thread, and the caller
// waits at most timeoutMs. A null object, one that is no FglForm, and a timeout all give an empty
// string.
QString FglForm::readFormName(QObject *form, int timeoutMs)
{
    if (!form)
        return QString();
    // Shared ownership, because after a timeout the lambda may still run when this function has
    // returned; a reference to a local variable would dangle by then. The guarded pointer covers a
    // form deleted in the meantime.
    auto result = std::make_shared<QString>();
    QPointer<QObject> guard(form);
    const bool answered = NYX::runOnObjectThread(
        form,
        [guard, result] {
            if (auto *fglForm = qobject_cast<FglForm *>(guard.data()))
                *result = fglForm->formName();
        },
        timeoutMs);
    // Only a call that has finished has written the result.
    return answered ? *result : QString();
}

// m_formController is a plain interface pointer and tells nothing about whether the controller
// still exists, so m_screenHandler is tested first. programPrompt and programCurrentForm follow
// the same rule.
FormController *FglForm::screenHandler() const
{
    return m_screenHandler ? m_formController : nullptr;
}

// Both members name the same controller, once as QObject and once as interface, and have to be set
// together. Null clears both.
void FglForm::setScreenHandler(FormController *handler)
{
    m_screenHandler = handler ? handler->controllerObject() : nullptr;
    m_formController = handler;
}

const ScreenControllerInfo *FglForm::screenController() const
{
    return screenHandler();
}

// The name under which the form's settings are stored. In a container with the id "order 12", the
// form "cust" gets "order_12--cust", so one form can have separate settings per context. Outside a
// container, or with an empty id, it is the form name alone.
QString FglForm::settingsKey() const
{
    if (m_inContainer && !m_containerContextId.isEmpty()) {
        // An id recognised as corrupt is reported and left out, so that it does not become part of
        // a settings key.
        if (NYX::isCorruptNumberText(m_containerContextId)) {
            std::fprintf(stderr,
                         "FglForm::settingsKey() WARNING: Corrupted containerContextId detected: %s\n",
                         m_containerContextId.toUtf8().constData());
            return m_formName;
        }
        QString context = m_containerContextId;
        context.replace(QLatin1Char(' '), QLatin1Char('_'));
        return context + QLatin1String("--") + m_formName;
    }
    return m_formName;
}

void FglForm::setContainerContextId(const QString &id)
{
    // The old key has to be read before the id changes, because settingsKey() is computed from it.
    // The geometry needs both keys to see the change of context.
    const QString oldKey = settingsKey();
    m_containerContextId = id;
    m_geometry->contextChanged(oldKey, settingsKey(), id);
}

// A container form gives up its header bar and the margin reserved for it. The action panel is
// fitted at once, since onActionMenuChanged has no effect until m_inContainer is set.
void FglForm::setInContainer(bool inContainer)
{
    m_inContainer = inContainer;
    if (inContainer) {
        m_frameLayout->setContentsMargins(0, 0, 0, 0);
        m_chrome.headerBar()->hide();
        if (m_actionPanel)
            onActionMenuChanged();
        qDebug() << "FglForm::setInContainer - form configured for MDI container";
        return;
    }
    m_frameLayout->setContentsMargins(0, headerBarHeight, 0, 0);
    m_chrome.headerBar()->show();
    m_chrome.headerBar()->raise();
}

// Like a container form, a tab-hosted form has no header bar of its own. Its pending geometry save
// is stopped as well.
void FglForm::setTabHosted(bool hosted)
{
    m_tabHosted = hosted;
    if (hosted)
        m_geometry->stopSaveTimer();
    m_frameLayout->setContentsMargins(0, hosted ? 0 : headerBarHeight, 0, 0);
    m_chrome.headerBar()->setVisible(!hosted);
    if (!hosted)
        m_chrome.headerBar()->raise();
}

// --- Interaction states --------------------------------------------------------------------------------

void FglForm::pushInteractionState(int state)
{
    m_statements.push(state);
    // Sorting is allowed anew for each statement, until addFormEvent sees the key code that
    // switches it off. The gate is reset so that nothing is carried over from the statement
    // before.
    mIsSortAllowed = true;
    m_acceptGate->reset();
}

void FglForm::retireState(int state)
{
    // The gate is reset only when a state was really retired; otherwise a running check is left
    // alone.
    if (m_statements.retire(state))
        m_acceptGate->reset();
}

// Decides whether the ring menu or the action panel is usable. An open dialog or pulldown has
// priority: then the actions are refreshed and both columns stay as they are.
void FglForm::checkState()
{
    trace("checkState");
    if (m_dialog || m_pulldown) {
        checkActions();
        return;
    }
    const int state = currentMode();
    setActionMenuEnabled(state != MenuState && m_actionPanelPosition != QLatin1String("none"));
    // With a ring-menu column the two are exact opposites: in MenuState the menu is on and the
    // panel off, in other states the reverse. The panel position "none" therefore counts only when
    // the ring menu has no column.
    if (m_ringMenuPosition != QLatin1String("none")) {
        setMenuEnabled(state == MenuState);
        setActionMenuEnabled(state != MenuState);
    } else if (RingMenu *menu = currentRingMenu()) {
        // Without a ring-menu column only the ring menu goes off; the panel keeps what was decided above.
        menu->setEnabled(false);
    }
}

// --- Attached objects ----------------------------------------------------------------------------------

Context *FglForm::context() const
{
    return m_context.data();
}

void FglForm::setContext(Context *context)
{
    m_context = context;
}

void FglForm::setDialog(Dialog *dialog)
{
    trace("setDialog", QStringLiteral("Dialog* dialog"));
    m_dialog = dialog;
}

void FglForm::setPulldown(RingMenuPulldown *pulldown)
{
    m_pulldown = pulldown;
}

// The last entry is the menu in use; the earlier ones wait below it. Null when there is none,
// which callers have to check.
RingMenu *FglForm::currentRingMenu() const
{
    return ringMenus.isEmpty() ? nullptr : ringMenus.last().data();
}

// Menu and panel swap places: showing one hides the other. Without a ring menu nothing changes,
// not even m_ringMenuEnabled.
void FglForm::setMenuEnabled(bool enabled)
{
    RingMenu *menu = currentRingMenu();
    if (!menu)
        return;
    if (m_actionPanel) {
        m_actionPanel->setVisible(!enabled);
        m_actionPanel->setEnabled(!enabled);
    }
    menu->setVisible(enabled);
    menu->setEnabled(enabled);
    if (enabled) {
        // NEXT OPTION's option gets the focus; otherwise the menu takes it once this event is done.
        if (menu->armedOption.isEmpty() || !menu->selectButton(menu->armedOption))
            QMetaObject::invokeMethod(menu, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
        onRingMenuChanged();
    }
    // Remembered for setActionMenu, so that a panel created later starts hidden while the ring
    // menu is on.
    m_ringMenuEnabled = enabled;
}

void FglForm::setActionMenuEnabled(bool enabled)
{
    if (!m_actionPanel)
        return;
    m_actionPanel->setVisible(enabled);
    m_actionPanel->setEnabled(enabled);
}

void FglForm::setMenu(RingMenu *menu)
{
    trace("setMenu", QStringLiteral("RingMenu* p_menu"));
    if (!menu)
        return;
    RingMenu *current = currentRingMenu();
    // The earlier menu is taken out of the window but not deleted. It stays in ringMenus, where
    // removeMenu finds it again.
    if (current && current != menu)
        current->setParent(nullptr);
    ringMenus.append(menu);
    m_contentRow->addWidget(menu, 0);
    // UniqueConnection matters because removeMenu sends a menu through here a second time; without
    // it each change would then be handled twice.
    connect(menu, &RingMenu::buttonsChanged, this, &FglForm::onRingMenuChanged, Qt::UniqueConnection);
}

// The last remaining menu is never removed. With A and B in the list, B is deleted and A is taken
// out and handed to setMenu, which appends it again. Taking it out first keeps A from being listed
// twice.
void FglForm::removeMenu()
{
    trace("removeMenu");
    if (ringMenus.size() < 2)
        return;
    if (RingMenu *top = ringMenus.takeLast().data()) {
        top->setParent(nullptr);
        // Deleted later, because the call may come from a signal of this very menu.
        top->deleteLater();
    }
    if (RingMenu *below = ringMenus.takeLast().data())
        setMenu(below);
}

// Null and the present panel are ignored; the latter would otherwise be deleted and then used. A
// replaced panel is deleted once control is back in the event loop.
void FglForm::setActionMenu(ActionMenu *menu)
{
    trace("setActionMenu", QStringLiteral("ActionMenu* menu"));
    if (!menu || menu == m_actionPanel)
        return;
    if (m_actionPanel)
        m_actionPanel->deleteLater();
    m_actionPanel = menu;
    m_contentRow->addWidget(menu, 0);
    connect(menu, &ActionMenu::buttonsChanged, this, &FglForm::onActionMenuChanged);
    setActionMenuEnabled(!m_ringMenuEnabled);
}

// Fits both columns again after the container has changed. A hidden ring menu is left out;
// setMenuEnabled fits it when it is shown.
void FglForm::applyContainerMenus()
{
    if (!m_inContainer)
        return;
    onActionMenuChanged();
    if (!ringMenus.isEmpty() && ringMenus.last() && !ringMenus.last()->isHidden())
        onRingMenuChanged();
}

// The columns are fitted only inside a container or tab. In a form with a window of its own, a
// change of the buttons has no effect here.
void FglForm::onRingMenuChanged()
{
    RingMenu *menu = currentRingMenu();
    if (menu && (m_inContainer || m_tabHosted))
        MenuColumnFit::fit(this, menu, menu->buttons(), true, m_tabHosted);
}

void FglForm::onActionMenuChanged()
{
    if (m_actionPanel && (m_inContainer || m_tabHosted))
        MenuColumnFit::fit(this, m_actionPanel, m_actionPanel->buttons(), false, m_tabHosted);
}

// The event carries no id, so it reaches the program only if fieldEvent finds a registered event
// for it.
void FglForm::exitMenu()
{
    Fgl::Event event;
    event.type = Fgl::MenuAction;
    event.attribute = QStringLiteral("fgl_exit_menu");
    fieldEvent(event);
}

void FglForm::buttonClicked(const QString &id)
{
    NYX::fatalError(QStringLiteral("Deprecated buttonClicked slot called"),
                    QStringLiteral("Form:      %1\nButton id: %2\n\nFglForm::buttonClicked() was removed in favour "
                                   "of the event-driven action menu, but a signal is still connected to it. The "
                                   "connection should be redirected to actionTriggered() or fieldEvent().")
                        .arg(m_formName, id));
}

QMenu *FglForm::fieldSettingsMenu()
{
    return FormContextMenus::fieldSettingsMenu(this);
}

QSet<Label *> FglForm::tableColumnLabels() const
{
    return FormContextMenus::tableColumnLabels(this);
}

void FglForm::addCommandButtonEntries(QMenu *menu)
{
    FormContextMenus::addCommandButtonEntries(menu, this);
}

void FglForm::addHelpEntries(QMenu *menu, QWidget *widgetUnderMouse)
{
    FormContextMenus::addHelpEntries(menu, this, widgetUnderMouse);
}

// sender() is valid only while the slot runs, so it is read here and passed on together with the
// position that relates to it.
void FglForm::createContextMenu(const QPoint &pos)
{
    FormContextMenus::showCommandMenu(this, sender(), pos);
}

void FglForm::contextMenuEvent(QContextMenuEvent *event)
{
    FormContextMenus::showFormMenu(this, event);
}

QString FglForm::menuIconForText(const QString &text) const
{
    const FormController *handler = screenHandler();
    return handler ? handler->iconForText(text) : QString();
}

QString FglForm::menuShortcutForCommand(const QString &command) const
{
    const FormController *handler = screenHandler();
    return handler ? handler->shortcutForCommand(command) : QString();
}

// --- Focus ---------------------------------------------------------------------------------------------

void FglForm::setCurrentFocus(QWidget *widget)
{
    // A focus still waiting for a different widget is outdated now and is dropped.
    if (m_pendingFocus != widget)
        m_pendingFocus = nullptr;
    // Entering another field: its entry starts with what it holds now.
    if (auto *edit = qobject_cast<LineEdit *>(widget); edit && widget != m_currentFocus)
        edit->startEntry();
    // Assigned after the test above, which needs the old field to see that another one is being
    // entered. This records the form's current field and does not set the Qt focus.
    m_currentFocus = widget;
    if (m_context)
        m_context->setLastFocus(widget);
    if (!widget || !m_layout.elements())
        return;

    // Brings the tab page with the field to the front. Pages are searched by object name at any
    // depth, and every folder is checked. If the field is on page 2 of a folder that itself sits
    // on page 0 of another, both folders are switched.
    const QString name = widget->objectName();
    const QList<QTabWidget *> folders = m_layout.elements()->findChildren<QTabWidget *>();
    for (QTabWidget *folder : folders) {
        for (int page = 0; page < folder->count(); ++page) {
            QWidget *pageWidget = folder->widget(page);
            if (!pageWidget)
                continue;
            const QList<QWidget *> children = pageWidget->findChildren<QWidget *>();
            const bool holds = std::any_of(children.cbegin(), children.cend(), [&name](const QWidget *child) {
                return child->objectName() == name;
            });
            if (holds) {
                folder->setCurrentIndex(page);
                // Ends the search in this folder; the remaining folders are still looked at.
                break;
            }
        }
    }
}

// --- Layout --------------------------------------------------------------------------------------------

QWidget *FglForm::formElements() const
{
    trace("formElements");
    return m_layout.elements();
}

void FglForm::retireCurrentLayout()
{
    m_layout.retire();
}

void FglForm::setFormLayout(const QDomDocument &docLayout)
{
    m_layout.install(docLayout);
}

// --- Configuration documents ---------------------------------------------------------------------------

void FglForm::setActions(const QDomDocument &xmlFile)
{
    trace("setActions", QStringLiteral("QDomDocument xmlFile"));
    m_formActions.setActions(xmlFile);
}

void FglForm::setToolBar(const QDomDocument &xmlFile)
{
    trace("setToolBar", QStringLiteral("QDomDocument xmlFile"));
    if (m_toolBar) {
        // The old bar leaves the window at once but is deleted later, since the change may have
        // been started by one of its own buttons.
        removeToolBar(m_toolBar);
        m_toolBar->deleteLater();
    }
    // The items fire like the form's own actions; toolBarActionTriggered is the alternative handler.
    m_toolBar = createFormToolBar(this, xmlFile, this, SLOT(actionTriggered()));
    placeFormToolBar(this, m_toolBar, m_toolBarPosition);
}

void FglForm::setStyles(const QDomDocument &xmlFile)
{
    trace("setStyles", QStringLiteral("QDomDocument xmlFile"));
    setStyleSheet(styleSheetFromDocument(xmlFile));
}

void FglForm::checkActions()
{
    // The form passes itself as the host. The helper gets the ring menu's, dialog's and pulldown's
    // actions back through the FormActionHost methods further down.
    m_formActions.checkActions(*this);
}

// --- Chrome --------------------------------------------------------------------------------------------

void FglForm::showBranding(bool show, const QString &versionText)
{
    m_chrome.showBranding(show, versionText);
}

void FglForm::setHeaderLogo(const QPixmap &logo)
{
    m_chrome.setHeaderLogo(logo);
}

void FglForm::setLogo(const QString &path)
{
    NYX::FormLogo::setLogo(this, path);
}

void FglForm::showColorStrip(const QString &color)
{
    static_cast<FormColorStrip *>(m_colorStrip)->showColor(color);
}

void FglForm::setInputEnabled(bool enabled)
{
    m_inputSwitch->setInputEnabled(enabled);
}

// --- Geometry ------------------------------------------------------------------------------------------

QObject *FglForm::formBuilder() const
{
    return m_layout.builder();
}

void FglForm::restoreWindowSize()
{
    if (m_windowSizeRestored)
        return;
    // Set before the calls below, so that a nested call during sizing returns at once.
    m_windowSizeRestored = true;
    // The program's window is being sized and shown: the login's splash has done its job.
    NYX::FormApplication::programWindowShown();
    m_geometry->restoreWindowSize();
}

void FglForm::refit()
{
    m_geometry->refit();
}

void FglForm::applyVisualMaximize()
{
    m_geometry->applyVisualMaximize();
}

void FglForm::leaveGroup()
{
    m_geometry->leaveGroup();
}

void FglForm::readSettingsLocal()
{
    m_geometry->readSettingsLocal();
}

void FglForm::writeSettingsLocal()
{
    m_geometry->writeSettingsLocal();
}

// Runs once per form; the mark is kept by the geometry. After that the user's column settings are
// not loaded over changes made in the meantime.
void FglForm::restoreDeferredTableSettings(const QList<TableView *> &tables)
{
    if (m_geometry->tableSettingsRestored())
        return;
    NYX::FormFieldVisibility::restoreTableSettings(tables);
    m_geometry->setTableSettingsRestored();
}

void FglForm::restoreDeferredTableSettings()
{
    // Without content nothing is marked as restored, so a later show can still do it.
    if (QWidget *content = formElements())
        restoreDeferredTableSettings(content->findChildren<TableView *>());
}

void FglForm::applyVisibilityOverrides()
{
    NYX::FormFieldVisibility::applyVisibilityOverrides(this);
}

void FglForm::resetFieldSettings()
{
    NYX::FormFieldVisibility::resetFieldSettings(this);
}

void FglForm::saveFieldSettings(QAction *action)
{
    NYX::FormFieldVisibility::saveFieldSettings(this, action);
}

StatusBar *FglForm::formStatusBar() const
{
    // QMainWindow::statusBar() creates a plain QStatusBar when none is set. The cast then gives
    // null, which is why callers test the result.
    return qobject_cast<StatusBar *>(statusBar());
}

QAction *FglForm::enabledActionForShortcut(const QKeySequence &sequence) const
{
    const QList<QAction *> formActions = actions();
    for (QAction *action : formActions) {
        // A disabled action does not end the search: if a disabled and an enabled action share a
        // key, the enabled one is returned.
        if (action->isEnabled() && action->shortcuts().contains(sequence))
            return action;
    }
    return nullptr;
}

QKeySequence FglForm::shortcutSequence(const QKeyEvent &event)
{
    // Other flags are dropped, above all the keypad flag. Ctrl with the 5 of the numeric keypad
    // becomes plain Ctrl+5 and so matches an action's shortcut.
    const Qt::KeyboardModifiers kept =
        event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    return QKeySequence(QKeyCombination(kept, static_cast<Qt::Key>(event.key())));
}

void FglForm::actionEvent(QActionEvent *event)
{
    QMainWindow::actionEvent(event);
    // Qt sends this event when an action is added, changed or removed, so the help button follows
    // the F1 action without being told separately.
    if (QToolButton *help = m_chrome.helpButton())
        help->setVisible(enabledActionForShortcut(QKeySequence(Qt::Key_F1)) != nullptr);
}

void FglForm::closeEvent(QCloseEvent *event)
{
    NYX::traceFunction(traceClass, "closeEvent", "QCloseEvent *event");
    std::fprintf(stderr, "%s FglForm::closeEvent() for %s mdiMode=%d b_allowClose=%d\n", NYX::traceTimestamp(),
                 windowName.toUtf8().constData(), m_inContainer ? 1 : 0, b_allowClose ? 1 : 0);
    // The geometry is saved first, whether or not the close goes through.
    if (!isPlaceholder)
        writeSettingsLocal();
    // b_allowClose skips the question when the close has already been decided. Otherwise
    // requestClose has to agree, or the event is ignored and the window stays open.
    if (!b_allowClose &&
        !FormLifecycle::requestClose(this, FormLifecycle::CloseButtonRequest, "FglForm::closeEvent")) {
        event->ignore();
        return;
    }
    // The column widths are written while the tables still belong to this window, and only when it
    // really closes.
    flushTableWidths();
    QMainWindow::closeEvent(event);
}

void FglForm::keyPressEvent(QKeyEvent *event)
{
    // Escape is turned into a close request and is always accepted, whatever the answer, so
    // neither QMainWindow nor a parent widget sees it.
    if (event->key() == Qt::Key_Escape) {
        FormLifecycle::requestClose(this, FormLifecycle::EscapeRequest, "FglForm::keyPressEvent/ESC");
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void FglForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The close guard counts from this show: a key that arrives together with it (a tab switch and Escape
    // typed in one go, a window restored with a key behind it) is held like one a moment later.
    FormLifecycle::notifyShown(this);
    // After the show has settled: the user's field choices apply and the form grows to its content.
    QTimer::singleShot(0, this, [this] {
        // The timer is dropped by Qt when the form is deleted; this test covers the time in which
        // its destructor is running.
        if (!isDestroying)
            runShowStep();
    });
}

// The order matters: table settings and visibility choices change how much room the content needs,
// so the size is fitted last. The table settings are restored only the first time, the other two
// steps run at every show.
void FglForm::runShowStep()
{
    restoreDeferredTableSettings();
    applyVisibilityOverrides();
    refit();
}

void FglForm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    m_geometry->formMoved();
}

void FglForm::resizeEvent(QResizeEvent *event)
{
    m_geometry->formResized();
    // No layout manages the header bar's width, so it is adapted to the window here.
    if (m_chrome.headerBar())
        m_chrome.headerBar()->resize(width(), headerBarHeight);
    QMainWindow::resizeEvent(event);
}

void FglForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        m_geometry->formStateChanged();
}

// Needed before the tables go away, hence the calls from both closeEvent and the destructor.
void FglForm::flushTableWidths()
{
    for (TableView *table : findChildren<TableView *>())
        table->flushColumnWidths();
}

QWidget *FglForm::programPrompt() const
{
    return m_screenHandler ? m_formController->prompt() : nullptr;
}

QWidget *FglForm::programCurrentForm() const
{
    return m_screenHandler ? m_formController->currForm() : nullptr;
}

void FglForm::setStartMenu(const QDomDocument &doc)
{
    trace("setStartMenu", QStringLiteral("const QDomDocument &doc"));
    m_startMenu.show(doc, m_startMenuPosition, m_frame, m_contentRow);
}

// --- Properties ----------------------------------------------------------------------------------------

void FglForm::setWindowType(const QString &)
{
    trace("setWindowType", QStringLiteral("const QString &sm"));
}

void FglForm::setRingMenuPosition(const QString &sm)
{
    trace("setRingMenuPosition", QStringLiteral("const QString &sm"));
    // Stored in lower case because checkState compares it with "none".
    m_ringMenuPosition = sm.toLower();
}

void FglForm::setSizable(const QString &)
{
    trace("setSizable", QStringLiteral("const QString &sm"));
}

void FglForm::setActionPanelPosition(const QString &sm)
{
    trace("setActionPanelPosition", QStringLiteral("const QString &sm"));
    m_actionPanelPosition = sm.toLower();
}

void FglForm::setToolBarPosition(const QString &sm)
{
    trace("setToolBarPosition", QStringLiteral("const QString &sm"));
    m_toolBarPosition = sm;
    // A tool bar that already exists moves at once; one that comes later gets the stored position
    // in setToolBar.
    if (m_toolBar)
        placeFormToolBar(this, m_toolBar, m_toolBarPosition);
}

void FglForm::setDefaultStatusBar(const bool &)
{
    trace("setDefaultStatusBar", QStringLiteral("const bool &sm"));
}

// --- FormActionHost ------------------------------------------------------------------------------------

QList<QAction *> FglForm::ringMenuOptions() const
{
    RingMenu *menu = currentRingMenu();
    return menu ? menu->actions() : QList<QAction *>();
}

QList<QAction *> FglForm::dialogActions() const
{
    return m_dialog ? m_dialog->actions() : QList<QAction *>();
}

QList<QAction *> FglForm::pulldownActions() const
{
    return m_pulldown ? m_pulldown->actions() : QList<QAction *>();
}

void FglForm::repaintPulldown()
{
    if (m_pulldown)
        m_pulldown->update();
}

QAction *FglForm::actionPanelAction(const QString &name) const
{
    return m_actionPanel ? m_actionPanel->getAction(name) : nullptr;
}

void FglForm::addActionPanelButton(Action *action)
{
    if (m_actionPanel && action)
        m_actionPanel->createButton(action->objectName(), action->text(), action->toolTip(), action, -1);
}

// The controller is called by method name. The lookup comes first because invokeMethod prints a
// warning for a method that does not exist. The direct connection makes the call finish before
// this method returns.
void FglForm::setIconForCommand(const QString &command)
{
    if (!m_screenHandler)
        return;
    if (m_screenHandler->metaObject()->indexOfMethod("setIconForCommand(QString)") < 0)
        return;
    QMetaObject::invokeMethod(m_screenHandler, "setIconForCommand", Qt::DirectConnection,
                              Q_ARG(QString, command));
}

// --- Slots ---------------------------------------------------------------------------------------------

void FglForm::disableForm()
{
    setEnabled(false);
}

void FglForm::showStatusProgress(const QString &text)
{
    trace("showStatusProgress", text);
    if (StatusBar *bar = formStatusBar())
        bar->showProgress(text);
}

void FglForm::updateStatusProgress(int percent, const QString &text)
{
    trace("updateStatusProgress", QStringLiteral("%1%, %2").arg(percent).arg(text));
    if (StatusBar *bar = formStatusBar())
        bar->updateProgress(percent, text);
}

void FglForm::hideStatusProgress()
{
    trace("hideStatusProgress");
    if (StatusBar *bar = formStatusBar())
        bar->hideProgress();
}

void FglForm::error(const QString &text)
{
    if (StatusBar *bar = formStatusBar())
        bar->displayError(text);
}

void FglForm::setMessageWithIcon(const QString &text, const QString &movieFile)
{
    m_chrome.setMessageWithIcon(text, movieFile);
}

void FglForm::closeMessageWithIcon()
{
    m_chrome.closeMessageWithIcon();
}

bool FglForm::isWaitingForServer() const
{
    return m_chrome.isWaitingForServer();
}

void FglForm::actionTriggered()
{
    // sender() has to be read in the slot itself; it tells the helper which action was triggered.
    m_actionTriggers.actionTriggered(sender());
}

bool FglForm::handleGuiAction(Action *fAction)
{
    return m_actionTriggers.handleGuiAction(fAction);
}

void FglForm::toolBarActionTriggered()
{
    m_actionTriggers.toolBarItemTriggered(sender());
}

// --- Registered events and the event queue ---------------------------------------------------------------

namespace {

// These two ids pass addToQueue even while the form does not wait for input, so an accept or
// interrupt is not lost.
const QLatin1String acceptEventId("ACCEPT");
const QLatin1String interruptEventId("INTERRUPT");
const QLatin1String acceptAttribute("accept");
const QLatin1String cancelAttribute("cancel");
// The key code of F29: registering it switches client-side sorting off.
const QLatin1String sortKeyCode("3028");

} // namespace

// Keeps an event for the running statement. The sort key code also turns client-side sorting off,
// which lasts until the next pushInteractionState. registeredEvents gets just what the statement
// list has taken.
void FglForm::addFormEvent(const Fgl::Event &event)
{
    NYX::traceFunction("FglForm", "addFormEvent", "Fgl");
    if (event.attribute == sortKeyCode) {
        std::fputs(">>> addFormEvent: ON KEY F29 (3028) registered \u2014 mIsSortAllowed = false\n", stderr);
        mIsSortAllowed = false;
    }
    if (m_statements.registerEvent(event))
        registeredEvents.append(event);
}

Fgl::Event FglForm::getFormEvent(const Fgl::Event &event, QWidget *widget) const
{
    return m_statements.resolve(event, widget);
}

QList<Fgl::Event> FglForm::findContextEvents(int kind, const QString &attribute) const
{
    return m_statements.find(kind, attribute);
}

void FglForm::clearQueueAndEvents()
{
    // The registrations of the enclosing statements stay: their lists are the context lists below.
    eventQueue.clear();
    registeredEvents.clear();
}

QList<Fgl::Event> FglForm::takeQueuedEvents()
{
    // Hands out the events and leaves an empty queue in one step. The next event added during an
    // input wait is then the first again and wakes the receiver.
    return std::exchange(eventQueue, {});
}

bool FglForm::hasEnabledRingMenu() const
{
    const RingMenu *menu = currentRingMenu();
    return menu && menu->isEnabled();
}

// Callers usually set type and attribute but no id. An id changed by resolving means that a
// registered event was found. If none was found, or the queue refused it, accept and cancel fall
// back to their built-in behaviour, and other events are dropped.
void FglForm::fieldEvent(Fgl::Event event, QWidget *widget)
{
    NYX::traceFunction("FglForm", "fieldEvent", "Fgl");
    const Fgl::Event resolved = getFormEvent(event, widget);
    if (resolved.id != event.id) {
        // The open cell's value has to be taken over before the accept is queued, or the program
        // would read the old one.
        if (event.attribute == acceptAttribute)
            commitCellEditor();
        // Appended directly because addToQueue would refuse it here, unless its id is ACCEPT or
        // INTERRUPT or action events are being kept.
        if (event.attribute == acceptAttribute && !b_getch_swin) {
            // Goes out with the next drain; the controller is not woken outside the input wait.
            eventQueue.append(resolved);
            return;
        }
        if (addToQueue(resolved))
            return;
    }
    // A registered cancel also arrives here when it comes outside the input wait and was refused:
    // it then becomes a close request.
    if (event.attribute == acceptAttribute)
        accept();
    else if (event.attribute == cancelAttribute)
        FormLifecycle::requestClose(this, FormLifecycle::CancelActionRequest, "FglForm::fieldEvent/cancel");
}

// Returns false when the event is refused, which is the case outside the input wait unless
// keepActionEvents is set or the id is ACCEPT or INTERRUPT.
bool FglForm::addToQueue(Fgl::Event event)
{
    NYX::traceFunction("FglForm", "addToQueue", "Fgl::Event id");
    if (!b_getch_swin && !keepActionEvents && event.id != acceptEventId && event.id != interruptEventId)
        return false;
    eventQueue.append(event);
    // One wake-up per filling: of two events added during the wait to an empty queue, the first
    // emits the signal and the second is fetched along with it.
    if (eventQueue.size() == 1 && b_getch_swin)
        Q_EMIT processResponse();
    return true;
}

// Unlike the single version this takes the events in any state. Equal sizes after appending mean
// that the queue was empty before.
void FglForm::addToQueue(const QList<Fgl::Event> &events)
{
    eventQueue.append(events);
    if (eventQueue.size() == events.size() && b_getch_swin)
        Q_EMIT processResponse();
}

// Queues nothing itself. The signal goes to the gate, and acceptTriggered follows if the gate lets
// it pass.
void FglForm::accept()
{
    NYX::traceFunction("FglForm", "accept", "");
    // The field being left reports its AFTER events first.
    clearCurrentFocus();
    Q_EMIT accepted();
}

void FglForm::acceptTriggered()
{
    NYX::traceFunction("FglForm", "acceptTriggered", "");
    Fgl::Event event;
    event.id = acceptEventId;
    addToQueue(event);
}

void FglForm::cancelTriggered()
{
    NYX::traceFunction("FglForm", "cancelTriggered", "");
    // In a DISPLAY ARRAY a registered AFTER INPUT event is queued ahead of the interrupt, so that
    // the program handles it first. Without such a registration the resolved id stays empty and
    // only the interrupt goes out.
    if (currentMode() == DisplayArrayState) {
        Fgl::Event afterInput;
        afterInput.type = Fgl::AfterInput;
        const Fgl::Event resolved = getFormEvent(afterInput);
        if (!resolved.id.isEmpty())
            addToQueue(resolved);
    }
    Fgl::Event event;
    event.id = interruptEventId;
    addToQueue(event);
}

// The event gets no id here; fieldEvent finds it by type and action name. An empty name is
// ignored.
void FglForm::sendOnAction(const QString &actionName)
{
    if (actionName.isEmpty())
        return;
    Fgl::Event event;
    event.type = Fgl::OnAction;
    event.attribute = actionName;
    fieldEvent(event);
}

void FglForm::sendactivateinputevent()
{
    sendOnAction(QStringLiteral("activateinput"));
}

// Runs when the timer of an arrow-key run expires. The flag is set only after the table has really
// reported, so an unsuccessful try can be repeated. FormEventFilter clears it at the start of the
// next run.
void FglForm::sendFieldChange()
{
    if (fieldChangeSent || !FieldChangeReport::tellCurrentTable(*this))
        return;
    fieldChangeSent = true;
    fieldChangeTimer->stop();
}

void FglForm::sendMenuCommand(const QString &cmd)
{
    NYX::traceFunction("FglForm", "sendMenuCommand", "QString cmd");
    // Set before the signal, so that receivers already see it. The command goes out directly and
    // does not pass through eventQueue.
    menuCommandSent = true;
    Q_EMIT sendDirect(execReply(cmd));
}

void FglForm::setBufferTouched()
{
    // A default value put in by the statement is no change of the user's.
    if (isPuttingDefault(sender()))
        return;
    m_bufferTouched = true;
}

// The program counts cursor positions from 1, Qt from 0: position 0 is stored as 1.
void FglForm::setLastCursor(int oldPosition, int newPosition)
{
    Q_UNUSED(oldPosition)
    m_lastCursor = newPosition + 1;
}

void FglForm::setLastCursor()
{
    // A text field's cursor signal carries no position, so it is read from the sender. Other
    // senders leave the stored value unchanged.
    if (auto *text = qobject_cast<TextEdit *>(sender()))
        m_lastCursor = text->textCursor().position() + 1;
}

// --- Local navigation ----------------------------------------------------------------------------------

namespace {

bool isArrayMode(int mode)
{
    return mode == FglForm::DisplayArrayState || mode == FglForm::InputArrayState;
}

} // namespace

// The mode is read when the call runs. For the queued call of the event filter's auto-next, the
// state at delivery decides between column and field moves, not the state when the key was
// pressed.
void FglForm::nextfield(bool change)
{
    if (isArrayMode(currentMode()))
        m_arrayNavigator->nextField(change);
    else
        m_fieldNavigator->nextField(change);
}

void FglForm::prevfield(bool sendEvent)
{
    if (isArrayMode(currentMode()))
        m_arrayNavigator->prevField(sendEvent);
    else
        m_fieldNavigator->prevField(sendEvent);
}

// Does not test the mode: the caller has to know that an array statement is running, as the event
// filter does before it moves a row.
void FglForm::nextrow(bool sendEvent)
{
    m_arrayNavigator->nextRow(sendEvent);
}

void FglForm::prevrow(bool sendEvent)
{
    m_arrayNavigator->prevRow(sendEvent);
}

void FglForm::firstrow()
{
    m_arrayNavigator->firstRow();
}

void FglForm::lastrow()
{
    m_arrayNavigator->lastRow();
}

void FglForm::nexttab()
{
    m_fieldNavigator->nextTab();
}

void FglForm::prevtab()
{
    m_fieldNavigator->prevTab();
}

void FglForm::insertRowAction()
{
    m_arrayNavigator->insertRowAction();
}

void FglForm::deleteRowAction()
{
    m_arrayNavigator->deleteRowAction();
}

// In an array statement the name stands for a table column. The enabled tables of the context are
// searched, and the search ends at the first one that lacks the column. The cursor moves only in
// INPUT ARRAY.
void FglForm::setCurrentField(const QString &fieldName, bool sendEvents)
{
    if (!isArrayMode(currentMode())) {
        m_fieldNavigator->setCurrentField(fieldName, sendEvents);
        return;
    }
    if (fieldName.isEmpty() || !m_context)
        return;
    for (QObject *entry : m_context->fieldList()) {
        auto *table = qobject_cast<TableView *>(entry);
        if (!table || !table->isEnabled())
            continue;
        // The row of the event being handled has priority; -1 there means the table's current row.
        const int row = table->eventFieldRow() >= 0 ? table->eventFieldRow() : table->currentIndex().row();
        const int columns = table->model() ? table->model()->columnCount() : 0;
        int column = -1;
        for (int c = 0; c < columns && column < 0; ++c) {
            if (table->getColumnName(c) == fieldName)
                column = c;
        }
        if (column < 0) {
            qDebug().noquote() << QStringLiteral("NO FIELD FOUND: ") + fieldName;
            return;
        }
        if (isInInputArray())
            table->setCurrentField(row + 1, column + 1, sendEvents);
    }
}

void FglForm::jumpToField(QWidget *field, bool sendEvents)
{
    m_fieldNavigator->jumpToField(field, sendEvents);
}

void FglForm::setFocusOnWidget(QWidget *widget, Qt::FocusReason reason)
{
    Q_UNUSED(reason)
    m_fieldNavigator->setFocusOnWidget(widget);
}

void FglForm::clearCurrentFocus()
{
    m_fieldNavigator->clearCurrentFocus();
}

QWidget *FglForm::commitCellEditor()
{
    return m_fieldNavigator->commitCellEditor();
}

void FglForm::flushLocalFieldChanges()
{
    m_fieldNavigator->flushLocalFieldChanges();
}

int FglForm::localMoveCount() const
{
    return m_fieldNavigator->localMoveCount();
}

void FglForm::replayPendingClick()
{
    m_fieldNavigator->replayPendingClick();
}

void FglForm::dropPendingClick()
{
    // Null clears the click that the event filter stored for the time after a jump.
    m_fieldNavigator->setPendingClick(nullptr);
}

void FglForm::offerEvent(const Fgl::Event &event, QWidget *widget)
{
    m_fieldNavigator->offerEvent(event, widget);
}

// False refuses Qt's own Tab order, which knows nothing of the statement's field list. Tab is
// handled by the event filter through nextfield and prevfield.
bool FglForm::focusNextPrevChild(bool next)
{
    Q_UNUSED(next)
    return false;
}

bool FglForm::eventFilter(QObject *watched, QEvent *event)
{
    // Events can also arrive while the constructor or destructor runs, when the filter is not yet
    // built or must not be used any more; the base class handles those.
    if (isDestroying || !m_eventFilter)
        return QMainWindow::eventFilter(watched, event);
    return m_eventFilter->filter(watched, event);
}

// --- Field lookup and value checks -----------------------------------------------------------------------

void FglForm::checkField()
{
    // Fields can still send signals while the form is being torn down; the check would then work
    // on a half-destroyed form.
    if (isDestroying)
        return;
    FormFieldCheck::check(this, qobject_cast<LineEdit *>(sender()));
}

QList<QWidget *> FglForm::getConstrainList() const
{
    return FormFieldLookup::constrainList(this);
}

QStringList FglForm::currentCellReference() const
{
    return FormFieldLookup::currentCellReference(this);
}

int FglForm::findFieldIdByName(const QString &fieldName) const
{
    return FormFieldLookup::findFieldIdByName(this, fieldName);
}

QList<QObject *> FglForm::formFieldWidgets() const
{
    return FormFieldLookup::formFieldWidgets(this);
}

QObject *FglForm::findFieldById(int fieldId) const
{
    return FormFieldLookup::findFieldById(this, fieldId);
}

QObject *FglForm::findFieldByName(const QString &fieldName) const
{
    return FormFieldLookup::findFieldByName(this, fieldName);
}

QList<QObject *> FglForm::findFieldsByName(const QString &fieldName) const
{
    return FormFieldLookup::findFieldsByName(this, fieldName);
}

void FglForm::editcopy()
{
    if (QWidget *focused = focusWidget(); isFieldWidget(focused))
        WidgetHelper::copy(focused);
}

void FglForm::dragSuccess()
{
    // Like other actions this goes through fieldEvent, so the program hears of it only if it has
    // registered the event.
    fieldEvent(FormDragDrop::programEvent(FormDragDrop::dragAttribute));
}

void FglForm::dropSuccess()
{
    fieldEvent(FormDragDrop::programEvent(FormDragDrop::dropAttribute));
}

QStringList FglForm::lastTableDrop() const
{
    return m_dragDrop->lastTableDrop();
}

void FglForm::setLastTableDrop(const QStringList &references)
{
    m_dragDrop->setLastTableDrop(references);
}

QStringList FglForm::lastGanttDrop() const
{
    return m_dragDrop->lastGanttDrop();
}

void FglForm::setLastGanttDrop(const QStringList &drop)
{
    m_dragDrop->setLastGanttDrop(drop);
}

void FglForm::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering, moving and dropping share one path, and the helper tells them apart by the event.
    // A leave carries no position and just ends the forwarded drag.
    m_dragDrop->forwardDrag(event);
}

void FglForm::dragMoveEvent(QDragMoveEvent *event)
{
    m_dragDrop->forwardDrag(event);
}

void FglForm::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dragDrop->endForwardedDrag();
}

void FglForm::dropEvent(QDropEvent *event)
{
    m_dragDrop->forwardDrag(event);
}
