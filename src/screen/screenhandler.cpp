#include "screen/screenhandler.h"

#include "assist/search/universalsearch.h"
#include "documents/editor/texteditorwidget.h"
#include "documents/help/htmleditor.h"
#include "forms/chrome/fieldvisibility.h"
#include "forms/hardcopy/hardcopy.h"
#include "screen/auxwindows/auxiliarywindows.h"
#include "screen/desktop/desktopintegration.h"
#include "screen/visibility/fieldattributes.h"

#include "core/build/buildversion.h"
#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/log/functiontrace.h"
#include "core/log/traceswitches.h"
#include "core/platform/phonedialer.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsini.h"
#include "core/startup/programpath.h"
#include "core/text/peerxml.h"
#include "core/values/keycodes.h"
#include "core/values/programenvironment.h"
#include "dashboard/view/dashboardview.h"
#include "forms/fglform.h"
#include "forms/formapplication.h"
#include "forms/styles/defaultstylesheet.h"
#include "protocol/dispatch/frontcallreply.h"
#include "protocol/seams/mainframelink.h"
#include "protocol/seams/picssearchpaths.h"
#include "protocol/seams/screenhandlerlist.h"
#include "protocol/trace/protocoltrace.h"
#include "screen/arrays/arraycommands.h"
#include "screen/combobox/comboboxcommands.h"
#include "screen/config/commandtables.h"
#include "screen/config/formdefinitiondocuments.h"
#include "screen/config/programdocuments.h"
#include "screen/dialog/armedformpresenter.h"
#include "screen/dialog/arraybeforeevents.h"
#include "screen/dialog/freedfields.h"
#include "screen/dialog/inputarrayend.h"
#include "screen/dialog/statementkind.h"
#include "screen/dialogs/messageboxreply.h"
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
#include "screen/menus/dialogmenu.h"
#include "screen/menus/menuoptions.h"
#include "screen/menus/pulldownmenu.h"
#include "screen/menus/ringmenucommands.h"
#include "screen/placement/runlinking.h"
#include "screen/registry/programregistry.h"
#include "update/unattendedupdatecheck.h"
#include "widgets/actions/action.h"
#include "widgets/actions/toolbar.h"
#include "widgets/context/context.h"
#include "widgets/context/eventreply.h"
#include "widgets/dialog/dialog.h"
#include "widgets/dialog/prompt.h"
#include "widgets/dialog/questionbox.h"
#include "widgets/mdimodequery.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/ringmenupulldown.h"
#include "widgets/table/tableview.h"
#include "windows/lifecycle/formlifecyclemanager.h"
#include "windows/placement/windowcontext.h"
#include "windows/placement/windowplacement.h"

#include <QApplication>
#include <QThread>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMutexLocker>
#include <QPixmap>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QXmlStreamWriter>

#include <atomic>
#include <cstdio>
#include <utility>

namespace {

const char traceClass[] = "ScreenHandler";
// Tiles that arrive before the dashboard exists wait, up to this many.
constexpr qsizetype kMaxPendingDashboardItems = 500;
const QLatin1StringView kDummyWindowName(FglForm::placeholderWindowName);
const QLatin1StringView kStopEventId("-999");
const QLatin1StringView kDialogStyle("dialog");
const QLatin1StringView kDefaultStyle("default");
const QLatin1StringView kTitleCompanySeparator(" - ");
const QLatin1StringView kTrainingLogo(":pics/TR_logo.png");
const QPoint kUpdateErrorPosition(600, 400);
const QLatin1StringView kSquishArgument("-squish");
const QLatin1StringView kProgramPathPrefix("./");
const QLatin1StringView kDbMoney("DBMONEY");
const QLatin1StringView kLocalDbMoneyKey("setDBMONEY");
const QLatin1StringView kUnsetLocalSetting("-1");
const QLatin1StringView kMaximizedKey("windowIsMaximized");
const QLatin1StringView kAppStyleFile("styles/default_nyx4.4st");
const char fatalIncidentKind[] = "programfatal";

// The focus reason "other" with which the current field gets the focus back.
constexpr int kOtherFocusReason = Qt::OtherFocusReason;

std::atomic<int> controllerCounter{0};

QPointer<ScreenHandler> &pendingParent()
{
    static QPointer<ScreenHandler> parent;
    return parent;
}

int &pendingMode()
{
    static int mode = 0;
    return mode;
}

// Shared by raiseRelatedWindows and the activation path of the event filter.
QElapsedTimer &raiseClock()
{
    static QElapsedTimer clock;
    return clock;
}

bool startsWithTrainingMark(const QString &company)
{
    return !company.isEmpty() &&
           (company.startsWith(QLatin1Char('T')) || company.startsWith(QLatin1Char('t')));
}

QString hexAddress(const void *pointer)
{
    return QString::number(reinterpret_cast<quintptr>(pointer), 16);
}

QDomDocument parseDocument(const QString &text)
{
    QDomDocument document;
    NYX::setPeerXmlContent(document, text);
    return document;
}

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
    qRegisterMetaType<QWidget *>();
    qRegisterMetaType<QList<QPair<QString, bool>>>();
    setObjectName(QString::number(++controllerCounter));
    ScreenHandlerList::add(this, m_id, m_pid);
    installEventFilter(this);

    m_documents = new ProgramDocuments(this, this);
    m_commandTables = new CommandTables(this);

    m_inputWatchdogTimer = new QTimer(this);
    m_inputWatchdogTimer->setInterval(inputWatchdogIntervalMs);
    connect(m_inputWatchdogTimer, &QTimer::timeout, this, &ScreenHandler::checkInputWatchdog);
    m_inputWatchdogTimer->start();

    m_launchAnimation = new LaunchAnimation(this);
    m_auxWindows = std::make_unique<AuxiliaryWindows>(this);
    m_desktop = std::make_unique<DesktopIntegration>(this);
    HardCopy::install();

    m_loadingBarTimer = new QTimer(this);
    m_loadingBarTimer->setInterval(loadingBarIntervalMs);
    connect(m_loadingBarTimer, &QTimer::timeout, this, &ScreenHandler::checkLoadingBar);
    m_loadingBarTimer->start();
}

ScreenHandler::~ScreenHandler()
{
    if (m_dashboardView)
        m_dashboardView->deleteLater();

    const QList<ScreenHandlerList::Entry> entries = ScreenHandlerList::entries();
    QList<ScreenHandler *> others;
    for (const ScreenHandlerList::Entry &entry : entries) {
        auto *other = qobject_cast<ScreenHandler *>(entry.controller.data());
        if (other && other != this)
            others.append(other);
    }

    // A pending mode-2 RUN outlives this program: its run parent, else the program whose RUN child this
    // one is, carries it on.
    if (mode2Pending && !mode2ProgramName.isEmpty()) {
        ScreenHandler *heir = nullptr;
        if (runParent && others.contains(runParent.data()))
            heir = runParent.data();
        for (auto it = others.cbegin(); !heir && it != others.cend(); ++it) {
            if ((*it)->p_pid_p == m_pid)
                heir = *it;
        }
        if (heir) {
            heir->mode2ProgramName = mode2ProgramName;
            heir->programm_name_run = mode2ProgramName;
            heir->mode2Pending = true;
            heir->b_runinfo = true;
            heir->i_mode = 2;
            NYX::writeMdiLog(
                QStringLiteral("DESTRUCTOR transfer mode2 to runParent dyingHandler=%1 dyingPid=%2 "
                               "runParentHandler=%3 runParentPid=%4 programm_name_run='%5'")
                    .arg(hexAddress(this))
                    .arg(m_pid)
                    .arg(hexAddress(heir))
                    .arg(heir->pid())
                    .arg(mode2ProgramName));
            mode2Pending = false;
            mode2ProgramName.clear();
        }
    }

    // The RUN of every program whose child this one is has ended.
    for (ScreenHandler *other : std::as_const(others)) {
        if (other->p_pid_p == m_pid)
            other->setRuninfo(0, QString(), 0, false);
    }

    ScreenHandlerList::remove(this);

    if (m_progressWindow) {
        m_progressWindow->hide();
        m_progressWindow->deleteLater();
    }
    NYX::traceFunction(traceClass, "~ScreenHandler", "cleanup complete");
}

// --- Identity --------------------------------------------------------------------------------------

void ScreenHandler::setIdentity(int id, int pid)
{
    m_id = id;
    m_pid = pid;
    ScreenHandlerList::add(this, id, pid);
}

QString ScreenHandler::firma() const
{
    QMutexLocker locker(&m_contextMutex);
    return m_firma;
}

QString ScreenHandler::database() const
{
    QMutexLocker locker(&m_contextMutex);
    return m_database;
}

QString ScreenHandler::company() const
{
    return firma();
}

QString ScreenHandler::moduleContext() const
{
    QMutexLocker locker(&m_contextMutex);
    return m_moduleContext;
}

QString ScreenHandler::companyId() const
{
    QMutexLocker locker(&m_contextMutex);
    return m_companyId;
}

QString ScreenHandler::contextType() const
{
    QMutexLocker locker(&m_contextMutex);
    return m_contextType;
}

void ScreenHandler::setFirmaAndDatabase(const QString &firma, const QString &db)
{
    {
        QMutexLocker locker(&m_contextMutex);
        m_companyId = firma;
        m_firma = firma;
        m_database = db;
    }
    std::fprintf(stderr, ">>> ScreenHandler::setFirmaAndDatabase firma='%s' db='%s'\n",
                 firma.toUtf8().constData(), db.toUtf8().constData());
    if (startsWithTrainingMark(firma)) {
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
    FglForm *form = currentForm();
    if (!form)
        return noCurrentFormFieldId;
    int fieldId = -1;
    if (form->metaObject()->indexOfMethod("findFieldIdByName(QString)") < 0)
        return fieldId;
    QMetaObject::invokeMethod(form, "findFieldIdByName", Qt::DirectConnection, Q_RETURN_ARG(int, fieldId),
                              Q_ARG(QString, fieldName));
    return fieldId;
}

// --- Windows -----------------------------------------------------------------------------------------

FglForm *ScreenHandler::currentForm() const
{
    return qobject_cast<FglForm *>(m_currentForm.data());
}

void ScreenHandler::setCurrForm(QWidget *form)
{
    m_currentForm = form;
    if (form && !m_forms.contains(form))
        m_forms.append(form);
}

QList<FglForm *> ScreenHandler::forms() const
{
    QList<FglForm *> list;
    for (const QPointer<QWidget> &widget : m_forms) {
        if (auto *form = qobject_cast<FglForm *>(widget.data()))
            list.append(form);
    }
    return list;
}

FglForm *ScreenHandler::placeholderForm() const
{
    return m_placeholderForm.data();
}

FglForm *ScreenHandler::newestForm() const
{
    const QList<FglForm *> list = forms();
    return list.isEmpty() ? nullptr : list.last();
}

QString ScreenHandler::currentWindowName() const
{
    if (const FglForm *form = currentForm())
        return form->windowName;
    return m_currentForm ? m_currentForm->objectName() : QString();
}

bool ScreenHandler::currentWindowIsDummy() const
{
    return m_currentForm && currentWindowName() == kDummyWindowName;
}

Context *ScreenHandler::getContext(int index)
{
    return m_dialogContexts.getContext(index, currentForm());
}

void ScreenHandler::freeContext(int index)
{
    m_dialogContexts.freeContext(index, currentForm());
}

void ScreenHandler::startStatement(FglForm *form, const QString &type)
{
    const std::optional<StatementKind> kind = statementKindFromStart(type);
    if (!kind)
        return;
    const int state = interactionStateOf(*kind);
    form->pushInteractionState(state);
    if (Context *context = form->context()) {
        context->setType(state);
        context->clearTouchedFields();
    }
    if (*kind == StatementKind::Menu)
        return;
    const auto registerDefault = [form](Fgl::EventType eventType, const char *attribute) {
        Fgl::Event event;
        event.type = eventType;
        event.id = QStringLiteral("-1");
        event.attribute = QLatin1String(attribute);
        form->addFormEvent(event);
    };
    registerDefault(Fgl::OnAction, "accept");
    registerDefault(Fgl::OnAction, "cancel");
    if (*kind == StatementKind::InputArray) {
        registerDefault(Fgl::InputArrayRowAction, "insert");
        registerDefault(Fgl::InputArrayRowAction, "delete");
    }
    form->formActions().initActions(*form);
}

void ScreenHandler::endStatement(FglForm *form, const QString &type, int context)
{
    const std::optional<StatementKind> kind = statementKindFromEnd(type);
    if (kind == StatementKind::Menu) {
        if (form->dialog()) {
            // The program ends the MENU: the dialog goes without asking the user.
            form->dialog()->closedByServer = true;
            form->dialog()->close();
            form->setDialog(nullptr);
            form->setEnabled(true);
        } else if (form->pulldown()) {
            form->pulldown()->close();
            form->setPulldown(nullptr);
            form->setEnabled(true);
        } else {
            form->removeMenu();
        }
        form->retireState(FglForm::MenuState);
        form->menuEvents.clear();
        form->dialogEvents.clear();
        form->pulldownEvents.clear();
    } else if (kind == StatementKind::Input) {
        // A statement already left (FREE) still frees its context below.
        if (form->isInInput())
            form->retireState(FglForm::InputState);
    } else if (kind == StatementKind::InputArray) {
        endInputArray(form);
    } else if (kind) {
        form->retireState(interactionStateOf(*kind));
    }
    // Each end frees its context once; the queue and registrations of the statement go with it.
    m_dialogStateApplied = false;
    form->clearQueueAndEvents();
    freeContext(context);
}

Context *ScreenHandler::getCurrentContext() const
{
    return m_dialogContexts.currentContext();
}

bool ScreenHandler::isActivationAllowedFor(FglForm *form, QWidget *widget) const
{
    if (!form)
        return true;
    const WindowPlacement *placement = WindowPlacement::instance();
    if (form->isInContainer() && mdiModeEnabled())
        return placement->isActivationAllowed(widget);
    if (!form->isTabHosted() && (!form->isWindow() || !form->isVisible() || form->isPlaceholder))
        return true;
    return placement->isActivationAllowed(widget) || placement->isActivationAllowed(form);
}

QWidget *ScreenHandler::findVisibleFamilyWindow() const
{
    QSet<const ScreenHandler *> visited;
    const ScreenHandler *handler = this;
    while (handler && !visited.contains(handler)) {
        visited.insert(handler);
        const QList<FglForm *> list = handler->forms();
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            QWidget *window = (*it)->window();
            if (!(*it)->isPlaceholder && window->isVisible())
                return window;
        }
        if (handler->runParent)
            handler = handler->runParent.data();
        else if (handler->containerParentFallback)
            handler = handler->containerParentFallback.data();
        else
            handler = findRunParentByChildPid(handler->pid());
    }
    return nullptr;
}

ScreenHandler *ScreenHandler::findRunParentByChildPid(int childPid)
{
    if (childPid <= 0)
        return nullptr;
    const QList<ScreenHandler *> handlers = NYX::ProgramRegistry::screenHandlers();
    for (ScreenHandler *handler : handlers) {
        if (handler->p_pid_p != childPid || !handler->b_runinfo)
            continue;
        NYX::writeMdiLog(QStringLiteral("LOOKUP reverse childPid=%1 -> parentHandler=%2 parentProcessPid=%3 "
                                        "b_runinfo=%4 programm_name_run='%5'")
                             .arg(childPid)
                             .arg(hexAddress(handler))
                             .arg(handler->pid())
                             .arg(handler->b_runinfo ? 1 : 0)
                             .arg(handler->programm_name_run));
        return handler;
    }
    QString listing;
    for (const ScreenHandler *handler : handlers) {
        listing +=
            QStringLiteral("[h=%1 pid=%2 p_pid_p=%3 b_runinfo=%4 programm_name='%5' programm_name_run='%6' "
                           "i_mode=%7 hasForm=%8] ")
                .arg(hexAddress(handler), QString::number(handler->pid()), QString::number(handler->p_pid_p),
                     QString::number(handler->b_runinfo ? 1 : 0), handler->programm_name,
                     handler->programm_name_run, QString::number(handler->i_mode),
                     QString::number(handler->currentForm() ? 1 : 0));
    }
    NYX::writeMdiLog(
        QStringLiteral("LOOKUP reverse childPid=%1 -> none. Handlers: %2").arg(childPid).arg(listing));
    return nullptr;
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
    pendingParent() = parent;
    pendingMode() = mode;
}

// --- Shared helpers ----------------------------------------------------------------------------------

void ScreenHandler::sendReply(const QString &text)
{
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
    const DashboardView *view = m_dashboardView.data();
    return view && view->firma() == firma && view->db() == db;
}

void ScreenHandler::removeDashboardTile(const QString &name)
{
    if (DashboardView *view = m_dashboardView.data())
        view->removeWidgetByName(name);
}

DashboardView *ScreenHandler::dashboard() const
{
    return m_dashboardView.data();
}

QObject *ScreenHandler::dashboardView() const
{
    return m_dashboardView.data();
}

void ScreenHandler::setDashboard(DashboardView *view)
{
    m_dashboardView = view;
}

void ScreenHandler::flushPendingDashboardItems()
{
    if (m_pendingDashboardItems.isEmpty())
        return;
    const QList<DashboardTile> pending = std::exchange(m_pendingDashboardItems, {});
    std::fprintf(stderr, "DEBUG dashboard: flushing %lld queued item(s)\n", static_cast<long long>(pending.size()));
    std::fflush(stderr);
    for (const DashboardTile &item : pending)
        addDashboardItem(item.activity, item.icon, item.text, item.runText, item.subscribed, item.historyJson,
                         item.widgetType, item.secondaryText);
}

void ScreenHandler::startLaunchAnimationAfterMenuCommand(FglForm *form)
{
    // The master program's menu starts programs: show that something is on its way.
    if (form->menuCommandSent && programm_name.contains(QLatin1String("master"), Qt::CaseInsensitive))
        startLaunchAnimation();
}

bool ScreenHandler::isProgramEnding(const char *slot) const
{
    if (m_programEnding)
        qDebug("ScreenHandler::%s: dropped, the program is being ended", slot);
    return m_programEnding;
}

bool ScreenHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && event->spontaneous()) {
        raiseRelatedWindows();
        FglForm *form = currentForm();
        if (form && !form->hasFocus())
            QMetaObject::invokeMethod(this, "activeFocus", Qt::QueuedConnection);
    } else if (watched == this && event->type() == QEvent::Type(focusRestoreEventType)) {
        restoreCurrentFieldFocus();
    }
    return QObject::eventFilter(watched, event);
}

void ScreenHandler::restoreCurrentFieldFocus()
{
    FglForm *form = currentForm();
    if (!form || form->isPlaceholder || !form->isEnabled() || !form->currentFocus())
        return;
    const int state = form->currentMode();
    if (!isFieldInputState(state))
        return;
    QWidget *target = form->currentFocus();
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

void ScreenHandler::placeCurrentForm()
{
    FglForm *form = currentForm();
    if (!form)
        return;
    WindowPlacement::instance()->placeForm(form, this, false);
}

// --- Program windows and forms ---------------------------------------------------------------------

void ScreenHandler::createWindow(const QString &windowTitle, const QString &style, int x, int y, int h, int w,
                                 const QString &id, const QString &commandId)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    Q_UNUSED(h)
    Q_UNUSED(w)
    Q_UNUSED(commandId)
    NYX::traceFunction(traceClass, "createWindow",
                       "QString windowTitle,QString style, int x, int y, int h, int w, QString id");
    if (isProgramEnding("createWindow"))
        return;
    ++m_windowCount;

    QWidget *previous = m_currentForm.data();
    if (previous)
        previous->setEnabled(false);

    QWidget *parentWidget = style == kDialogStyle ? previous : nullptr;
    auto *form = new FglForm(windowTitle, parentWidget);
    m_currentForm = form;
    form->setFormName(id);
    form->installEventFilter(this);
    form->setScreenHandler(this);

    const bool placeholder = windowTitle == kDummyWindowName;
    if (placeholder) {
        form->hide();
        m_placeholderForm = form;
        --m_windowCount;
    } else {
        m_formOpened = 1;
    }

    connect(form, &FglForm::processResponse, this, &ScreenHandler::processResponse);
    connect(form, &FglForm::sendDirect, this, &ScreenHandler::sendDirect);
    connect(form, &FglForm::setClearEvents, this, &ScreenHandler::setClearEvents);
    connect(form, &FglForm::setArrLine, this, &ScreenHandler::setArrLine);

    form->setWindowTitle(m_interfaceText.isNull() ? windowTitle : m_interfaceText);
    form->windowName = windowTitle;

    const QString lowerTitle = form->windowTitle().toLower();
    if (lowerTitle.contains(QLatin1String("firmendaten")) ||
        lowerTitle.contains(QStringLiteral("w\u00e4hlen")))
        form->showBranding(true, QString());

    if (!placeholder) {
        FormConfigLink::of(form)->setStartMenu(m_documents->takeStartMenuDocument());
        form->setProperty("style", style.isEmpty() ? QString(kDefaultStyle) : style);
        if (style == kDialogStyle)
            form->setWindowFlags(form->windowFlags() | Qt::WindowStaysOnTopHint);
        ScreenHandler *pending = pendingRunParent();
        if (pending && pending != this)
            form->setWindowFlags((form->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        const QDomDocument toolBar = m_documents->toolBarDocument();
        if (toolBar.hasChildNodes())
            form->setToolBar(toolBar.cloneNode(true).toDocument());
        form->setActions(m_documents->actionDocument(1).cloneNode(true).toDocument());
        m_commandTables->loadBuiltInDefaults();
    }

    QFile builtInStyle(QString::fromLatin1(defaultStyleDocumentPath));
    bool styleFound = builtInStyle.open(QIODevice::ReadOnly);
    if (!styleFound) {
        qWarning("Stylesheet datei nicht im Speicher gefunden.");
        styleFound = builtInStyle.open(QIODevice::ReadOnly);
    }
    if (styleFound) {
        form->setStyleSheet(defaultStyleSheet());
    } else {
        const QString user = MainFrameLink::userName();
        NYX::postContactNotice(
            QStringLiteral("NYX: default_nyx4 - Wiederholung #2 Anwender: %1 - Datei nicht gefunden")
                .arg(user),
            QStringLiteral("Datei wurde nicht gefunden"));
        qWarning("Stylesheet datei nicht im Speicher gefunden.");
        QFile appStyle(QDir(QCoreApplication::applicationDirPath()).filePath(QString(kAppStyleFile)));
        if (appStyle.open(QIODevice::ReadOnly)) {
            NYX::postContactNotice(
                QStringLiteral("NYX: default_nyx4 - Wiederholung #3 Anwender: %1 - Datei gefunden").arg(user),
                QStringLiteral("Datei wurde gefunden"));
            QDomDocument document;
            document.setContent(&appStyle);
            form->setStyles(document);
        } else {
            NYX::postContactNotice(
                QStringLiteral("NYX: default_nyx4 - Wiederholung #3 Anwender: %1 - Datei nicht gefunden")
                    .arg(user),
                QStringLiteral("Datei wurde nicht gefunden"));
            qWarning("Stylesheet datei nicht auf der Festplatte gefunden.");
        }
    }

    m_forms.append(form);
    connect(form, &QObject::destroyed, this,
            [this] { m_forms.removeIf([](const QPointer<QWidget> &entry) { return entry.isNull(); }); });

    if (m_forms.size() >= 2) {
        if (auto *mainWindow = qobject_cast<FglForm *>(m_forms.at(1).data()))
            mainWindow->mainWindowMark = true;
    }

    FormLifecycleManager::instance()->notifyFormCreated(form, this);
    WindowPlacement::instance()->formCreated(form, this);
}

void ScreenHandler::handleXMLForm(const QString &formName, const QString &xmlFormString, bool openWindow)
{
    NYX::traceFunction(traceClass, "handleXMLForm",
                       "QString formName, QString xmlFormString, bool openWindow");
    if (isProgramEnding("handleXMLForm"))
        return;
    m_registeredForms.registerForm(formName, xmlFormString);
    FglForm *form = currentForm();
    if (openWindow && form)
        form->setFormLayout(parseDocument(xmlFormString));
}

void ScreenHandler::handleFormElement(const QString &formName, const QString &xmlFormString, bool openWindow)
{
    NYX::traceFunction(traceClass, "handleFormElement",
                       "QString formName, QString xmlFormString, bool openWindow");
    handleXMLForm(formName, xmlFormString, openWindow);
}

void ScreenHandler::displayForm(const QString &formName)
{
    qDebug() << "NYX5: ScreenHandler::displayForm called with formName:" << formName;
    NYX::traceFunction(traceClass, "displayForm", "QString formName");
    if (isProgramEnding("displayForm"))
        return;

    const QString formText = m_registeredForms.formText(formName);
    if (formText.isEmpty()) {
        // Only this program cannot go on; the client and the other programs keep running.
        endProgram(RegisteredForms::notFoundTitle(), m_registeredForms.notFoundText(formName), true);
        return;
    }

    FglForm *form = currentForm();
    if (!form)
        return;
    form->setFormLayout(parseDocument(formText));
    if (form->isPlaceholder)
        return;
    placeCurrentForm();
    if (form->property("style").toString() == kDialogStyle) {
        form->raise();
        if (isActivationAllowedFor(form, form))
            form->activateWindow();
    }
    FormLifecycleManager::instance()->notifyFormDisplayed(form);
    WindowPlacement::instance()->formDisplayed(form);
    m_formOpened = 1;
}

void ScreenHandler::closeWindow(const QString &windowName)
{
    NYX::traceFunction(
        QString::fromLatin1(traceClass), QStringLiteral("closeWindow"),
        QStringLiteral("windowName=%1, formCount=%2, pid=%3").arg(windowName).arg(m_forms.size()).arg(m_id));
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_forms.size(); ++i) {
        const auto *form = qobject_cast<FglForm *>(m_forms.at(i).data());
        if (form && form->windowName == windowName) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;

    const QPointer<QWidget> closing = m_forms.at(index);
    const bool wasCurrent = closing == m_currentForm;
    FormLifecycleManager::instance()->forceClose(qobject_cast<FglForm *>(closing.data()));
    WindowPlacement::instance()->forceClose(closing);
    --m_windowCount;
    m_forms.removeAt(index);
    if (closing)
        closing->deleteLater();

    if (!wasCurrent && m_currentForm && m_forms.contains(m_currentForm))
        return;
    QPointer<QWidget> next;
    for (auto it = m_forms.crbegin(); it != m_forms.crend() && !next; ++it)
        next = *it;
    if (next) {
        m_currentForm = next;
        next->setEnabled(true);
    } else {
        m_currentForm = m_placeholderForm.data();
    }
}

void ScreenHandler::closeAllWindows()
{
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("closeAllWindows"),
                       QStringLiteral("formCount=%1, pid=%2").arg(m_forms.size()).arg(m_id));
    const QList<QPointer<QWidget>> forms = m_forms;
    m_forms.clear();
    m_windowCount = 0;
    m_currentForm = m_placeholderForm.data();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        if (QWidget *form = it->data()) {
            FormLifecycleManager::instance()->forceClose(qobject_cast<FglForm *>(form));
            WindowPlacement::instance()->forceClose(form);
            form->deleteLater();
        }
    }
    m_auxWindows->closeTextEditor();
}

void ScreenHandler::closeProgramm()
{
    if (!m_currentForm)
        return;
    sendReply(stopReply(m_id));
}

void ScreenHandler::activeWindow(const QString &windowName)
{
    NYX::traceFunction(traceClass, "activeWindow", "QString windowName");
    if (isProgramEnding("activeWindow") || !m_currentForm)
        return;
    const QList<FglForm *> list = forms();
    for (FglForm *form : list) {
        if (form->windowName != windowName)
            continue;
        m_currentForm = form;
        form->setEnabled(true);
        if (form->currentMode() == FglForm::MenuState)
            form->setMenuEnabled(true);
        else
            form->setActionMenuEnabled(true);
        form->raise();
        WindowPlacement::instance()->bringToFront(form);
    }
}

void ScreenHandler::activeFocus()
{
    if (QCoreApplication::arguments().contains(kSquishArgument))
        return;
    FglForm *current = currentForm();
    if (!current)
        return;

    if (Dialog *dialog = current->dialog()) {
        const bool allowed = isActivationAllowedFor(current, dialog);
        if (allowed)
            QApplication::setActiveWindow(dialog);
        dialog->raise();
        if (allowed)
            dialog->activateWindow();
        return;
    }
    if (current->pulldown())
        return;

    for (FglForm *form : forms()) {
        if (form->isPlaceholder)
            continue;
        if (form->isWindow() && !isActivationAllowedFor(form, form))
            continue;
        form->raise();
    }
    if (!current->isActiveWindow()) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(focusRestoreEventType)));
        if (isActivationAllowedFor(current, current))
            current->activateWindow();
    }
}

void ScreenHandler::setWindowTitle(const QString &title)
{
    NYX::traceFunction(traceClass, "setWindowTitle", "QString title");
    FglForm *form = currentForm();
    if (!form)
        return;
    form->setWindowTitle(title);
    const qsizetype separator = title.lastIndexOf(kTitleCompanySeparator);
    if (separator < 0)
        return;
    const QString company = title.mid(separator + kTitleCompanySeparator.size()).trimmed();
    if (!startsWithTrainingMark(company))
        return;
    form->setHeaderLogo(QPixmap(QString(kTrainingLogo)));
    WindowPlacement::instance()->setTrainingMode(company);
}

void ScreenHandler::setInterfaceText(const QString &text)
{
    NYX::traceFunction(traceClass, "setInterfaceText", "QString text");
    m_interfaceText = text;
    for (const QPointer<QWidget> &form : std::as_const(m_forms)) {
        if (form)
            QMetaObject::invokeMethod(form.data(), "setWindowTitle", Qt::QueuedConnection,
                                      Q_ARG(QString, text));
    }
}

void ScreenHandler::setNewTabName(const QString &oldText, const QString &newText)
{
    FglForm *form = currentForm();
    if (!form)
        return;
    const QList<QTabWidget *> folders = form->findChildren<QTabWidget *>();
    for (QTabWidget *folder : folders) {
        for (int page = 0; page < folder->count(); ++page) {
            if (folder->tabText(page) == oldText)
                folder->setTabText(page, newText);
        }
    }
}

void ScreenHandler::setProgramName(const QString &programName)
{
    programm_name = QString(programName).remove(kProgramPathPrefix);
    NYX::ProgramRegistry::linkRunChildren();
}

void ScreenHandler::programFatalError(const QString &title, const QString &text)
{
    // The protocol engine filed the incident of its own finding already.
    endProgram(title, text, false);
}

void ScreenHandler::endProgram(const QString &title, const QString &text, bool fileIncident)
{
    if (m_programEnding)
        return;
    m_programEnding = true;
    std::fprintf(stderr, ">>> FATAL (program pid=%d): %s\n%s\n", m_pid, title.toLocal8Bit().constData(),
                 text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (fileIncident)
        NYX::reportIncident(QString::fromLatin1(fatalIncidentKind), title + QLatin1Char('\n') + text);

    showEndReport(title, text);
    // The program is told to stop, so that it does not wait for an answer that never comes.
    sendReply(stopReply(m_id));
    closeAllWindows();
    if (MainFrameLink::get()) {
        MainFrameLink::deleteScreenHandler(m_id, m_pid);
    } else {
        ScreenHandlerList::remove(this);
        deleteLater();
    }
}

void ScreenHandler::showEndReport(const QString &title, const QString &text)
{
    // No parent: the report stays when the program's windows go, and blocks no other program.
    auto *report = new Dialog(title, text, QString(), QStringLiteral("stop"));
    report->setWindowModality(Qt::NonModal);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->setObjectName(QStringLiteral("programEndReport"));
    report->createButton(1, QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("ok_gruen.png"));
    if (QAction *ok = report->getAction(QStringLiteral("OK"))) {
        ok->setShortcut(QKeySequence(Qt::Key_F12));
        connect(ok, &QAction::triggered, report, &QWidget::close);
    }
    report->show();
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
    // A pulldown sits beside the button the user chose only when it comes before the next wait.
    m_pulldownAnchor = nullptr;
    FglForm *current = currentForm();
    // A reply held back while the form was not armed goes out instead of arming it: one per wait.
    if (!m_pendingDirect.isEmpty()) {
        if (current)
            current->b_getch_swin = true;
        sendDirect(m_pendingDirect.takeFirst());
        return;
    }
    if (!current)
        return;
    Context *context = getCurrentContext();
    if (context && current->context() != context) {
        current->setContext(context);
        connect(context, SIGNAL(fieldEvent(Fgl::Event)), current, SLOT(fieldEvent(Fgl::Event)),
                Qt::UniqueConnection);
    }
    // The newest window is shown the first time the program waits for input in it; the window the
    // program worked in goes on unless it has not been armed yet itself. The current window stays.
    FglForm *newest = newestForm();
    FglForm *resumed = (newest && current != newest && !current->firstArming) ? current : newest;
    bool showResumed = true;
    if (newest && newest->firstArming && !newest->dialog() && !newest->pulldown() && !newest->isPlaceholder &&
        ((!newest->currentRingMenu() && !newest->actionPanel()) || current->currentMode() != 0)) {
        newest->firstArming = false;
        m_documents->applyFormColors();
        newest->checkState();
        newest->checkActions();
        const bool maximised =
            NYX::readSettingsFromIni(newest->formName(), QString(kMaximizedKey)).toInt() != 0;
        qDebug() << "NYX5: waitForEvent showing window" << newest->objectName()
                 << "style:" << newest->property("style").toString()
                 << "isDialog:" << (newest->property("style").toString() == QLatin1String("dialog"))
                 << "MDI enabled:" << mdiModeEnabled();
        WindowPlacement::instance()->placeForm(newest, this, maximised);
        if (newest->context())
            newest->context()->checkOptions();
        if (auto *shownTable = qobject_cast<TableView *>(newest->currentFieldWidget());
            shownTable && newest->isInDisplayArray())
            shownTable->restoreSortOrder();
        Q_EMIT windowCreated();
        showResumed = resumed != newest;
    }
    if (resumed && showResumed) {
        if (!m_dialogStateApplied) {
            resumed->checkState();
            resumed->checkActions();
            m_dialogStateApplied = true;
        }
        ArmedFormPresenter::presentDialog(resumed, *this);
        if (!ArmedFormPresenter::presentPulldown(resumed) && !resumed->isPlaceholder && !resumed->isTabHosted())
            resumed->show();
    }
    m_auxWindows->raiseBrowserOf(current);
    TableView *table = ArmedFormPresenter::statementTable(current);
    if (table)
        table->resetEventCells();
    if (current->eventQueue.isEmpty()) {
        if (current->currentFieldWidget() || table)
            ArmedFormPresenter::focusForStatement(current, table);
    }
    current->b_getch_swin = true;
    if (!current->eventQueue.isEmpty()) {
        processResponse();
        return;
    }
    if (ArmedFormPresenter::cursorInClosedColumn(current, table)) {
        current->nextfield(true);
        return;
    }
    replayKeyboard();
    // A paste into an INPUT ARRAY goes on with its next value once the program waits again.
    if (table && current->isInInputArray() && current->b_getch_swin) {
        table->continuePaste();
        if (!current->b_getch_swin)
            return;
    }
    current->setCursor(Qt::ArrowCursor);
    setUpdatesEnabled(true);
}

void ScreenHandler::stopProtocolTimer()
{
    if (NYX::protoTraceEnabled()) {
        std::fprintf(stderr, "GUI: stopProtocolTimer entered, this=%p p_fglform=%p\n",
                     static_cast<void *>(this), static_cast<void *>(m_currentForm.data()));
    }
    m_protocolTimerArmed = false;
    if (m_protocolTimer && m_protocolTimer->isActive())
        QMetaObject::invokeMethod(m_protocolTimer, &QTimer::stop, Qt::QueuedConnection);
    m_protocolTimeoutCount = 0;
    if (FglForm *form = currentForm())
        QMetaObject::invokeMethod(form, "closeMessageWithIcon", Qt::QueuedConnection);
}

void ScreenHandler::raiseRelatedWindows()
{
    QElapsedTimer &clock = raiseClock();
    if (clock.isValid() && clock.elapsed() < raiseDebounceMs)
        return;
    clock.start();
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
    QString value = env;
    if (name == kDbMoney) {
        const QString local = NYX::readLocalSetting(QString(), QString(kLocalDbMoneyKey));
        if (local != kUnsetLocalSetting)
            value = local;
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
    FglForm *form = currentForm();
    if (!form)
        return;
    const std::optional<Fgl::Event> registered =
        m_eventRegistrar.eventFor(event, attribute, id, form->formName());
    // Menu actions are known to the ring menu itself; the form does not keep them.
    if (!registered || registered->type == Fgl::MenuAction)
        return;
    form->addFormEvent(*registered);
    if (registered->type != Fgl::OnKey && registered->type != Fgl::OnAction)
        return;
    // A key or action event also gives the form a command the user can trigger.
    auto *action = new Action(attribute, QString(), form);
    const QString keyName = NYX::keyCodeToName(attribute);
    if (registered->type == Fgl::OnKey) {
        action->setAcceleratorName(keyName);
        action->setDefaultView(QStringLiteral("no"));
    } else {
        action->setDefaultView(QStringLiteral("yes"));
        if (keyName == QLatin1String("return"))
            action->setAcceleratorName2(QStringLiteral("Enter"));
    }
    Action *onForm = form->formActions().addFormAction(action);
    if (onForm != action)
        delete action;
    if (onForm)
        onForm->setEnabled(true);
}
void ScreenHandler::setFormOpts(const QString &type, bool value, int context)
{
    NYX::traceFunction(traceClass, "setFormOpts", "QString type, bool value, int i_context");
    if (!value && type == QLatin1String("PROMPT"))
        closePrompt();
    FglForm *form = currentForm();
    if (!form || (m_windowCount == 0 && !form->dialog() && !form->pulldown()))
        return;
    form->setContext(getContext(context));
    m_dialogStateApplied = false;
    if (value)
        startStatement(form, type);
    else
        endStatement(form, type, context);
}
void ScreenHandler::setFormOpts(const QString &type, const QString &attribute, int value)
{
    Q_UNUSED(type)
    if (value < 0)
        return;
    if (Context *context = getCurrentContext())
        context->setOption(attribute, value);
}
void ScreenHandler::closePrompt()
{
    if (!m_prompt)
        return;
    m_prompt->hide();
    m_prompt->close();
    m_prompt->deleteLater();
    m_prompt = nullptr;
}
void ScreenHandler::free(const QString &type)
{
    NYX::traceFunction(traceClass, "free", "QString type");
    if (type == QLatin1String("PROMPT"))
        closePrompt();
    FglForm *form = currentForm();
    if (!form)
        return;
    m_dialogStateApplied = false;
    const std::optional<StatementKind> kind = statementKindFromFree(type);
    if (kind == StatementKind::Menu) {
        if (Dialog *dialog = form->dialog()) {
            dialog->closedByServer = true;
            dialog->close();
            form->setDialog(nullptr);
            form->retireState(FglForm::MenuState);
            return;
        }
        if (form->pulldown()) {
            form->setPulldown(nullptr);
            form->retireState(FglForm::MenuState);
            return;
        }
        form->removeMenu();
        form->retireState(FglForm::MenuState);
    } else if (kind == StatementKind::Input) {
        if (form->isInInput())
            form->retireState(FglForm::InputState);
        if (form->isInInputArray()) {
            disableFreedFields(form, *kind);
            form->retireState(FglForm::InputArrayState);
        }
    } else if (kind) {
        disableFreedFields(form, *kind);
        form->retireState(interactionStateOf(*kind));
    }
    // Whatever was freed (a name outside the table too), what the form queued and registered goes, and
    // the next statement starts from fields nobody changed.
    form->clearQueueAndEvents();
    if (Context *context = form->context())
        context->clearTouchedFields();
}
void ScreenHandler::clearEvents()
{
    FglForm *form = currentForm();
    if (!form)
        return;
    form->eventQueue.clear();
    m_clearEventsRequested = false;
}
void ScreenHandler::setClearEvents()
{
    m_clearEventsRequested = true;
}
void ScreenHandler::setOptions(const QString &name, const QString &value)
{
    if (name != QLatin1String("f"))
        return;
    if (FglForm *form = currentForm())
        form->constrained = value.toInt() != 0;
}
void ScreenHandler::setUpdatesEnabled(bool en)
{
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
    NYX::traceFunction(traceClass, "processResponse", "");
    FglForm *form = currentForm();
    m_inputWatchdog.followUp(form);
    if (!form || form->eventQueue.isEmpty() || !form->b_getch_swin)
        return;
    m_lastDisarm = QStringLiteral("processResponse");
    form->b_getch_swin = false;
    startLaunchAnimationAfterMenuCommand(form);
    const Fgl::Event event = form->eventQueue.takeFirst();
    if (event.hasCells && form->context()) {
        for (QObject *field : form->context()->fieldList()) {
            if (auto *table = qobject_cast<TableView *>(field))
                table->recordEventField(event);
        }
    }
    form->setCursor(Qt::WaitCursor);
    const EventReply reply(event, form, m_id);
    if (reply.isEmpty()) {
        // Nothing went out, so the program still waits for input: the form stays armed and the next
        // queued event, if any, gets its turn.
        form->b_getch_swin = true;
        form->setCursor(Qt::ArrowCursor);
        if (!form->eventQueue.isEmpty())
            QMetaObject::invokeMethod(this, &ScreenHandler::processResponse, Qt::QueuedConnection);
        return;
    }
    sendReply(reply.text());
    // While the program works, its fields, ring menu and action panel take no input; keys typed
    // meanwhile still go to the type-ahead buffer, and the next wait switches input on again. (No event
    // is handled between building the reply and here, so the reply need not wait for this.)
    setUpdatesEnabled(false);
    startProtocolTimer();
}
void ScreenHandler::batchEventConsumed()
{
    FglForm *form = currentForm();
    if (!form || !form->context())
        return;
    for (QObject *field : form->context()->fieldList()) {
        if (auto *table = qobject_cast<TableView *>(field))
            table->batchEventConsumed();
    }
}
void ScreenHandler::sendDirect(const QString &cmd)
{
    NYX::traceFunction(traceClass, "sendDirect", "QString cmd");
    if (FglForm *form = currentForm()) {
        if (!form->b_getch_swin) {
            m_pendingDirect.append(cmd);
            return;
        }
        m_lastDisarm = QStringLiteral("sendDirect");
        form->b_getch_swin = false;
        startLaunchAnimationAfterMenuCommand(form);
    }
    sendReply(cmd);
    startProtocolTimer();
}
void ScreenHandler::sendBackgroundRequest(const QString &text)
{
    sendReply(text);
}
void ScreenHandler::sendBeforeEvents()
{
    FglForm *form = currentForm();
    if (!form)
        return;
    if (!form->isInInputArray() && !form->isInDisplayArray()) {
        if (NYX::keyTraceEnabled()) {
            std::fprintf(stderr, "KEYTRACE RELEASE state=%d getch=%d buf=%d path=%d t=%lld\n",
                         form->currentMode(), form->b_getch_swin ? 1 : 0, m_typeAhead.buffer().count(),
                         form->localMoveCount(),
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stderr);
        }
        m_releaseRequested = true;
        replayKeyboard();
        return;
    }
    // The moves made while the key repeated reported nothing: one batch of the due BEFORE events.
    if (const std::optional<Fgl::Event> before = arrayBeforeEvent(form))
        form->addToQueue(*before);
}
void ScreenHandler::startProtocolTimer()
{
    m_protocolTimerArmed = true;
    if (!m_protocolTimer) {
        m_protocolTimer = new QTimer;
        m_protocolTimer->moveToThread(thread());
        m_protocolTimer->setSingleShot(true);
        m_protocolTimer->setInterval(m_protocolTimeoutMs);
        connect(m_protocolTimer, &QTimer::timeout, this, &ScreenHandler::protocolTimeout,
                Qt::DirectConnection);
        connect(this, &QObject::destroyed, m_protocolTimer, &QObject::deleteLater);
    }
    if (!m_protocolTimer->isActive())
        QMetaObject::invokeMethod(m_protocolTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}
void ScreenHandler::protocolTimeout()
{
    if (m_protocolTimeoutCount == 0 && m_protocolTimerArmed) {
        if (FglForm *form = currentForm()) {
            QMetaObject::invokeMethod(form, "setMessageWithIcon", Qt::QueuedConnection,
                                      Q_ARG(QString, QStringLiteral("Waiting for Server.")),
                                      Q_ARG(QString, QStringLiteral(":pics/progressbar.gif")));
        }
    }
    ++m_protocolTimeoutCount;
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
    m_typeAhead.replay(currentForm(), m_releaseRequested);
}
void ScreenHandler::showWindow()
{
    qDebug() << "NYX5: showWindow() called for" << currentWindowName();
    FglForm *form = currentForm();
    if (!form || currentWindowIsDummy())
        return;
    qDebug() << "NYX5: showWindow MDI enabled:" << mdiModeEnabled() << "moduleContext:" << moduleContext();
    placeCurrentForm();
    if (RingMenu *menu = form->currentRingMenu())
        menu->setEnabled(false);
}
void ScreenHandler::setWindowContext(const QString &moduleContext, const QString &contextType,
                                     const QString &companyId)
{
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("setWindowContext"),
                       QStringLiteral("moduleContext=%1, contextType=%2, companyId=%3")
                           .arg(moduleContext, contextType, companyId));
    const NYX::WindowContextUpdate update = NYX::updateWindowContext(
        {this->moduleContext(), this->contextType(), this->companyId(), database()}, moduleContext, contextType,
        companyId);
    {
        QMutexLocker locker(&m_contextMutex);
        m_moduleContext = update.context.moduleContext;
        m_contextType = update.context.contextType;
        m_companyId = update.context.companyId;
        m_database = update.context.databaseName;
    }
    for (const QByteArray &line : update.stderrLines)
        std::fputs(line.constData(), stderr);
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
    if (FglForm *form = currentForm())
        readIconDocument(form, form->formActions(), documentText);
}
void ScreenHandler::handleShortcutsFile(const QString &documentText)
{
    NYX::traceFunction(traceClass, "handleShortcutsFile", "QString documentText");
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
    auto *box = new Dialog(tr("NYX Update"), tr("NYX update available. Windows 7 or higher needed."), QString(),
                           QStringLiteral("stop"), nullptr, Qt::WindowStaysOnTopHint);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("updateError"));
    box->createButton(1, QStringLiteral("Ok"), QStringLiteral("Ok"), QStringLiteral("ok_gruen.png"));
    QAction *ok = box->getAction(QStringLiteral("OK"));
    ok->setShortcut(QKeySequence(Qt::Key_F12));
    connect(ok, &QAction::triggered, box, &QWidget::close);
    box->move(kUpdateErrorPosition);
    box->show();
}
void ScreenHandler::setFieldBuffer(int fieldNo, const QString &fieldValue, int attr)
{
    FglForm *form = currentForm();
    if (form && !FieldBufferWriter(form).writeByPosition(getCurrentContext(), fieldNo, fieldValue, attr))
        qWarning("ERROR: Too many Fields for setFieldBuffer");
}
void ScreenHandler::setFieldBuffer(const QStringList &fieldNames, const QStringList &fieldValues, int attr)
{
    FglForm *form = currentForm();
    if (form)
        FieldStatus::reportMissingDisplayFields(form, FieldBufferWriter(form, arrayBufferWriter()).writeByNames(fieldNames, fieldValues, attr));
}
void ScreenHandler::clearFieldBuffer(const QString &fieldName)
{
    FieldBufferWriter(currentForm(), arrayBufferWriter()).clear(fieldName);
}
FieldBufferWriter::ArrayWriter ScreenHandler::arrayBufferWriter()
{
    return [this](int row, const QString &name, const QStringList &values) { setArrayBuffer(row, name, values); };
}
void ScreenHandler::displayAt(int row, int column, bool clearLine, const QString &text)
{
    DisplayAtWriter(currentForm()).write(row, column, clearLine, text);
}
void ScreenHandler::setFieldEnabled(const QString &fieldName, bool enable, bool, int attr)
{
    const QStringList missing = FieldFocus::enable(currentForm(), getCurrentContext(), fieldName, enable, attr);
    for (const QString &name : missing)
        qWarning("No such Field %s", qPrintable(name));
}
void ScreenHandler::setFieldFocus(const QString &fieldName)
{
    FglForm *form = currentForm();
    if (!form)
        return;
    const QString name = fieldName.trimmed();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_nextFieldLoop.admit(name, now) == NextFieldLoopBreaker::Verdict::Break) {
        breakNextFieldLoop(form, name, now);
        return;
    }
    if (FieldFocus::isHiddenField(form, name))
        FieldStatus::showError(form, QStringLiteral("Next Field %1 is required field!").arg(name));
    clearEvents();
    form->dropPendingClick();
    if (form->focusWidget() && !form->isInDisplayArray() && !form->isInInputArray())
        clearEvents();
    FieldFocus::moveTo(form, name);
}
void ScreenHandler::breakNextFieldLoop(FglForm *form, const QString &name, qint64 now)
{
    NextFieldLoopReport report;
    report.when = QDateTime::currentDateTime().toString(Qt::ISODate);
    report.version = QString::fromLatin1(NYX::clientVersion);
    report.company = firma();
    report.database = database();
    report.formName = form->formName();
    report.fieldName = name;
    report.state = form->currentMode();
    report.repeats = m_nextFieldLoop.repeats();
    report.elapsedMs = m_nextFieldLoop.elapsedMs(now);
    report.heldKeyCount = m_typeAhead.buffer().count();
    report.protocolExchanges = ProtocolTrace::dump();
    NYX::reportIncident(QStringLiteral("nextfieldloop"), report.text());
    std::fputs(qPrintable(report.stderrLine()), stderr);
    std::fflush(stderr);
    m_nextFieldLoop.reset();
    form->b_getch_swin = true;
}
void ScreenHandler::setFieldFocus()
{
    FglForm *form = currentForm();
    FieldFocus::focusFirstVisible(form, form ? form->context() : nullptr);
}
void ScreenHandler::setFieldOrder(const QStringList &qsl_fields)
{
    FieldFocus::setOrder(currentForm(), qsl_fields);
}
void ScreenHandler::setCursorPosition(int pos)
{
    if (FglForm *form = currentForm())
        CursorPositioner::apply(form->currentFocus(), pos);
}
void ScreenHandler::setColumnLabel(const QString &fieldName, const QString &label)
{
    NYX::FieldVisibility::setColumnLabel(currentForm(), fieldName, label);
}
void ScreenHandler::setFieldHidden(const QString &fieldName, bool hidden)
{
    const QString name = fieldName.trimmed();
    if (NYX::fieldTraceEnabled()) {
        FglForm *form = currentForm();
        std::fprintf(stderr, "DEBUG setFieldHidden: field='%s' hidden=%d form='%s'\n", name.toLocal8Bit().constData(),
                     hidden ? 1 : 0, form ? form->formName().toLocal8Bit().constData() : "NULL");
        std::fflush(stderr);
    }
    setFieldsHidden({qMakePair(name, hidden)});
}
void ScreenHandler::setFieldsHidden(const QList<QPair<QString, bool>> &fields)
{
    if (fields.isEmpty())
        return;
    FglForm *form = currentForm();
    if (m_windowCount == 0 || !form) {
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
    if (m_windowCount > 0)
        NYX::FieldVisibility::setElementHidden(currentForm(), fieldName, hidden);
}
void ScreenHandler::setAttributes(const QString &fieldName, const QString &attribute, const QString &value)
{
    NYX::FieldAttributes::apply(this, fieldName, attribute, value);
}
void ScreenHandler::setArrayBuffer(int row, const QString &tabName, const QStringList &fieldValues)
{
    ArrayCommands(currentForm(), getCurrentContext(), &m_recordDelegateCache)
        .setRow(row, tabName, fieldValues);
}
void ScreenHandler::setArrayBuffer(int row, const QStringList &fieldValues)
{
    ArrayCommands(currentForm(), getCurrentContext()).setRow(row, fieldValues);
}
void ScreenHandler::beginArrayRows()
{
    m_recordDelegateCache.open();
    ArrayCommands(currentForm(), getCurrentContext()).beginRows();
}
void ScreenHandler::endArrayRows()
{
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
    sendReply(FrontcallReply::build({ArrayCommands::lastSort(tableName)}));
}
void ScreenHandler::fornameComboBox(const QString &fieldName)
{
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
    FglForm *form = currentForm();
    if (!form)
        return;
    // A MENU before the program opened any window comes up as a dialog box.
    const QString menuStyle = (m_formOpened == 0 && style.isEmpty()) ? QStringLiteral("dialog") : style;
    if (menuStyle == QLatin1String("dialog")) {
        NYX::traceFunction(traceClass, "createDialog",
                           "QString title, QString comment, QString style, QString image");
        // Before the first window the start of the MENU (which arrives first) found no dialog and was
        // skipped: without its state a close of the dialog would not choose the menu's exit option.
        const bool statementSkipped = m_windowCount == 0 && !form->dialog() && !form->pulldown();
        const bool embedded = mdiModeEnabled() && !form->isPlaceholder && form->isInContainer();
        DialogMenu::create(form, title, comment, menuStyle, image, embedded, this);
        if (statementSkipped && form->currentMode() != FglForm::MenuState)
            startStatement(form, QStringLiteral("MENU"));
        m_dialogStateApplied = false;
        return;
    }
    if (menuStyle == QLatin1String("pulldown")) {
        NYX::traceFunction(traceClass, "createDialog",
                           "QString title, QString comment, QString style, QString image");
        PulldownMenu::create(form, title, comment, menuStyle, image, this)->setAnchor(takePulldownAnchor());
        return;
    }
    if (m_windowCount < 1)
        return;
    RingMenuCommands::create(form, title, menuStyle);
}
void ScreenHandler::createMenuButton(int buttonId, const QString &text, const QString &desc,
                                     const QStringList &keys)
{
    NYX::traceFunction(traceClass, "createMenuButton",
                       "int buttonId, QString text, QString desc, QStringList keys");
    FglForm *form = currentForm();
    if (form && form->dialog()) {
        DialogMenu::addButton(form, buttonId, text, desc);
        return;
    }
    if (form && form->pulldown()) {
        PulldownMenu::addButton(form, buttonId, text, desc);
        return;
    }
    if (form && m_windowCount >= 1)
        RingMenuCommands::addButton(form, buttonId, text, desc, keys);
}
void ScreenHandler::createMenuAction(int buttonId, const QString &text)
{
    NYX::traceFunction(traceClass, "createMenuAction", "int buttonId, QString text");
    FglForm *form = currentForm();
    if (form && form->dialog()) {
        DialogMenu::addAction(form, buttonId, text);
        return;
    }
    if (form && form->pulldown()) {
        PulldownMenu::addButton(form, buttonId, text, QString());
        return;
    }
    if (form && m_windowCount >= 1)
        RingMenuCommands::addAction(form, buttonId, text);
}
void ScreenHandler::createActionMenu()
{
    NYX::traceFunction(traceClass, "createActionMenu", "");
    FglForm *form = currentForm();
    if (form && m_windowCount >= 1)
        ActionPanelCommands::createActionPanel(form);
}
void ScreenHandler::createActionMenuButton(const QString &text, const QString &desc)
{
    NYX::traceFunction(traceClass, "createActionMenuButton", "QString text, QString desc");
    FglForm *form = currentForm();
    if (form && m_windowCount >= 1)
        ActionPanelCommands::createActionMenuButton(form, *m_commandTables, text, desc);
}
void ScreenHandler::setKeyLabel(const QString &label, const QString &text)
{
    NYX::traceFunction(traceClass, "setKeyLabel", "QString label, QString text");
    FglForm *form = currentForm();
    if (form && m_windowCount >= 1)
        ActionPanelCommands::setKeyLabel(form, *m_commandTables, label, text);
}
void ScreenHandler::hideOption(const QString &name)
{
    NYX::traceFunction(traceClass, "hideOption", "QString name");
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
    if (!form || m_windowCount < 1)
        return;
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
    const std::optional<QString> answer =
        QuestionBox::ask(this, findVisibleFamilyWindow(), title, text, logo, buttons, defButton);
    if (!guard || !answer)
        return;
    if (reply != 0)
        sendReply(messageBoxReply(*answer, m_id));
}
void ScreenHandler::createPrompt(const QString &text, int charMode, int fieldAttribute, const QString &)
{
    NYX::traceFunction(traceClass, "createPrompt",
                       "QString text, int charMode, int fieldAttribute, QString style");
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
    const DashboardTile args{aktivitaet, icon, text, runtxt, subscribed, historyJson, widgetType, secondaryText};
    if (QThread::currentThread() != qApp->thread()) {
        QMetaObject::invokeMethod(qApp, [self = QPointer<ScreenHandler>(this), args] {
            if (self)
                self->addDashboardItem(args.activity, args.icon, args.text, args.runText, args.subscribed,
                                       args.historyJson, args.widgetType, args.secondaryText);
        }, Qt::QueuedConnection);
        return;
    }
    if (!m_dashboardView) {
        if (m_pendingDashboardItems.size() >= kMaxPendingDashboardItems) {
            qWarning("Dashboard not initialized and pending queue full - dropping item");
            return;
        }
        m_pendingDashboardItems.append(args);
        std::fprintf(stderr, "DEBUG addDashboardItem: dashboard not ready, queued '%s' (%lld pending)\n",
                     aktivitaet.toLocal8Bit().constData(), static_cast<long long>(m_pendingDashboardItems.size()));
        std::fflush(stderr);
        return;
    }
    DashboardTileFeeder::add(m_dashboardView, this, args);
}
void ScreenHandler::getAbonnements(const QString &mandant, const QString &firma)
{
    const QString keys = NYX::settingsGroupKeys(QStringLiteral("Dashboard") + mandant + firma);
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
    if (number.isEmpty()) {
        displayError(QStringLiteral("Phone number is empty."));
        return;
    }
    NYX::Platform::PhoneDialer::dialNumber(number);
}
