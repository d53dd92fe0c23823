/*
 * Serves as the screen of one program: calls from the protocol side arrive as methods and go on to
 * helpers that keep the state (windows, contexts, reply loop, menu statement, auxiliary windows)
 * or to short-lived command objects built over the current form. Field and array calls work on
 * currentForm(), so a window must be current before they have a target. Answers leave through
 * sendReply(), by a direct target or by signal. Once endProgram() has set m_programEnding, calls
 * that open, show or wait are dropped. The pending RUN parent and the raise clock are shared by
 * all controllers.
 */
#include "screen/screenhandler.h"

#include "assist/search/universalsearch.h"
#include "documents/editor/texteditorwidget.h"
#include "documents/help/htmleditor.h"
#include "forms/chrome/fieldvisibility.h"
#include "forms/hardcopy/hardcopy.h"
#include "screen/auxwindows/auxiliarywindows.h"
#include "screen/desktop/desktopintegration.h"
#include "screen/visibility/fieldattributes.h"

#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/log/functiontrace.h"
#include "core/log/traceswitches.h"
#include "core/platform/phonedialer.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsini.h"
#include "core/startup/programpath.h"
#include "core/values/programenvironment.h"
#include "dashboard/view/dashboardview.h"
#include "forms/fglform.h"
#include "forms/formapplication.h"
#include "protocol/dispatch/frontcallreply.h"
#include "protocol/seams/mainframelink.h"
#include "protocol/seams/picssearchpaths.h"
#include "protocol/seams/screenhandlerlist.h"
#include "screen/arrays/arraycommands.h"
#include "screen/combobox/comboboxcommands.h"
#include "screen/config/commandtables.h"
#include "screen/config/formdefinitiondocuments.h"
#include "screen/config/programdocuments.h"
#include "screen/dialogs/messageboxreply.h"
#include "screen/dialogs/noticeboxes.h"
#include "screen/dialogs/promptlauncher.h"
#include "screen/dialogs/statusmessages.h"
#include "screen/fields/cursorpositioner.h"
#include "screen/fields/displayatwriter.h"
#include "screen/fields/fieldbufferwriter.h"
#include "screen/fields/fieldfocus.h"
#include "screen/fields/fieldlookup.h"
#include "screen/fields/fieldstatus.h"
#include "screen/forms/formconfiglink.h"
#include "screen/menus/actionpanelcommands.h"
#include "screen/menus/menuoptions.h"
#include "screen/placement/runlinking.h"
#include "screen/registry/programregistry.h"
#include "update/unattendedupdatecheck.h"
#include "widgets/actions/action.h"
#include "widgets/actions/toolbar.h"
#include "widgets/context/context.h"
#include "widgets/dialog/dialog.h"
#include "widgets/dialog/prompt.h"
#include "widgets/dialog/questionbox.h"
#include "widgets/mdimodequery.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/table/tableview.h"
#include "windows/placement/windowplacement.h"

#include <QApplication>
#include <QThread>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QXmlStreamWriter>

#include <atomic>
#include <cstdio>
#include <utility>

namespace {

const char traceClass[] = "ScreenHandler";
// The ID that stopReply() writes into the reply telling the program to stop.
const QLatin1StringView kStopEventId("-999");
const QLatin1StringView kProgramPathPrefix("./");
const QLatin1StringView kDbMoney("DBMONEY");
const QLatin1StringView kLocalDbMoneyKey("setDBMONEY");
// The text by which setEnv() recognises that there is no local setting; the program's own value
// then stands.
const QLatin1StringView kUnsetLocalSetting("-1");
const char fatalIncidentKind[] = "programfatal";

// The focus reason "other" with which the current field gets the focus back.
constexpr int kOtherFocusReason = Qt::OtherFocusReason;

// Numbers the controllers for their object names, starting at 1. Being atomic, it gives two
// controllers different numbers even if they are built on different threads.
std::atomic<int> controllerCounter{0};

// One slot for the whole process, so a second pending parent replaces the first. The QPointer
// turns null when the controller is destroyed, which keeps pendingRunParent() from returning a
// dangling pointer.
QPointer<ScreenHandler> &pendingParent()
{
    static QPointer<ScreenHandler> parent;
    return parent;
}

// Belongs to the pending parent but is not reset when that controller dies, so it means something
// only while pendingRunParent() is not null.
int &pendingMode()
{
    static int mode = 0;
    return mode;
}

// Shared by raiseRelatedWindows and the activation path of the event filter.
QElapsedTimer &raiseClock()
{
    // The clock is invalid until its first start(), which is why raiseRelatedWindows() asks
    // isValid() before it reads the elapsed time.
    static QElapsedTimer clock;
    return clock;
}

// The three modes in which the user types into a field. In other modes restoreCurrentFieldFocus()
// leaves the focus where it is.
bool isFieldInputState(int state)
{
    return state == FglForm::InputState || state == FglForm::ConstructState ||
           state == FglForm::InputArrayState;
}

} // namespace

ScreenHandler::ScreenHandler(QObject *parent)
    : QObject(parent)
{
    NYX::traceFunction(traceClass, "ScreenHandler", "QObject *parent");
    // Registration lets these types travel as arguments of queued calls and of calls made by
    // method name.
    qRegisterMetaType<QWidget *>();
    qRegisterMetaType<QList<QPair<QString, bool>>>();
    setObjectName(QString::number(++controllerCounter));
    // Entered with the ids the members have at this point; setIdentity() hands the list the real
    // ones later.
    ScreenHandlerList::add(this, m_id, m_pid);
    // The controller filters its own events. Without this the focus restore event addressed to it
    // would never reach the branch for it in eventFilter().
    installEventFilter(this);

    m_documents = new ProgramDocuments(this, this);
    m_commandTables = new CommandTables(this);

    // The timer is a child of the controller and is deleted with it. It runs from construction on,
    // so the check is also made while the program has no window yet.
    m_inputWatchdogTimer = new QTimer(this);
    m_inputWatchdogTimer->setInterval(inputWatchdogIntervalMs);
    connect(m_inputWatchdogTimer, &QTimer::timeout, this, &ScreenHandler::checkInputWatchdog);
    m_inputWatchdogTimer->start();

    m_launchAnimation = new LaunchAnimation(this);
    m_auxWindows = std::make_unique<AuxiliaryWindows>(this);
    m_desktop = std::make_unique<DesktopIntegration>(this);
    HardCopy::install();

    // Like the watchdog, this timer starts at once and keeps firing for the life of the
    // controller, whether or not a window is open.
    m_loadingBarTimer = new QTimer(this);
    m_loadingBarTimer->setInterval(loadingBarIntervalMs);
    connect(m_loadingBarTimer, &QTimer::timeout, this, &ScreenHandler::checkLoadingBar);
    m_loadingBarTimer->start();
}

ScreenHandler::~ScreenHandler()
{
    // The other controllers are collected first, leaving out this one, because a RUN may only be
    // handed to a program that goes on living.
    const QList<ScreenHandlerList::Entry> entries = ScreenHandlerList::entries();
    QList<ScreenHandler *> others;
    for (const ScreenHandlerList::Entry &entry : entries) {
        auto *other = qobject_cast<ScreenHandler *>(entry.controller.data());
        if (other && other != this)
            others.append(other);
    }

    // Has to run in the destructor body, while the members of this controller still exist and can
    // be read.
    NYX::RunLinking::handOverRuns(*this, others);

    // From here on the registry searches no longer find this controller.
    ScreenHandlerList::remove(this);

    NYX::traceFunction(traceClass, "~ScreenHandler", "cleanup complete");
}

// --- Identity --------------------------------------------------------------------------------------

void ScreenHandler::setIdentity(int id, int pid)
{
    // The members and the list entry must carry the same ids: replies use m_id, while endProgram()
    // names the controller to the main frame by both.
    m_id = id;
    m_pid = pid;
    ScreenHandlerList::add(this, id, pid);
}

QString ScreenHandler::firma() const
{
    return m_context.firma();
}

QString ScreenHandler::database() const
{
    return m_context.database();
}

QString ScreenHandler::company() const
{
    return firma();
}

QString ScreenHandler::moduleContext() const
{
    return m_context.moduleContext();
}

QString ScreenHandler::companyId() const
{
    return m_context.companyId();
}

QString ScreenHandler::contextType() const
{
    return m_context.contextType();
}

void ScreenHandler::setFirmaAndDatabase(const QString &firma, const QString &db)
{
    m_context.setCompanyAndDatabase(firma, db);
    std::fprintf(stderr, ">>> ScreenHandler::setFirmaAndDatabase firma='%s' db='%s'\n",
                 firma.toUtf8().constData(), db.toUtf8().constData());
    // Only a training company triggers the switch; another company leaves the placement's mode as
    // it is. The lambda takes firma by value, since the caller's string may be gone when the
    // queued call runs.
    if (ProgramWindows::isTrainingCompany(firma)) {
        // Containers are widgets: the change is made on the GUI thread.
        QMetaObject::invokeMethod(
            this, [firma] { WindowPlacement::instance()->setTrainingMode(firma); }, Qt::QueuedConnection);
    }
}

QStringList ScreenHandler::currentCellReference() const
{
    const FglForm *form = currentForm();
    return form ? form->currentCellReference() : QStringList();
}

QStringList ScreenHandler::lastTableDrop() const
{
    const FglForm *form = currentForm();
    return form ? form->lastTableDrop() : QStringList();
}

QStringList ScreenHandler::lastGanttDrop() const
{
    const FglForm *form = currentForm();
    return form ? form->lastGanttDrop() : QStringList();
}

int ScreenHandler::fieldIdForName(const QString &fieldName) const
{
    // There are two kinds of failure: noCurrentFormFieldId when no window is current, and -1 when
    // the form does not offer the lookup method.
    FglForm *form = currentForm();
    if (!form)
        return noCurrentFormFieldId;
    int fieldId = -1;
    // The form is asked by method name, so it need not declare the lookup in its C++ interface.
    // Checking first avoids the warning Qt prints for a call to an unknown method.
    if (form->metaObject()->indexOfMethod("findFieldIdByName(QString)") < 0)
        return fieldId;
    // The connection must be direct: a queued call cannot deliver a return value, and fieldId is
    // read on the next line.
    QMetaObject::invokeMethod(form, "findFieldIdByName", Qt::DirectConnection, Q_RETURN_ARG(int, fieldId),
                              Q_ARG(QString, fieldName));
    return fieldId;
}

// --- Windows -----------------------------------------------------------------------------------------

FglForm *ScreenHandler::currentForm() const
{
    // Null while no window is current. Methods here fetch it afresh in each call, so a change of
    // window takes effect with the next protocol call.
    return m_windows.current();
}

void ScreenHandler::setCurrForm(QWidget *form)
{
    m_windows.setCurrent(form);
}

QList<FglForm *> ScreenHandler::forms() const
{
    return m_windows.forms();
}

QString ScreenHandler::currentWindowName() const
{
    return m_windows.currentName();
}

bool ScreenHandler::currentWindowIsDummy() const
{
    return m_windows.currentIsPlaceholder();
}

Context *ScreenHandler::getContext(int index)
{
    return m_dialogContexts.getContext(index, currentForm());
}

void ScreenHandler::freeContext(int index)
{
    m_dialogContexts.freeContext(index, currentForm());
}

Context *ScreenHandler::getCurrentContext() const
{
    return m_dialogContexts.currentContext();
}

bool ScreenHandler::isActivationAllowedFor(FglForm *form, QWidget *widget) const
{
    // Without a form there is nothing that could be blocked, so activation is allowed.
    if (!form)
        return true;
    const WindowPlacement *placement = WindowPlacement::instance();
    // In MDI mode a form inside a container is judged by the activated widget alone; the form
    // itself is not asked.
    if (form->isInContainer() && mdiModeEnabled())
        return placement->isActivationAllowed(widget);
    // A form that is neither hosted in a tab nor a visible top-level window of its own is not
    // restricted, and neither is a placeholder outside a tab. A visible top-level form that is no
    // placeholder fails all three tests and goes on to the placement check.
    if (!form->isTabHosted() && (!form->isWindow() || !form->isVisible() || form->isPlaceholder))
        return true;
    // Either permission is enough, because the placement may know the window by the activated
    // widget or by the form.
    return placement->isActivationAllowed(widget) || placement->isActivationAllowed(form);
}

QWidget *ScreenHandler::findVisibleFamilyWindow() const
{
    return NYX::RunLinking::findVisibleFamilyWindow(*this);
}

ScreenHandler *ScreenHandler::findRunParentByChildPid(int childPid)
{
    return NYX::RunLinking::findRunParentByChildPid(childPid);
}

void ScreenHandler::postToast(const QString &text, int type, int durationMs)
{
    NYX::FormApplication::postToast(text, type, durationMs);
}

ConfigDocumentForm *ScreenHandler::currentConfigForm() const
{
    return FormConfigLink::of(currentForm());
}

QList<ConfigDocumentForm *> ScreenHandler::configForms() const
{
    // One entry for each form, in the order of forms(), so an index into one list fits the other.
    QList<ConfigDocumentForm *> list;
    for (FglForm *form : forms())
        list.append(FormConfigLink::of(form));
    return list;
}

void ScreenHandler::showMessageBox(const MessageBoxRequest &request)
{
    MsgBox(request.title, request.text, request.logo, request.buttons, request.defaultButton,
           request.replyFlag);
}

QString ScreenHandler::stopReply(int id)
{
    QString reply;
    QXmlStreamWriter writer(&reply);
    // For id 7 this yields an empty TRIGGERED element with ID -999 and ENVELOPEID 7. No document
    // start is written, so the reply carries no XML declaration.
    writer.writeEmptyElement(QStringLiteral("TRIGGERED"));
    writer.writeAttribute(QStringLiteral("ID"), QString(kStopEventId));
    writer.writeAttribute(QStringLiteral("ENVELOPEID"), QString::number(id));
    writer.writeEndDocument();
    // One reply is one line: the writer ends the document with a line break.
    return reply.trimmed();
}

ScreenHandler *ScreenHandler::pendingRunParent()
{
    return pendingParent().data();
}

int ScreenHandler::pendingRunParentMode()
{
    return pendingMode();
}

void ScreenHandler::setPendingRunParent(ScreenHandler *parent, int mode)
{
    // Parent and mode change together, so a reader gets a matching pair. Passing null as the
    // parent clears the pending RUN for all controllers.
    pendingParent() = parent;
    pendingMode() = mode;
}

// --- Shared helpers ----------------------------------------------------------------------------------

void ScreenHandler::sendReply(const QString &text)
{
    // A live direct target takes the reply instead of the signal, not in addition to it. If the
    // target lacks the method, a warning is all that happens and the signal is still not emitted.
    // The call is direct, so the target has handled the text before sendReply() returns.
    if (QObject *target = m_directReplyTarget.data()) {
        if (!QMetaObject::invokeMethod(target, "fglFormResponse", Qt::DirectConnection, Q_ARG(QString, text)))
            qWarning("ScreenHandler: the reply target has no method fglFormResponse(QString)");
        return;
    }
    Q_EMIT fglFormResponse(text);
}

QWidget *ScreenHandler::textEditor() const
{
    return m_auxWindows->textEditor();
}

QString ScreenHandler::currentFormName() const
{
    const FglForm *form = currentForm();
    return form ? form->formName() : QString();
}

bool ScreenHandler::dashboardMatches(const QString &firma, const QString &db) const
{
    return m_dashboard.matches(firma, db);
}

void ScreenHandler::removeDashboardTile(const QString &name)
{
    m_dashboard.removeTile(name);
}

DashboardView *ScreenHandler::dashboard() const
{
    return m_dashboard.view();
}

QObject *ScreenHandler::dashboardView() const
{
    return m_dashboard.view();
}

void ScreenHandler::setDashboard(DashboardView *view)
{
    m_dashboard.setView(view);
}

void ScreenHandler::flushPendingDashboardItems()
{
    // The waiting tiles go through addDashboardItem() again, so they pass the same thread check as
    // tiles that arrive now.
    for (const DashboardTile &item : m_dashboard.takePending())
        addDashboardItem(item.activity, item.icon, item.text, item.runText, item.subscribed, item.historyJson,
                         item.widgetType, item.secondaryText);
}

// Asked first by the calls that would open, show or activate a window or begin a wait. True means
// the caller must return at once; the slot name only serves the debug line.
bool ScreenHandler::isProgramEnding(const char *slot) const
{
    if (m_programEnding)
        qDebug("ScreenHandler::%s: dropped, the program is being ended", slot);
    return m_programEnding;
}

bool ScreenHandler::eventFilter(QObject *watched, QEvent *event)
{
    // spontaneous() limits this to activations that come from the window system, so an activate
    // event the application sends itself does not start another round of raising.
    if (event->type() == QEvent::WindowActivate && event->spontaneous()) {
        raiseRelatedWindows();
        // hasFocus() speaks of the form widget itself, so a focus in one of its fields also leads
        // to the call. It is queued to let the running activation finish before the focus moves.
        FglForm *form = currentForm();
        if (form && !form->hasFocus())
            QMetaObject::invokeMethod(this, "activeFocus", Qt::QueuedConnection);
    } else if (watched == this && event->type() == QEvent::Type(focusRestoreEventType)) {
        // Counts only when the event was sent to the controller itself; the same event type on
        // another watched object passes through.
        restoreCurrentFieldFocus();
    }
    // The base class returns false, so events are observed here and still reach their receiver.
    return QObject::eventFilter(watched, event);
}

void ScreenHandler::restoreCurrentFieldFocus()
{
    // Nothing is restored without a form, on a placeholder, on a disabled form or when the form
    // has no current field to go back to.
    FglForm *form = currentForm();
    if (!form || form->isPlaceholder || !form->isEnabled() || !form->currentFocus())
        return;
    const int state = form->currentMode();
    if (!isFieldInputState(state))
        return;
    QWidget *target = form->currentFocus();
    // A table as current field means the focus belongs in the open cell editor, and only during
    // array input. With no editor open the method leaves the focus alone and does not put it on
    // the table.
    if (auto *table = qobject_cast<TableView *>(target)) {
        target = state == FglForm::InputArrayState ? table->cellEditor() : nullptr;
        if (!target)
            return;
    }
    // The form's own focus routine when it has one, else the plain focus change.
    if (form->metaObject()->indexOfMethod("setFocusOnWidget(QWidget*,int)") >= 0)
        QMetaObject::invokeMethod(form, "setFocusOnWidget", Qt::DirectConnection, Q_ARG(QWidget *, target),
                                  Q_ARG(int, kOtherFocusReason));
    else
        target->setFocus(Qt::OtherFocusReason);
}

// --- Program windows and forms ---------------------------------------------------------------------

void ScreenHandler::createWindow(const QString &windowTitle, const QString &style, int x, int y, int h, int w,
                                 const QString &id, const QString &commandId)
{
    // Position, size and command id do not influence the window: m_windows gets title, style and
    // id only.
    Q_UNUSED(x)
    Q_UNUSED(y)
    Q_UNUSED(h)
    Q_UNUSED(w)
    Q_UNUSED(commandId)
    NYX::traceFunction(traceClass, "createWindow",
                       "QString windowTitle,QString style, int x, int y, int h, int w, QString id");
    if (isProgramEnding("createWindow"))
        return;
    m_windows.create(windowTitle, style, id);
}

void ScreenHandler::handleXMLForm(const QString &formName, const QString &xmlFormString, bool openWindow)
{
    NYX::traceFunction(traceClass, "handleXMLForm",
                       "QString formName, QString xmlFormString, bool openWindow");
    if (isProgramEnding("handleXMLForm"))
        return;
    m_windows.registerForm(formName, xmlFormString, openWindow);
}

void ScreenHandler::handleFormElement(const QString &formName, const QString &xmlFormString, bool openWindow)
{
    NYX::traceFunction(traceClass, "handleFormElement",
                       "QString formName, QString xmlFormString, bool openWindow");
    // Same path as handleXMLForm(), which also makes the check for an ending program.
    handleXMLForm(formName, xmlFormString, openWindow);
}

void ScreenHandler::displayForm(const QString &formName)
{
    qDebug() << "NYX5: ScreenHandler::displayForm called with formName:" << formName;
    NYX::traceFunction(traceClass, "displayForm", "QString formName");
    if (isProgramEnding("displayForm"))
        return;
    m_windows.display(formName);
}

void ScreenHandler::closeWindow(const QString &windowName)
{
    m_windows.close(windowName);
}

void ScreenHandler::closeAllWindows()
{
    // Not guarded by isProgramEnding(), because endProgram() calls this after it has set the flag.
    m_windows.closeAll();
    m_auxWindows->closeTextEditor();
}

void ScreenHandler::closeProgramm()
{
    // A program without a current window gets no stop reply. With one, the reply is all that is
    // sent; no window is closed here.
    if (!currForm())
        return;
    sendReply(stopReply(m_id));
}

void ScreenHandler::activeWindow(const QString &windowName)
{
    NYX::traceFunction(traceClass, "activeWindow", "QString windowName");
    if (isProgramEnding("activeWindow"))
        return;
    m_windows.activate(windowName);
}

void ScreenHandler::activeFocus()
{
    // Also reached by name from eventFilter() and as a slot connected in linkRunChildren().
    // Renaming the method would break the call by name without an error from the compiler.
    m_windows.focusCurrent();
}

void ScreenHandler::setWindowTitle(const QString &title)
{
    NYX::traceFunction(traceClass, "setWindowTitle", "QString title");
    m_windows.setTitle(title);
}

void ScreenHandler::setInterfaceText(const QString &text)
{
    NYX::traceFunction(traceClass, "setInterfaceText", "QString text");
    m_windows.setInterfaceText(text);
}

void ScreenHandler::setNewTabName(const QString &oldText, const QString &newText)
{
    m_windows.renameTab(oldText, newText);
}

void ScreenHandler::setProgramName(const QString &programName)
{
    // Removes the prefix wherever it occurs, so "./orders.42r" becomes "orders.42r". The copy is
    // needed because remove() changes the string it is called on.
    programm_name = QString(programName).remove(kProgramPathPrefix);
    // Linking compares program names, so a newly known name may be the parent that an already
    // started child is waiting for.
    NYX::ProgramRegistry::linkRunChildren();
}

void ScreenHandler::programFatalError(const QString &title, const QString &text)
{
    // The protocol engine filed the incident of its own finding already.
    endProgram(title, text, false);
}

void ScreenHandler::endProgram(const QString &title, const QString &text, bool fileIncident)
{
    // Only the first call ends the program; a further fatal error while the end is in progress is
    // dropped, so there is one report and one stop reply.
    if (m_programEnding)
        return;
    // Set before the report and the reply, so that protocol calls arriving during those steps open
    // no new window.
    m_programEnding = true;
    std::fprintf(stderr, ">>> FATAL (program pid=%d): %s\n%s\n", m_pid, title.toLocal8Bit().constData(),
                 text.toLocal8Bit().constData());
    std::fflush(stderr);
    // False from programFatalError(), where an incident exists already; filing here as well would
    // record the same failure twice.
    if (fileIncident)
        NYX::reportIncident(QString::fromLatin1(fatalIncidentKind), title + QLatin1Char('\n') + text);

    NYX::NoticeBoxes::showProgramEndReport(title, text);
    // The program is told to stop, so that it does not wait for an answer that never comes.
    sendReply(stopReply(m_id));
    closeAllWindows();
    // With a main frame, the deletion is left to it, by the same id pair the controller is listed
    // under.
    if (MainFrameLink::get()) {
        MainFrameLink::deleteScreenHandler(m_id, m_pid);
    } else {
        // Taken off the list at once, because deleteLater() acts only when control is back in the
        // event loop and searches must not find the controller until then. Deleting directly would
        // destroy the object while its own method is running. The destructor removes it again.
        ScreenHandlerList::remove(this);
        deleteLater();
    }
}

void ScreenHandler::printpdf(const QString &file)
{
    Q_UNUSED(file)
    NYX::traceFunction(traceClass, "printpdf", "QString");
}

// --- Interaction loop: the part that shows a window ----------------------------------------------------

void ScreenHandler::waitForEvent()
{
    NYX::traceFunction(traceClass, "waitForEvent", "");
    if (isProgramEnding("waitForEvent"))
        return;
    m_replyLoop.waitForEvent();
}

void ScreenHandler::stopProtocolTimer()
{
    m_replyLoop.stopProtocolTimer();
}

void ScreenHandler::raiseRelatedWindows()
{
    // The clock is common to all controllers: after one request is accepted, requests from any of
    // them are dropped until raiseDebounceMs has passed. Raising windows can itself cause
    // activations, and this keeps them from setting off a chain of raises.
    QElapsedTimer &clock = raiseClock();
    if (clock.isValid() && clock.elapsed() < raiseDebounceMs)
        return;
    clock.start();
    // With this as context object the timer call is discarded if the controller is deleted during
    // the delay.
    QTimer::singleShot(raiseDelayMs, this, &ScreenHandler::doRaiseRelatedWindows);
}

// --- Configuration documents ---------------------------------------------------------------------------

void ScreenHandler::handleXMLStyles(const QString &xmlFileString)
{
    m_documents->handleXMLStyles(xmlFileString);
}

void ScreenHandler::handleXMLToolBar(const QString &xmlFileString)
{
    m_documents->handleXMLToolBar(xmlFileString);
}

void ScreenHandler::handleXMLActions(const QString &xmlFileString)
{
    m_documents->handleXMLActions(xmlFileString);
}

void ScreenHandler::handleXMLColors(const QString &xmlFile)
{
    m_documents->handleXMLColors(xmlFile);
}

void ScreenHandler::handleXMLStartMenu(const QString &xmlFileString)
{
    m_documents->handleXMLStartMenu(xmlFileString);
}

void ScreenHandler::parseXmlFile(const QString &documentText)
{
    m_commandTables->parseXmlText(documentText);
}

void ScreenHandler::clearmenuCommands()
{
    m_commandTables->clearmenuCommands();
}

void ScreenHandler::setStylesheetFile(const QString &stylesheetFile)
{
    m_documents->setStylesheetFile(stylesheetFile);
}

void ScreenHandler::setSearchPaths()
{
    NYX::traceFunction(traceClass, "setSearchPaths", "");
    NYX::registerPicsSearchPaths();
}

// --- Desktop integration: the program environment -------------------------------------------------------

void ScreenHandler::setEnv(const QString &name, const QString &env)
{
    NYX::traceFunction(traceClass, "setEnv", "QString name, QString env");
    // Names other than DBMONEY go straight to the environment with the program's value; the local
    // setting and the check for open windows concern DBMONEY alone.
    QString value = env;
    if (name == kDbMoney) {
        // A local setting wins over the value the program sends. If the program sends "," and the
        // setting holds ".", the value becomes "."; if the setting reads "-1", "," stays.
        const QString local = NYX::readLocalSetting(QString(), QString(kLocalDbMoneyKey));
        if (local != kUnsetLocalSetting)
            value = local;
        // Once DBMONEY has a value, it is not changed while any controller has a form, so the
        // money format does not switch under open windows. An empty value is filled at once,
        // without looking at windows.
        if (!NYX::programEnvironmentValue(name).isEmpty()) {
            for (ScreenHandler *handler : NYX::ProgramRegistry::screenHandlers()) {
                if (!handler->forms().isEmpty())
                    return;
            }
        }
    }
    NYX::setProgramEnvironmentValue(name, value);
}

// --- Events, form options and replies --------------------------------------------------------------------

void ScreenHandler::setEvent(const QString &event, const QString &attribute, const QString &id)
{
    NYX::traceFunction(traceClass, "setEvent", "QString event, QString attribute, QString id");
    m_statements.registerEvent(event, attribute, id);
}
void ScreenHandler::setFormOpts(const QString &type, bool value, int context)
{
    NYX::traceFunction(traceClass, "setFormOpts", "QString type, bool value, int i_context");
    m_statements.setStatement(type, value, context);
}
void ScreenHandler::setFormOpts(const QString &type, const QString &attribute, int value)
{
    // Unlike the overload with a bool, this one sets an option of the context by attribute name;
    // type plays no part.
    Q_UNUSED(type)
    m_statements.setContextOption(attribute, value);
}
void ScreenHandler::free(const QString &type)
{
    NYX::traceFunction(traceClass, "free", "QString type");
    m_statements.free(type);
}
void ScreenHandler::clearEvents()
{
    FglForm *form = currentForm();
    if (!form)
        return;
    // The request flag is reset only after a queue was really emptied. Without a current form the
    // method returns earlier and the request stays open.
    form->eventQueue.clear();
    m_clearEventsRequested = false;
}
void ScreenHandler::setClearEvents()
{
    // Only notes the wish; the queue is untouched until clearEvents() runs with a current form.
    m_clearEventsRequested = true;
}
void ScreenHandler::setOptions(const QString &name, const QString &value)
{
    // Other option names are ignored. The value counts as a number: "0" and text that is no number
    // switch the constraint off, "1" switches it on.
    if (name != QLatin1String("f"))
        return;
    if (FglForm *form = currentForm())
        form->constrained = value.toInt() != 0;
}
void ScreenHandler::setUpdatesEnabled(bool en)
{
    // The two directions differ: switching off blocks the form's input only, while switching on
    // also enables the widget itself below.
    FglForm *form = currentForm();
    if (form)
        form->setInputEnabled(en);
    // The window the program waits in takes input, even when an earlier window change left it disabled.
    if (form && en)
        form->setEnabled(true);
}
void ScreenHandler::setWaitCursor()
{
    if (FglForm *form = currentForm())
        form->setCursor(Qt::WaitCursor);
}
void ScreenHandler::checkFglformState()
{
    if (FglForm *form = currentForm()) {
        form->checkState();
        form->checkActions();
    }
}
void ScreenHandler::processResponse()
{
    m_replyLoop.processResponse();
}
void ScreenHandler::batchEventConsumed()
{
    m_replyLoop.batchEventConsumed();
}
void ScreenHandler::sendDirect(const QString &cmd)
{
    m_replyLoop.sendDirect(cmd);
}
void ScreenHandler::sendBackgroundRequest(const QString &text)
{
    // Goes out directly as a reply, without passing through the reply loop.
    sendReply(text);
}
void ScreenHandler::sendBeforeEvents()
{
    m_replyLoop.sendBeforeEvents();
}
void ScreenHandler::startProtocolTimer()
{
    m_replyLoop.startProtocolTimer();
}
void ScreenHandler::protocolTimeout()
{
    m_replyLoop.protocolTimeout();
}
void ScreenHandler::startLaunchAnimation()
{
    m_launchAnimation->start(currentForm());
}
void ScreenHandler::stopLaunchAnimation()
{
    m_launchAnimation->stop();
}
void ScreenHandler::showStatusProgress(const QString &text)
{
    NYX::traceFunction(traceClass, "showStatusProgress", "QString text");
    if (NYX::protoTraceEnabled()) {
        std::fprintf(stderr, ">>> ScreenHandler::showStatusProgress p_fglform: %p\n",
                     static_cast<void *>(currentForm()));
    }
    // Beginning a progress display without a window is reported on stderr, while updating or
    // hiding one without a window passes silently.
    if (FglForm *form = currentForm())
        form->showStatusProgress(text);
    else
        std::fprintf(stderr, ">>> ERROR: p_fglform is NULL!\n");
}
void ScreenHandler::updateStatusProgress(int percent, const QString &text)
{
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("updateStatusProgress"),
                       QStringLiteral("%1%, %2").arg(percent).arg(text));
    if (FglForm *form = currentForm())
        form->updateStatusProgress(percent, text);
}
void ScreenHandler::hideStatusProgress()
{
    if (FglForm *form = currentForm())
        form->hideStatusProgress();
}
void ScreenHandler::checkInputWatchdog()
{
    m_inputWatchdog.check();
}
void ScreenHandler::checkLoadingBar()
{
    m_loadingBar.check();
}
void ScreenHandler::replayKeyboard()
{
    m_replyLoop.replayKeyboard();
}
void ScreenHandler::showWindow()
{
    qDebug() << "NYX5: showWindow() called for" << currentWindowName();
    FglForm *form = currentForm();
    // A placeholder is never placed on the screen here; it is treated like a missing window.
    if (!form || currentWindowIsDummy())
        return;
    qDebug() << "NYX5: showWindow MDI enabled:" << mdiModeEnabled() << "moduleContext:" << moduleContext();
    m_windows.placeCurrent();
    // Being placed does not yet make the ring menu usable: it is disabled here, so the user cannot
    // choose an option before the program asks for one.
    if (RingMenu *menu = form->currentRingMenu())
        menu->setEnabled(false);
}
void ScreenHandler::setWindowContext(const QString &moduleContext, const QString &contextType,
                                     const QString &companyId)
{
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("setWindowContext"),
                       QStringLiteral("moduleContext=%1, contextType=%2, companyId=%3")
                           .arg(moduleContext, contextType, companyId));
    // The context object decides what is kept and what is replaced; the update it returns holds
    // the resulting context and the lines to be written to stderr.
    const NYX::WindowContextUpdate update = m_context.applyWindowContext(moduleContext, contextType, companyId);
    for (const QByteArray &line : update.stderrLines)
        std::fputs(line.constData(), stderr);
    // An empty company id does not reach the search, which therefore keeps the company it had. The
    // search may also not exist yet, hence the null test.
    if (!companyId.isEmpty()) {
        if (UniversalSearch *search = UniversalSearch::instance())
            search->setCompany(companyId);
    }
    if (moduleContext.isEmpty())
        qDebug() << "NYX5: setWindowContext - keeping existing moduleContext:" << update.context.moduleContext;
    else
        qDebug() << "NYX5: setWindowContext - updated moduleContext to:" << update.context.moduleContext;
}
void ScreenHandler::setRuninfo(int mode, const QString &cmd, int runCount, bool start)
{
    // The run count has no effect; mode, command and start flag are what the RUN linking works
    // with.
    Q_UNUSED(runCount)
    NYX::RunLinking::applyRuninfo(*this, mode, cmd, start);
}
void ScreenHandler::doRaiseRelatedWindows()
{
    NYX::RunLinking::raiseFamily(*this);
}
void ScreenHandler::handleIconFile(const QString &documentText)
{
    NYX::traceFunction(traceClass, "handleIconFile", "QString documentText");
    // The icons are read into the actions of the current form, so a document that arrives before
    // any window is current is dropped.
    if (FglForm *form = currentForm())
        readIconDocument(form, form->formActions(), documentText);
}
void ScreenHandler::handleShortcutsFile(const QString &documentText)
{
    NYX::traceFunction(traceClass, "handleShortcutsFile", "QString documentText");
    // As with the icons, the shortcuts belong to the current form's actions and are dropped when
    // there is no form.
    if (FglForm *form = currentForm())
        readShortcutDocument(form->formActions(), documentText);
}
void ScreenHandler::createBrowser()
{
    m_auxWindows->createBrowser();
}
void ScreenHandler::closeBrowser(int id)
{
    m_auxWindows->closeBrowser(id);
}
void ScreenHandler::setUrl(int id, const QUrl &http, bool isoEncoding)
{
    m_auxWindows->setUrl(id, http, isoEncoding);
}
void ScreenHandler::createEditor(const QString &text)
{
    m_auxWindows->createEditor(text);
    // Taken again for each editor, because the flag belongs to the editor just created. It has to
    // follow createEditor(), which provides the object that htmlEditor() returns.
    m_htmlEditorClosed = m_auxWindows->htmlEditor()->closedFlag();
}
void ScreenHandler::createTextEditor(const QString &fileName, const QString &title, int columns, bool convert,
                                     bool fixedFont)
{
    m_auxWindows->createTextEditor(fileName, title, columns, convert, fixedFont);
}
void ScreenHandler::createProgressWindow(int id)
{
    m_auxWindows->createProgressWindow(id);
}
void ScreenHandler::closeProgressWindow(int)
{
    // The id is dropped here and in the setters below, so m_auxWindows alone decides which
    // progress window is meant.
    m_auxWindows->closeProgressWindow();
}
int ScreenHandler::isProgressWindowOpen()
{
    return m_auxWindows->isProgressWindowOpen();
}
void ScreenHandler::setProgressTitle(int, const QString &title)
{
    m_auxWindows->setProgressTitle(title);
}
void ScreenHandler::setProgressText(int, const QString &text, int value)
{
    m_auxWindows->setProgressText(text, value);
}
void ScreenHandler::setProgressVisible(int, bool visible)
{
    m_auxWindows->setProgressVisible(visible);
}
void ScreenHandler::openChartWindow(const QString &kind, const QString &dataFile)
{
    m_auxWindows->openChartWindow(kind, dataFile);
}
void ScreenHandler::openHelpEditor(const QString &lang, const QString &helpId, const QString &title,
                                   const QString &helpType)
{
    m_auxWindows->openHelpEditor(lang, helpId, title, helpType);
}
void ScreenHandler::openHelpUrl(const QString &path, const QString &lang, const QString &helpId)
{
    m_auxWindows->openHelpUrl(path, lang, helpId);
}
void ScreenHandler::checkForUpdate()
{
    // The path of the running program decides whether an unattended check applies. The log line is
    // written in either case, so the startup log also shows starts without a check.
    const QString program = NYX::programPath();
    NYX::writeDiagnosticLog(QStringLiteral("startup.log"),
                            QStringLiteral("STARTUP ScreenHandler::checkForUpdate program=%1 pid=%2")
                                .arg(program)
                                .arg(QCoreApplication::applicationPid()));
    if (NYX::UnattendedUpdateCheck::appliesTo(program))
        NYX::UnattendedUpdateCheck::start();
}
void ScreenHandler::showUpdateError()
{
    NYX::NoticeBoxes::showUpdateError();
}
void ScreenHandler::setFieldBuffer(int fieldNo, const QString &fieldValue, int attr)
{
    FglForm *form = currentForm();
    // Positions count within the current dialog context. A false result from the writer is
    // reported as more values than fields; without a form the call is silently ignored.
    if (form && !FieldBufferWriter(form).writeByPosition(getCurrentContext(), fieldNo, fieldValue, attr))
        qWarning("ERROR: Too many Fields for setFieldBuffer");
}
void ScreenHandler::setFieldBuffer(const QStringList &fieldNames, const QStringList &fieldValues, int attr)
{
    FglForm *form = currentForm();
    // This overload also hands over an array writer, so names that belong to a table can be
    // written. Whatever writeByNames() returns is passed on for the report of missing display
    // fields.
    if (form)
        FieldStatus::reportMissingDisplayFields(form, FieldBufferWriter(form, arrayBufferWriter()).writeByNames(fieldNames, fieldValues, attr));
}
void ScreenHandler::clearFieldBuffer(const QString &fieldName)
{
    FieldBufferWriter(currentForm(), arrayBufferWriter()).clear(fieldName);
}
FieldBufferWriter::ArrayWriter ScreenHandler::arrayBufferWriter()
{
    // Gives the field writer a way into tables without knowing the controller; the row goes
    // through the setArrayBuffer() overload with a table name. The lambda holds a bare this, so it
    // must not outlive the controller. Here it is passed only to temporary writers.
    return [this](int row, const QString &name, const QStringList &values) { setArrayBuffer(row, name, values); };
}
void ScreenHandler::displayAt(int row, int column, bool clearLine, const QString &text)
{
    DisplayAtWriter(currentForm()).write(row, column, clearLine, text);
}
void ScreenHandler::setFieldEnabled(const QString &fieldName, bool enable, bool, int attr)
{
    // The unnamed flag has no effect. Field names the form does not have come back as a list and
    // lead to warnings, not to an error for the program.
    const QStringList missing = FieldFocus::enable(currentForm(), getCurrentContext(), fieldName, enable, attr);
    for (const QString &name : missing)
        qWarning("No such Field %s", qPrintable(name));
}
void ScreenHandler::setFieldFocus(const QString &fieldName)
{
    m_nextField.moveTo(fieldName);
}
void ScreenHandler::setFieldFocus()
{
    FglForm *form = currentForm();
    // Without a name the focus goes to the first visible field at once, whereas the overload with
    // a name goes through m_nextField.
    FieldFocus::focusFirstVisible(form, form ? form->context() : nullptr);
}
void ScreenHandler::setFieldOrder(const QStringList &qsl_fields)
{
    FieldFocus::setOrder(currentForm(), qsl_fields);
}
void ScreenHandler::setCursorPosition(int pos)
{
    // The position applies to the field the form regards as current, which need not be the widget
    // that holds the application's keyboard focus.
    if (FglForm *form = currentForm())
        CursorPositioner::apply(form->currentFocus(), pos);
}
void ScreenHandler::setColumnLabel(const QString &fieldName, const QString &label)
{
    NYX::FieldVisibility::setColumnLabel(currentForm(), fieldName, label);
}
void ScreenHandler::setFieldHidden(const QString &fieldName, bool hidden)
{
    // Blanks around the name would keep it from matching a field, so they are cut before the trace
    // line and the lookup.
    const QString name = fieldName.trimmed();
    if (NYX::fieldTraceEnabled()) {
        FglForm *form = currentForm();
        std::fprintf(stderr, "DEBUG setFieldHidden: field='%s' hidden=%d form='%s'\n", name.toLocal8Bit().constData(),
                     hidden ? 1 : 0, form ? form->formName().toLocal8Bit().constData() : "NULL");
        std::fflush(stderr);
    }
    // A single field is a list of one, so there is one path for hiding fields and the checks for a
    // missing window are made there.
    setFieldsHidden({qMakePair(name, hidden)});
}
void ScreenHandler::setFieldsHidden(const QList<QPair<QString, bool>> &fields)
{
    if (fields.isEmpty())
        return;
    FglForm *form = currentForm();
    // Both must hold: at least one window and a current form. Otherwise the request is dropped,
    // with a trace line when field tracing is on.
    if (m_windows.count() == 0 || !form) {
        if (NYX::fieldTraceEnabled()) {
            std::fprintf(stderr, "DEBUG setFieldHidden: ERROR - no current form (i_Frm=%d)\n", getCurrForm());
            std::fflush(stderr);
        }
        return;
    }
    NYX::FieldVisibility::setFieldsHidden(form, fields);
}
void ScreenHandler::setElementHidden(const QString &fieldName, bool hidden)
{
    if (m_windows.count() > 0)
        NYX::FieldVisibility::setElementHidden(currentForm(), fieldName, hidden);
}
void ScreenHandler::setAttributes(const QString &fieldName, const QString &attribute, const QString &value)
{
    NYX::FieldAttributes::apply(this, fieldName, attribute, value);
}
void ScreenHandler::setArrayBuffer(int row, const QString &tabName, const QStringList &fieldValues)
{
    // A new command object is built for each call from the form and context current at that
    // moment, so it carries nothing over. What is kept between rows lies in m_recordDelegateCache,
    // which this overload hands over.
    ArrayCommands(currentForm(), getCurrentContext(), &m_recordDelegateCache)
        .setRow(row, tabName, fieldValues);
}
void ScreenHandler::setArrayBuffer(int row, const QStringList &fieldValues)
{
    // Without a table name the command object itself finds the target, and the delegate cache is
    // not used.
    ArrayCommands(currentForm(), getCurrentContext()).setRow(row, fieldValues);
}
void ScreenHandler::beginArrayRows()
{
    // Opened before the rows begin and closed after they end, so that the cache covers the whole
    // batch. Each beginArrayRows() needs its endArrayRows(), otherwise the cache stays open.
    m_recordDelegateCache.open();
    ArrayCommands(currentForm(), getCurrentContext()).beginRows();
}
void ScreenHandler::endArrayRows()
{
    // Ends the batch on the form that is current now, so the window must not change between
    // beginning and ending it. The cache is closed last because finishing the rows is still part
    // of the batch.
    ArrayCommands(currentForm(), getCurrentContext()).endRows();
    m_recordDelegateCache.close();
}
void ScreenHandler::loadArrayValues(const QStringList &qsl_tabNames, const QStringList &qsl_arrayValues)
{
    ArrayCommands(currentForm(), getCurrentContext()).loadNamed(qsl_tabNames, qsl_arrayValues);
}
void ScreenHandler::loadArrayValues(const QStringList &qsl_arrayValues)
{
    ArrayCommands(currentForm(), getCurrentContext()).loadFirst(qsl_arrayValues);
}
void ScreenHandler::setArrLine(int line)
{
    ArrayCommands(currentForm(), getCurrentContext()).setArrLine(line);
}
void ScreenHandler::setScrLine(int line)
{
    ArrayCommands(currentForm(), getCurrentContext()).setScrLine(line);
}
void ScreenHandler::setArrayColors(int row, const QString &tabName, const QStringList &cellBackgrounds,
                                   const QStringList &cellForegrounds, const QString &rowBackground,
                                   const QString &rowForeground)
{
    ArrayCommands(currentForm(), getCurrentContext())
        .setColors(row, tabName, cellBackgrounds, cellForegrounds, rowBackground, rowForeground);
}
void ScreenHandler::clearArrayColors(const QString &tabName)
{
    ArrayCommands(currentForm(), getCurrentContext()).clearColors(tabName);
}
void ScreenHandler::clearArrayRowsFrom(const QString &tabName, int row)
{
    ArrayCommands(currentForm(), getCurrentContext()).clearRowsFrom(tabName, row);
}
void ScreenHandler::clearDisplayArrayRows(const QStringList &fieldNames)
{
    ArrayCommands(currentForm(), getCurrentContext()).clearDisplayRows(fieldNames);
}
void ScreenHandler::setArrayFocus(QWidget *table, const QString &fieldName)
{
    ArrayCommands::setArrayFocus(table, fieldName);
}
void ScreenHandler::setScreenRecordEnabled(const QString &fieldName, bool, bool input)
{
    ArrayCommands(currentForm(), getCurrentContext()).enableScreenRecord(fieldName, input);
}
void ScreenHandler::getLastSort(const QString &tableName)
{
    // Asks by table name alone; neither the current form nor the context takes part. The answer is
    // sent as a front call reply with one value.
    sendReply(FrontcallReply::build({ArrayCommands::lastSort(tableName)}));
}
void ScreenHandler::fornameComboBox(const QString &fieldName)
{
    // This and the combo box queries below send one reply per call, and none of them returns early
    // when no window is current. A query without an answer could leave the program waiting.
    sendReply(FrontcallReply::build({ComboBoxCommands(currentForm()).fieldIdOf(fieldName)}));
}
void ScreenHandler::addComboBoxItem(int fieldId, const QString &value, const QString &text)
{
    ComboBoxCommands(currentForm()).addItem(fieldId, value, text);
}
void ScreenHandler::removeComboBoxItem(int fieldId, const QString &name)
{
    ComboBoxCommands(currentForm()).removeItem(fieldId, name);
}
void ScreenHandler::clearComboBox(int fieldId)
{
    ComboBoxCommands(currentForm()).clear(fieldId);
}
void ScreenHandler::getColumnNameComboBox(int fieldId)
{
    sendReply(FrontcallReply::build({ComboBoxCommands(currentForm()).columnName(fieldId)}));
}
void ScreenHandler::getItemCountComboBox(int fieldId)
{
    sendReply(FrontcallReply::build({ComboBoxCommands(currentForm()).itemCount(fieldId)}));
}
void ScreenHandler::getItemNameComboBox(int fieldId, int index)
{
    sendReply(FrontcallReply::build({ComboBoxCommands(currentForm()).itemName(fieldId, index)}));
}
void ScreenHandler::getItemTextComboBox(int fieldId, int index)
{
    sendReply(FrontcallReply::build({ComboBoxCommands(currentForm()).itemText(fieldId, index)}));
}
void ScreenHandler::getTableNameComboBox(int fieldId)
{
    sendReply(FrontcallReply::build({ComboBoxCommands(currentForm()).tableName(fieldId)}));
}
void ScreenHandler::getIndexOfComboBox(int fieldId, const QString &text)
{
    sendReply(FrontcallReply::build({ComboBoxCommands(currentForm()).indexOf(fieldId, text)}));
}
void ScreenHandler::createMenu(const QString &title, const QString &comment, const QString &style,
                               const QString &image)
{
    NYX::traceFunction(traceClass, "createMenu",
                       "QString title, QString comment, QString style, QString image");
    m_menuStatement.create(title, comment, style, image);
}
void ScreenHandler::createMenuButton(int buttonId, const QString &text, const QString &desc,
                                     const QStringList &keys)
{
    NYX::traceFunction(traceClass, "createMenuButton",
                       "int buttonId, QString text, QString desc, QStringList keys");
    m_menuStatement.addButton(buttonId, text, desc, keys);
}
void ScreenHandler::createMenuAction(int buttonId, const QString &text)
{
    NYX::traceFunction(traceClass, "createMenuAction", "int buttonId, QString text");
    m_menuStatement.addAction(buttonId, text);
}
void ScreenHandler::createActionMenu()
{
    NYX::traceFunction(traceClass, "createActionMenu", "");
    FglForm *form = currentForm();
    // As in the next two methods, the call is ignored until the program has at least one window
    // and one of them is current.
    if (form && m_windows.count() >= 1)
        ActionPanelCommands::createActionPanel(form);
}
void ScreenHandler::createActionMenuButton(const QString &text, const QString &desc)
{
    NYX::traceFunction(traceClass, "createActionMenuButton", "QString text, QString desc");
    FglForm *form = currentForm();
    // The command tables are handed over together with the form. parseXmlFile() fills them, so
    // only what was loaded before this call can play a part.
    if (form && m_windows.count() >= 1)
        ActionPanelCommands::createActionMenuButton(form, *m_commandTables, text, desc);
}
void ScreenHandler::setKeyLabel(const QString &label, const QString &text)
{
    NYX::traceFunction(traceClass, "setKeyLabel", "QString label, QString text");
    FglForm *form = currentForm();
    if (form && m_windows.count() >= 1)
        ActionPanelCommands::setKeyLabel(form, *m_commandTables, label, text);
}
void ScreenHandler::hideOption(const QString &name)
{
    NYX::traceFunction(traceClass, "hideOption", "QString name");
    // Hiding and showing share one helper and differ only in the flag, so both treat option names
    // alike.
    MenuOptions::setHidden(currentForm(), name, true);
}
void ScreenHandler::showOption(const QString &name)
{
    NYX::traceFunction(traceClass, "showOption", "QString name");
    MenuOptions::setHidden(currentForm(), name, false);
}
void ScreenHandler::nextOption(const QString &name, int)
{
    NYX::traceFunction(traceClass, "nextOption", "QString name, int context");
    MenuOptions::selectNext(currentForm(), name);
}
void ScreenHandler::setMenuEnabled(bool enable)
{
    NYX::traceFunction(traceClass, "setMenuEnabled", "bool enable");
    FglForm *form = currentForm();
    if (!form || m_windows.count() < 1)
        return;
    // Remembered only when there is a form to apply it to, so the member does not claim a state
    // that no window has taken on.
    m_menuEnabled = enable;
    // The form shows either its ring menu or its action panel.
    form->setMenuEnabled(enable);
    form->setActionMenuEnabled(!enable);
}
void ScreenHandler::setIconForCommand(const QString &text)
{
    NYX::traceFunction(traceClass, "setIconForCommand", "QString command");
    if (FglForm *form = currentForm())
        ActionPanelCommands::setIconForCommand(form, *m_commandTables, text);
}
QString ScreenHandler::iconForText(const QString &text) const
{
    return m_commandTables->iconForText(text);
}
QString ScreenHandler::shortcutForCommand(const QString &command) const
{
    return m_commandTables->shortcutForCommand(command);
}
QString ScreenHandler::commandForKeySequence(const QKeySequence &sequence) const
{
    return m_commandTables->commandForKeySequence(sequence);
}
void ScreenHandler::MsgBox(const QString &title, const QString &text, const QString &logo,
                           const QString &buttons, const QString &defButton, int reply)
{
    NYX::traceFunction(
        traceClass, "MsgBox ",
        "QString title, QString text, QString logo, QString buttons, QString defButton,int reply");
    // The box runs a modal loop: the program may stop and delete this controller meanwhile.
    const QPointer<ScreenHandler> guard(this);
    // The box is placed over the nearest visible window of the program family, so a program that
    // shows no window of its own can still ask. The result is empty when the question brought no
    // answer.
    const std::optional<QString> answer =
        QuestionBox::ask(this, findVisibleFamilyWindow(), title, text, logo, buttons, defButton);
    // The guard is tested first: if the controller was deleted during the modal loop, m_id and
    // sendReply() may no longer be touched.
    if (!guard || !answer)
        return;
    // With a reply flag of 0 the box only informs, and the user's choice is not sent to the
    // program.
    if (reply != 0)
        sendReply(messageBoxReply(*answer, m_id));
}
void ScreenHandler::createPrompt(const QString &text, int charMode, int fieldAttribute, const QString &)
{
    NYX::traceFunction(traceClass, "createPrompt",
                       "QString text, int charMode, int fieldAttribute, QString style");
    // The family window is passed for the same reason as in MsgBox(): the prompt can appear even
    // when this program has no visible window. The result is kept in m_prompt and replaces the
    // previous one.
    m_prompt = PromptLauncher::open(text, charMode, fieldAttribute, findVisibleFamilyWindow(), this);
}
void ScreenHandler::displayError(const QString &text)
{
    NYX::traceFunction(traceClass, "displayError", "QString text");
    StatusMessages::displayError(currentForm(), text);
}
void ScreenHandler::displayMessage(const QString &text)
{
    NYX::traceFunction(traceClass, "displayMessage", "QString text");
    StatusMessages::displayMessage(currentForm(), text);
}
void ScreenHandler::addDashboardItem(const QString &aktivitaet, const QString &icon, const QString &text,
                                     const QString &runtxt, bool subscribed, const QString &historyJson,
                                     const QString &widgetType, const QString &secondaryText)
{
    // Packing the arguments into one value lets the queued call below take a copy, since the
    // caller's strings may be gone when it runs.
    const DashboardTile args{aktivitaet, icon, text, runtxt, subscribed, historyJson, widgetType, secondaryText};
    // Dashboard tiles are widgets and may only be touched on the GUI thread. A call from another
    // thread is posted to the application object and enters this method again there, where the
    // test no longer holds. The QPointer drops the tile if the controller has been deleted by
    // then.
    if (QThread::currentThread() != qApp->thread()) {
        QMetaObject::invokeMethod(qApp, [self = QPointer<ScreenHandler>(this), args] {
            if (self)
                self->addDashboardItem(args.activity, args.icon, args.text, args.runText, args.subscribed,
                                       args.historyJson, args.widgetType, args.secondaryText);
        }, Qt::QueuedConnection);
        return;
    }
    m_dashboard.add(args);
}
void ScreenHandler::getAbonnements(const QString &mandant, const QString &firma)
{
    // The settings group is the plain concatenation of the parts: "10" and "acme" give
    // "Dashboard10acme". Whatever writes the group has to build the name the same way.
    const QString keys = NYX::settingsGroupKeys(QStringLiteral("Dashboard") + mandant + firma);
    // The keys are escaped because they stand inside XML text, where an ampersand or an angle
    // bracket in a key would break the reply.
    sendReply(QStringLiteral("<TRIGGERED ID=\"-123\"><SVS><SV>%1</SV></SVS></TRIGGERED>").arg(keys.toHtmlEscaped()));
}
void ScreenHandler::getOpenWithProgram(const QString &extension)
{
    m_desktop->getOpenWithProgram(extension);
}
void ScreenHandler::createStdProgWindow()
{
    m_desktop->createStdProgWindow();
}
void ScreenHandler::saveOfficeInstallation()
{
    m_desktop->saveOfficeInstallation();
}
void ScreenHandler::fileBrowser(const QString &function, const QString &defPath, const QString &fileNames,
                                const QString &fileTypes, const QString &caption)
{
    m_desktop->fileBrowser(function, defPath, fileNames, fileTypes, caption);
}
void ScreenHandler::getFileBrowser(const QString &function, const QString &fileName)
{
    m_desktop->getFileBrowser(function, fileName);
}
void ScreenHandler::openLocalFile(const QString &fileName)
{
    m_desktop->openLocalFile(fileName);
}
void ScreenHandler::openEmail(const QString &url)
{
    m_desktop->openEmail(url);
}
void ScreenHandler::openEmailWithAttach(const QString &text)
{
    m_desktop->openEmailWithAttach(text);
}
void ScreenHandler::openEmailWithTobit(const QString &text)
{
    m_desktop->openEmailWithTobit(text);
}
void ScreenHandler::playSound(const QString &file)
{
    m_desktop->playSound(file);
}
void ScreenHandler::setClipboard(const QString &text)
{
    m_desktop->setClipboard(text);
}
void ScreenHandler::dial(const QString &number)
{
    // An empty number is reported in the status line of the current form and never reaches the
    // dialer.
    if (number.isEmpty()) {
        displayError(QStringLiteral("Phone number is empty."));
        return;
    }
    NYX::Platform::PhoneDialer::dialNumber(number);
}
