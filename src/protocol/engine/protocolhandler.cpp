/*
 * Works through the received input of one connection on a worker thread, one batch per run.
 * processBatch copies the input, answers a handshake line, or cuts the batch into frames.
 * handleFrame repairs and parses each frame, selects the program's screen controller and passes
 * the commands to the shared parser or the dispatcher. Replies return through sendReply and leave
 * as signals. The input, the code set and the run state are shared with the GUI thread, each under
 * a mutex of its own; the controllers and environments have no lock, so they are closed down only
 * after the worker has ended.
 */
#include "protocol/engine/protocolhandler.h"

#include "protocol/seams/protocolmessages.h"

#include "core/log/functiontrace.h"
#include "core/log/traceswitches.h"
#include "core/platform/crashhandler.h"
#include "core/text/codeset.h"
#include "protocol/commands/commandbounds.h"
#include "protocol/dispatch/receiveddocument.h"
#include "protocol/engine/arrayrowsextractor.h"
#include "protocol/engine/envelopeframer.h"
#include "protocol/engine/handshake.h"
#include "protocol/engine/replyline.h"
#include "protocol/repair/framerepair.h"
#include "protocol/repair/xmlcontrolcharreport.h"
#include "protocol/seams/mainframelink.h"
#include "protocol/seams/picssearchpaths.h"
#include "protocol/seams/protocolmessages.h"
#include "protocol/seams/screencontroller.h"
#include "protocol/seams/screenhandlerlist.h"
#include "protocol/trace/protocoltrace.h"
#include "protocol/xml/xmlnode.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>

#include <cstdio>

namespace {

constexpr char traceClass[] = "ProtocolHandler";
constexpr QByteArrayView utf8ByteOrderMark{"\xEF\xBB\xBF"};
constexpr int parseErrorFrameBytes = 800;
const QLatin1String programStopCommand("PROGRAMSTOP");

// Picks the part of a command worth showing in its trace line: for RUNINFO the CMD and MODE
// attributes, otherwise the first of FIELD, NAME and KEY that is not empty.
QString commandDetail(const XmlElement &command, const QString &name)
{
    if (name == QLatin1String("RUNINFO")) {
        return command.attribute(QStringLiteral("CMD")) + QStringLiteral(" mode=") +
               command.attribute(QStringLiteral("MODE"));
    }
    for (const char *attribute : {"FIELD", "NAME", "KEY"}) {
        const QString value = command.attribute(QLatin1String(attribute));
        if (!value.isEmpty()) {
            return value;
        }
    }
    return QString();
}

// An absent or non-numeric attribute gives 0, so an envelope without PID is handled as program 0.
int decimalAttribute(const XmlElement &element, const char *name)
{
    return element.attribute(QLatin1String(name)).toInt(nullptr, 10);
}

} // namespace

ProtocolHandler::ProtocolHandler(QObject *parent)
    : QThread(parent)
    , m_adapter(this)
    , m_elementHandlers(*this)
    , m_dispatcher(*this)
{
    NYX::traceFunction(traceClass, "ProtocolHandler", "QObject *parent");
    m_parser.setCallbacks(&m_adapter);
}

ProtocolHandler::~ProtocolHandler()
{
    NYX::traceFunction(traceClass, "~ProtocolHandler", "");
    // A running thread must not be destroyed; owners wait for it (or hand the handler over, see
    // ClientSocket) before they delete it.
    requestStop();
    wait();
}

// Bytes are only added at the end. The front that a running batch has copied therefore keeps its
// place, and consumeInput can remove it by count.
void ProtocolHandler::appendInput(const QByteArray &bytes)
{
    QMutexLocker locker(&m_inputMutex);
    m_input.append(bytes);
}

QByteArray ProtocolHandler::pendingInput() const
{
    QMutexLocker locker(&m_inputMutex);
    return m_input;
}

qsizetype ProtocolHandler::pendingInputSize() const
{
    QMutexLocker locker(&m_inputMutex);
    return m_input.size();
}

// The search mark goes with the bytes it describes; left behind, it would make the next search
// skip bytes never looked at.
void ProtocolHandler::discardInput()
{
    QMutexLocker locker(&m_inputMutex);
    m_input = QByteArray();
    m_searchedInput = 0;
}

void ProtocolHandler::setCredentials(const QString &user, const QString &password, const QString &programName)
{
    m_user = user;
    m_password = password;
    m_programName = programName;
}

void ProtocolHandler::setDebugFiles(const SessionDebugFiles &files)
{
    m_debugFiles = files;
}

void ProtocolHandler::startRun()
{
    {
        // Set before the thread starts, so a release that comes between start() and the first step
        // of run() already sees an active run.
        QMutexLocker locker(&m_lifeMutex);
        m_runActive = true;
    }
    start();
}

void ProtocolHandler::requestStop()
{
    // The flag outlasts the run: QThread forgets an interruption request when the thread ends,
    // while a run started after the stop still finds m_stopRequested set and returns before it
    // reads input.
    m_stopRequested.store(true);
    // Wakes a frontcall that waits for the user (an open editor) inside the run.
    requestInterruption();
}

// Gives up ownership without blocking on a busy worker. m_lifeMutex makes sure that exactly one
// side finishes the release: with a run active, run() queues finishRelease at its end; without
// one, it is called here.
void ProtocolHandler::releaseWhenFinished()
{
    requestStop();
    QMutexLocker locker(&m_lifeMutex);
    m_released = true;
    if (!m_runActive) {
        locker.unlock();
        finishRelease();
    }
}

void ProtocolHandler::finishRelease()
{
    // On the handler's own (GUI) thread: the worker has left run() and the thread ends at once.
    wait();
    // Only after the wait, because the worker uses the same controller map without a lock.
    closeAllScreenHandler();
    deleteLater();
}

QString ProtocolHandler::serverCodeSet() const
{
    QMutexLocker locker(&m_codeSetMutex);
    return m_serverCodeSet;
}

bool ProtocolHandler::repliesInUtf8() const
{
    return NYX::isUtf8CodeSet(serverCodeSet());
}

void ProtocolHandler::setServerCodeSet(const QString &codeSet)
{
    QMutexLocker locker(&m_codeSetMutex);
    m_serverCodeSet = codeSet;
}

// Values are kept per program, under the PID of the envelope being handled. Outside an envelope
// that PID is 0, so a value set then would not be found by a program with another PID.
void ProtocolHandler::setStartupEnvironmentValue(const QString &name, const QString &value)
{
    m_startupEnvironments[m_currentPid].insert(name, value);
}

QString ProtocolHandler::startupEnvironmentValue(const QString &name) const
{
    return m_startupEnvironments.value(m_currentPid).value(name);
}

void ProtocolHandler::refreshPicsSearchPaths()
{
    NYX::registerPicsSearchPaths();
}

// Meant to be called from within a command. It forgets the program at once, but the loop in
// handleCommands ends only when that command returns. A later envelope with the same PID goes
// through the controller request again.
void ProtocolHandler::abandonCurrentProgram()
{
    m_controllers.remove(m_currentPid);
    m_startupEnvironments.remove(m_currentPid);
    m_abandonEnvelope = true;
}

int ProtocolHandler::screenHandlerCount() const
{
    return int(m_controllers.size());
}

QString ProtocolHandler::encodeXMLFile(const QString &base64Text) const
{
    return ReceivedDocument::decode(base64Text);
}

void ProtocolHandler::outputTree(const XmlElement &command)
{
    NYX::traceFunction(traceClass, "outputTree", "QDomNode domNode");
    m_dispatcher.dispatch(command);
}

void ProtocolHandler::requestMessageBox(const QString &title, const QString &text, const QString &logo,
                                        const QString &buttons, const QString &defButton, int reply)
{
    Q_EMIT MsgBox(title, text, logo, buttons, defButton, reply);
    ProtocolMessages::post(IProtocolMessageSink::Origin::Command, title, text, logo);
}

void ProtocolHandler::reportHandshakeFailure(const QString &title, const QString &text, const QString &logo)
{
    Q_EMIT MsgBox(title, text, logo, QStringLiteral("Ok"), QStringLiteral("Ok"), 0);
    ProtocolMessages::post(IProtocolMessageSink::Origin::Handshake, title, text, logo);
}

void ProtocolHandler::consumeInput(qsizetype bytes, qsizetype searchedRest)
{
    QMutexLocker locker(&m_inputMutex);
    if (bytes > 0) {
        m_input.remove(0, bytes);
    }
    // The rest may be shorter than a closing tag, which makes searchedRest negative; the bound
    // turns that into a search from the start.
    m_searchedInput = qBound(qsizetype(0), searchedRest, m_input.size());
}

void ProtocolHandler::run()
{
    // A signal stack belongs to one thread and each start() creates a new one, so it is installed
    // in every run.
    NYX::Platform::installThreadSignalStack();
    processBatch();
    QMutexLocker locker(&m_lifeMutex);
    m_runActive = false;
    if (m_released) {
        // Queued to the thread the handler lives on, because finishRelease waits for this worker
        // and the worker cannot wait for itself.
        QMetaObject::invokeMethod(this, &ProtocolHandler::finishRelease, Qt::QueuedConnection);
    }
}

// The body of a run. It works on a copy of the input, so the GUI thread can go on appending; bytes
// that arrive meanwhile, and an unfinished envelope at the end, stay in m_input for a later run.
void ProtocolHandler::processBatch()
{
    NYX::traceFunction(traceClass, "run", "");
    m_currentController = nullptr;
    m_lastExecuteStatus = 0;
    if (m_stopRequested.load()) {
        return;
    }

    QByteArray batch;
    qsizetype searched = 0;
    {
        QMutexLocker locker(&m_inputMutex);
        batch = m_input;
        searched = m_searchedInput;
    }
    if (serverCodeSet().isEmpty()) {
        // The first run of the connection. Frames are decoded one by one (invalid sequences become
        // U+FFFD), so only a leading byte-order mark needs to go, and it is consumed as raw bytes.
        setServerCodeSet(QString::fromLatin1(initialCodeSet));
        if (batch.startsWith(utf8ByteOrderMark)) {
            batch.remove(0, utf8ByteOrderMark.size());
            consumeInput(utf8ByteOrderMark.size());
        }
    }

    // Comes before the framing, because a handshake line has no closing tag and would otherwise
    // wait in the buffer as an unfinished envelope.
    if (handleHandshake(batch)) {
        return;
    }

    // Taken before the replay file replaces the batch, since it counts the bytes to remove from
    // m_input.
    const qsizetype received = batch.size();
    const bool replaying = m_debugFiles.replayInput;
    if (replaying && !readReplayBatch(batch)) {
        return;
    }

    // The search mark describes the received bytes and says nothing about the content of a replay
    // file, which is searched from its start.
    const EnvelopeFramer::Frames cut = EnvelopeFramer::cut(batch, replaying ? 0 : searched);
    // The received bytes of a replaying session only trigger the run: they are used up whole.
    if (replaying) {
        consumeInput(received);
    } else {
        const qsizetype rest = batch.size() - cut.consumed;
        // The last 10 bytes of the rest may be the beginning of an 11-byte closing tag, so they
        // are searched again. With a rest of 25 bytes the next search starts at 15.
        consumeInput(cut.consumed, rest - (EnvelopeFramer::closingTag.size() - 1));
    }

    // The frames are views into the local batch, so they outlive the removal from m_input above.
    // Their bytes are already used up: frames left over after a stop or a failed frame are not
    // handled by a later run.
    for (const QByteArrayView frame : cut.frames) {
        if (m_stopRequested.load() || !handleFrame(frame)) {
            break;
        }
    }
    // Repeated here because a frame that found no controller returns with its IDs and rows still
    // set.
    m_currentController = nullptr;
    m_envelopeId = 0;
    m_currentPid = 0;
    m_extractedRows.clear();
}

// Returns true when the batch was a handshake line, which ends the run. START is accepted without
// an answer, and the two failure lines only raise a message.
bool ProtocolHandler::handleHandshake(const QByteArray &batch)
{
    const Handshake::Line line = Handshake::recognize(batch);
    switch (line) {
    case Handshake::Line::None:
        return false;
    case Handshake::Line::Protocol: {
        const QString answer = QStringLiteral("UIVERSION %1").arg(QLatin1String(Handshake::uiVersion));
        respond(answer, answer);
        break;
    }
    case Handshake::Line::ProgramName:
        respond(m_programName, m_programName);
        break;
    case Handshake::Line::User:
        respond(m_user, m_user);
        break;
    case Handshake::Line::Password:
        // The program gets the password itself, while the copy for logs holds the mask text. An
        // empty password is logged as empty, so the log still tells that none was set.
        respond(m_password,
                m_password.isEmpty() ? QString() : QString::fromLatin1(PasswordFieldMask::maskText));
        break;
    case Handshake::Line::Timeout:
        respond(QString::fromLatin1(Handshake::timeoutAnswer), QString::fromLatin1(Handshake::timeoutAnswer));
        reportHandshakeFailure(QStringLiteral("Timeout"), QStringLiteral("Connection Timeout"),
                               QStringLiteral("Error"));
        break;
    case Handshake::Line::Start:
        break;
    case Handshake::Line::FailedToStart:
        reportHandshakeFailure(QStringLiteral("Start failed"), QStringLiteral("Program not found"),
                               QStringLiteral("Error"));
        break;
    case Handshake::Line::AuthFailed:
        reportHandshakeFailure(QStringLiteral("Authentication failed"),
                               QStringLiteral("Wrong Username or Password"), QStringLiteral("Warning"));
        break;
    }
    QMutexLocker locker(&m_inputMutex);
    m_input.clear();
    m_searchedInput = 0;
    return true;
}

// Joins the lines of the file without their line ends: "ab\r\n" and "cd\n" become "abcd". The
// result goes through the same framing as received bytes.
bool ProtocolHandler::readReplayBatch(QByteArray &batch)
{
    QFile file(m_debugFiles.replayFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Could not read File!" << m_debugFiles.replayFileName;
        return false;
    }
    batch.clear();
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r')) {
            line.chop(1);
        }
        batch.append(line);
    }
    return true;
}

// Appends the frame as it was decoded, before the repair, and adds no separator; a replay of the
// file repairs it again. The file is opened and closed for each envelope.
void ProtocolHandler::copyEnvelope(const QString &frame)
{
    QFile file(m_debugFiles.copyFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // The frames are handled all the same; the failure is told once per connection.
        if (!m_copyFileFailureReported) {
            m_copyFileFailureReported = true;
            qWarning().noquote() << "ProtocolHandler: cannot append envelopes to" << m_debugFiles.copyFileName
                                 << "-" << file.errorString();
        }
        return;
    }
    file.write(frame.toUtf8());
}

// Handles one envelope from raw bytes to its last command. True means go on with the next frame,
// also after a parse error, which costs only this frame. False means that no controller could be
// had, and ends the batch.
bool ProtocolHandler::handleFrame(QByteArrayView rawFrame)
{
    // A frame ends right after an ASCII tag, so cutting the stream into frames splits no
    // multi-byte character.
    const QString frame = QString::fromUtf8(rawFrame);
    const RepairedFrame repaired = RepairedFrame::repair(frame);
    if (repaired.replacedCount > 0) {
        fprintf(stderr,
                "ProtocolHandler: %d XML-forbidden control char(s) replaced by space, first near:\n%s\n",
                repaired.replacedCount, repaired.excerptNearFirstReplacement().toUtf8().constData());
        fflush(stderr);
    }

    XmlTree document;
    EnvelopeParser::Error error;
    if (!m_envelopeParser.parse(repaired.text, document, m_extractedRows, &error)) {
        fprintf(stderr,
                "ProtocolHandler: XML parse error '%s' at line %d col %d \xE2\x80\x94 frame skipped:\n%.*s\n",
                error.message.toUtf8().constData(), error.line, error.column, parseErrorFrameBytes,
                repaired.text.toUtf8().constData());
        fflush(stderr);
        qDebug().noquote() << "MISSMATCH : " + repaired.text;
        if (repaired.replacedCount > 0) {
            // No controller is known yet, as the IDs stand in the tree that could not be read;
            // hence the null pointer. For a readable envelope the report follows further down,
            // with its controller.
            NYX::reportXmlControlChars(nullptr, repaired.beforeControlPass, repaired.text,
                                       repaired.firstReplacement, repaired.replacedCount);
        }
        return true;
    }

    // Reached only by envelopes that parsed, so a skipped frame is not in the copy file.
    if (m_debugFiles.copyEnvelopes) {
        copyEnvelope(frame);
    }
    if (NYX::protoTraceEnabled()) {
        qDebug().noquote() << repaired.text;
    }
    if (NYX::functionTraceOn()) {
        MainFrameLink::debugText(QStringLiteral("<< ") + repaired.text);
    }

    const XmlElement root = document.documentElement();
    const int id = decimalAttribute(root, "ID");
    const int pid = decimalAttribute(root, "PID");
    // Set before any command runs: the startup environment and abandonCurrentProgram find their
    // program through m_currentPid.
    m_envelopeId = id;
    m_currentPid = pid;
    if (NYX::protoTraceEnabled()) {
        fprintf(stderr, "ProtocolHandler: ENVELOPE pid=%d p_pid=%d\n", id, pid);
        fflush(stderr);
    }

    QObject *controller = selectController(id, pid);
    if (!controller) {
        qWarning("ScreenHandler request failed!");
        return false;
    }
    m_currentController = controller;
    if (repaired.replacedCount > 0) {
        NYX::reportXmlControlChars(controller, repaired.beforeControlPass, repaired.text,
                                   repaired.firstReplacement, repaired.replacedCount);
    }
    m_adapter.setCurrentController(controller);

    const XmlElement commands = root.firstChildElement(QStringLiteral("COMMANDS"));
    ScreenController::postStopProtocolTimer(controller);
    handleCommands(commands, id, pid);

    m_currentController = nullptr;
    m_adapter.setCurrentController(nullptr);
    m_envelopeId = 0;
    m_currentPid = 0;
    m_extractedRows.clear();
    return true;
}

// Finds the rows by the identity of their emptied ROWS element. False leaves the caller's list as
// it was and tells that no rows were taken out of this element.
bool ProtocolHandler::extractedRows(const XmlElement &rowsElement, QList<ArrayRowBatch::Row> &rows) const
{
    for (const auto &entry : m_extractedRows) {
        if (entry.first == rowsElement) {
            rows = entry.second;
            return true;
        }
    }
    return false;
}

// Controllers are cached by PID alone, so later envelopes of a program reach the same controller
// even with another ID. The ID of the creating envelope is kept in the entry, as the main window
// needs it for the deletion.
QObject *ProtocolHandler::selectController(int id, int pid)
{
    const auto known = m_controllers.constFind(pid);
    if (known != m_controllers.constEnd()) {
        if (QObject *controller = known->controller.data()) {
            return controller;
        }
        // Deleted behind the connection's back: the program gets a new controller.
        m_controllers.remove(pid);
    }

    if (!MainFrameLink::requestScreenHandler(id, pid)) {
        qWarning("ProtocolHandler: the main window did not create a screen controller for pid=%d p_pid=%d",
                 id, pid);
    }
    // This lookup decides, not the result of the request: a failed request is only logged, and a
    // controller found in the list is used all the same.
    QObject *controller = ScreenHandlerList::find(id, pid);
    if (!controller) {
        return nullptr;
    }
    m_controllers.insert(pid, ControllerEntry{controller, id});
    // Connected only when the controller enters the map, so one already known is not connected
    // twice and sends each reply once.
    if (!ScreenController::connectReplies(controller, this)) {
        qWarning(
            "ProtocolHandler: the screen controller %s sends no replies (no signal fglFormResponse(QString))",
            controller->metaObject()->className());
    }
    return controller;
}

// Runs the commands in document order. It ends early on a stop request, on an abandoned program
// and after PROGRAMSTOP; the commands left in the envelope are then skipped.
void ProtocolHandler::handleCommands(const XmlElement &commands, int id, int pid)
{
    const bool protoTrace = NYX::protoTraceEnabled();
    m_abandonEnvelope = false;
    for (XmlElement command = commands.firstChildElement(); !command.isNull();
         command = command.nextSiblingElement()) {
        if (m_stopRequested.load()) {
            return;
        }
        const QString name = command.tagName().toUpper();
        const QByteArray nameUtf8 = name.toUtf8();
        if (protoTrace) {
            fprintf(stderr, "ProtocolHandler: Processing command '%s'\n", nameUtf8.constData());
        }
        const QString detail = commandDetail(command, name);
        // The envelope's ID is shown as pid and its PID as ppid: ID 7 with PID 3 gives "pid=7
        // ppid=3" and the command name. The line is written before the bounds check, so refused
        // commands appear in the trace too.
        QString traceLine = QStringLiteral("pid=%1 ppid=%2 %3").arg(id).arg(pid).arg(name);
        if (!detail.isEmpty()) {
            traceLine += QLatin1Char(' ') + detail;
        }
        ProtocolTrace::append(ProtocolTrace::received, traceLine);
        // A count past its bound would have the screen allocate without end: the command is refused
        // before anything is sized by it; the program's next commands are handled.
        const QString beyondBound = CommandBounds::violation(command);
        if (!beyondBound.isEmpty()) {
            qWarning("ProtocolHandler: protocol error of pid=%d p_pid=%d: command '%s' refused, %s", id, pid,
                     nameUtf8.constData(), qUtf8Printable(beyondBound));
            continue;
        }
        // Before the command is handled, because a reply it causes already passes through the mask
        // in sendReply.
        m_passwordMask.learn(name, command);

        // The shared parser has the first try; a command it does not take goes to the dispatcher
        // through outputTree.
        if (m_parser.handleCommandElement(command)) {
            if (protoTrace) {
                fprintf(stderr, "ProtocolHandler: Handled by shared parser: '%s'\n", nameUtf8.constData());
            }
        } else {
            if (protoTrace) {
                fprintf(stderr, "ProtocolHandler: Fallback to outputTree for '%s' pid=%d p_currSH=%p\n",
                        nameUtf8.constData(), id, static_cast<void *>(m_currentController));
            }
            outputTree(command);
            if (protoTrace) {
                fprintf(stderr, "ProtocolHandler: outputTree returned for '%s'\n", nameUtf8.constData());
            }
        }
        if (protoTrace) {
            fflush(stderr);
        }
        // Set by abandonCurrentProgram during the command just handled. The flag is cleared so
        // that it ends this envelope only.
        if (m_abandonEnvelope) {
            m_abandonEnvelope = false;
            return;
        }

        if (name == programStopCommand) {
            fprintf(stderr, "ProtocolHandler: PROGRAMSTOP pid=%d p_pid=%d, cleaning up ScreenHandler\n", id,
                    pid);
            fflush(stderr);
            // The controller is known to the main window by the ID it was created with, which a later
            // envelope of the same program may not repeat.
            const int controllerId = m_controllers.value(pid, ControllerEntry{nullptr, id}).id;
            m_controllers.remove(pid);
            m_startupEnvironments.remove(pid);
            MainFrameLink::deleteScreenHandler(controllerId, pid);
            return;
        }
    }
}

void ProtocolHandler::fglFormResponse(const QString &reply)
{
    NYX::traceFunction(traceClass, "fglFormResponse", "QString qs_id");
    sendReply(reply);
}

void ProtocolHandler::sendReplyNow(const QString &replyLine)
{
    sendReply(replyLine);
}

// Takes the reply by value, because it is rewritten into lines before it is masked. Only respond
// gets the real text; the protocol trace and the debug window are given the masked copy.
void ProtocolHandler::sendReply(QString reply)
{
    // A reply leaves as it was built: its writer already wrote the line breaks of values as "&#x0A;",
    // so an "&amp;" in it is an ampersand the user typed.
    // One line per element: a batch leaves as its elements joined by "\n".
    reply = ReplyLine::toLines(reply);
    const QString diagnosticCopy = m_passwordMask.masked(reply);
    ProtocolTrace::append(ProtocolTrace::sent, diagnosticCopy);
    respond(reply, diagnosticCopy);
    if (NYX::functionTraceOn()) {
        MainFrameLink::debugText(QStringLiteral(">> ") + diagnosticCopy);
    }
}

// Emits each reply twice for two kinds of receivers: makeResponse with the text alone, and
// responseWithDiagnosticCopy for a transport that logs. A receiver connects to one of them, or it
// would send the reply twice.
void ProtocolHandler::respond(const QString &reply, const QString &diagnosticCopy)
{
    Q_EMIT makeResponse(reply);
    Q_EMIT responseWithDiagnosticCopy(reply, diagnosticCopy);
}

// Deletes each controller under the ID it was created with and its PID, which is the key of the
// map. Programs that ended with PROGRAMSTOP have already left the map and are not deleted again.
void ProtocolHandler::closeAllScreenHandler()
{
    NYX::traceFunction(traceClass, "closeAllScreenHandler", "");
    for (auto it = m_controllers.cbegin(); it != m_controllers.cend(); ++it) {
        MainFrameLink::deleteScreenHandler(it->id, it.key());
    }
    m_controllers.clear();
    m_startupEnvironments.clear();
}
