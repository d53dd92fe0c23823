#include "screen/dialog/replywaitloop.h"

#include "core/log/functiontrace.h"
#include "core/log/traceswitches.h"
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "screen/auxwindows/auxiliarywindows.h"
#include "screen/config/programdocuments.h"
#include "screen/dialog/armedformpresenter.h"
#include "screen/dialog/arraybeforeevents.h"
#include "screen/forms/programwindows.h"
#include "screen/screenhandler.h"
#include "widgets/context/context.h"
#include "widgets/context/eventreply.h"
#include "widgets/mdimodequery.h"
#include "widgets/table/tableview.h"
#include "windows/placement/windowplacement.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

#include <cstdio>

namespace {

// The controller's traces name the controller: this is its interaction loop.
const char traceClass[] = "ScreenHandler";
const QLatin1StringView kMaximizedKey("windowIsMaximized");

} // namespace

ReplyWaitLoop::ReplyWaitLoop(ScreenHandler &handler)
    : m_handler(handler)
{
}

void ReplyWaitLoop::startLaunchAnimationAfterMenuCommand(FglForm *form)
{
    // The master program's menu starts programs: show that something is on its way.
    if (form->menuCommandSent && m_handler.programm_name.contains(QLatin1String("master"), Qt::CaseInsensitive))
        m_handler.startLaunchAnimation();
}

void ReplyWaitLoop::waitForEvent()
{
    // A pulldown sits beside the button the user chose only when it comes before the next wait.
    m_handler.setPulldownAnchor(nullptr);
    FglForm *current = m_handler.currentForm();
    // A reply held back while the form was not armed goes out instead of arming it: one per wait.
    if (!m_pendingDirect.isEmpty()) {
        if (current)
            current->b_getch_swin = true;
        sendDirect(m_pendingDirect.takeFirst());
        return;
    }
    if (!current)
        return;
    Context *context = m_handler.getCurrentContext();
    if (context && current->context() != context) {
        current->setContext(context);
        QObject::connect(context, SIGNAL(fieldEvent(Fgl::Event)), current, SLOT(fieldEvent(Fgl::Event)),
                         Qt::UniqueConnection);
    }
    // The newest window is shown the first time the program waits for input in it; the window the
    // program worked in goes on unless it has not been armed yet itself. The current window stays.
    FglForm *newest = m_handler.programWindows().newest();
    FglForm *resumed = (newest && current != newest && !current->firstArming) ? current : newest;
    bool showResumed = true;
    if (newest && newest->firstArming && !newest->dialog() && !newest->pulldown() && !newest->isPlaceholder &&
        ((!newest->currentRingMenu() && !newest->actionPanel()) || current->currentMode() != 0)) {
        newest->firstArming = false;
        m_handler.programDocuments()->applyFormColors();
        newest->checkState();
        newest->checkActions();
        const bool maximised =
            NYX::readSettingsFromIni(newest->formName(), QString(kMaximizedKey)).toInt() != 0;
        qDebug() << "NYX5: waitForEvent showing window" << newest->objectName()
                 << "style:" << newest->property("style").toString()
                 << "isDialog:" << (newest->property("style").toString() == QLatin1String("dialog"))
                 << "MDI enabled:" << mdiModeEnabled();
        WindowPlacement::instance()->placeForm(newest, &m_handler, maximised);
        if (newest->context())
            newest->context()->checkOptions();
        if (auto *shownTable = qobject_cast<TableView *>(newest->currentFieldWidget());
            shownTable && newest->isInDisplayArray())
            shownTable->restoreSortOrder();
        Q_EMIT m_handler.windowCreated();
        showResumed = resumed != newest;
    }
    if (resumed && showResumed) {
        if (!m_dialogStateApplied) {
            resumed->checkState();
            resumed->checkActions();
            m_dialogStateApplied = true;
        }
        ArmedFormPresenter::presentDialog(resumed, m_handler);
        if (!ArmedFormPresenter::presentPulldown(resumed) && !resumed->isPlaceholder && !resumed->isTabHosted())
            resumed->show();
    }
    m_handler.auxiliaryWindows().raiseBrowserOf(current);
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
    m_handler.setUpdatesEnabled(true);
}

void ReplyWaitLoop::processResponse()
{
    NYX::traceFunction(traceClass, "processResponse", "");
    FglForm *form = m_handler.currentForm();
    m_handler.inputWatchdog().followUp(form);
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
    const EventReply reply(event, form, m_handler.id());
    if (reply.isEmpty()) {
        // Nothing went out, so the program still waits for input: the form stays armed and the next
        // queued event, if any, gets its turn.
        form->b_getch_swin = true;
        form->setCursor(Qt::ArrowCursor);
        if (!form->eventQueue.isEmpty())
            QMetaObject::invokeMethod(&m_handler, &ScreenHandler::processResponse, Qt::QueuedConnection);
        return;
    }
    m_handler.sendReply(reply.text());
    // While the program works, its fields, ring menu and action panel take no input; keys typed
    // meanwhile still go to the type-ahead buffer, and the next wait switches input on again. (No event
    // is handled between building the reply and here, so the reply need not wait for this.)
    m_handler.setUpdatesEnabled(false);
    startProtocolTimer();
}

void ReplyWaitLoop::batchEventConsumed()
{
    FglForm *form = m_handler.currentForm();
    if (!form || !form->context())
        return;
    for (QObject *field : form->context()->fieldList()) {
        if (auto *table = qobject_cast<TableView *>(field))
            table->batchEventConsumed();
    }
}

void ReplyWaitLoop::sendDirect(const QString &command)
{
    NYX::traceFunction(traceClass, "sendDirect", "QString cmd");
    if (FglForm *form = m_handler.currentForm()) {
        if (!form->b_getch_swin) {
            m_pendingDirect.append(command);
            return;
        }
        m_lastDisarm = QStringLiteral("sendDirect");
        form->b_getch_swin = false;
        startLaunchAnimationAfterMenuCommand(form);
    }
    m_handler.sendReply(command);
    startProtocolTimer();
}

void ReplyWaitLoop::sendBeforeEvents()
{
    FglForm *form = m_handler.currentForm();
    if (!form)
        return;
    if (!form->isInInputArray() && !form->isInDisplayArray()) {
        if (NYX::keyTraceEnabled()) {
            std::fprintf(stderr, "KEYTRACE RELEASE state=%d getch=%d buf=%d path=%d t=%lld\n",
                         form->currentMode(), form->b_getch_swin ? 1 : 0, m_handler.typeAhead().buffer().count(),
                         form->localMoveCount(), static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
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

void ReplyWaitLoop::replayKeyboard()
{
    m_handler.typeAhead().replay(m_handler.currentForm(), m_releaseRequested);
}

void ReplyWaitLoop::startProtocolTimer()
{
    m_protocolTimerArmed = true;
    if (!m_protocolTimer) {
        m_protocolTimer = new QTimer;
        m_protocolTimer->moveToThread(m_handler.thread());
        m_protocolTimer->setSingleShot(true);
        m_protocolTimer->setInterval(m_protocolTimeoutMs);
        QObject::connect(m_protocolTimer, &QTimer::timeout, &m_handler, &ScreenHandler::protocolTimeout,
                         Qt::DirectConnection);
        QObject::connect(&m_handler, &QObject::destroyed, m_protocolTimer, &QObject::deleteLater);
    }
    if (!m_protocolTimer->isActive())
        QMetaObject::invokeMethod(m_protocolTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void ReplyWaitLoop::stopProtocolTimer()
{
    if (NYX::protoTraceEnabled()) {
        std::fprintf(stderr, "GUI: stopProtocolTimer entered, this=%p p_fglform=%p\n",
                     static_cast<void *>(&m_handler), static_cast<void *>(m_handler.currForm()));
    }
    m_protocolTimerArmed = false;
    if (m_protocolTimer && m_protocolTimer->isActive())
        QMetaObject::invokeMethod(m_protocolTimer, &QTimer::stop, Qt::QueuedConnection);
    m_protocolTimeoutCount = 0;
    if (FglForm *form = m_handler.currentForm())
        QMetaObject::invokeMethod(form, "closeMessageWithIcon", Qt::QueuedConnection);
}

void ReplyWaitLoop::protocolTimeout()
{
    if (m_protocolTimeoutCount == 0 && m_protocolTimerArmed) {
        if (FglForm *form = m_handler.currentForm()) {
            QMetaObject::invokeMethod(form, "setMessageWithIcon", Qt::QueuedConnection,
                                      Q_ARG(QString, QStringLiteral("Waiting for Server.")),
                                      Q_ARG(QString, QStringLiteral(":pics/progressbar.gif")));
        }
    }
    ++m_protocolTimeoutCount;
}
