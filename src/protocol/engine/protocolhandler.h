#pragma once

#include "protocol/commands/adapterhost.h"
#include "protocol/commands/desktopprotocoladapter.h"
#include "protocol/commands/dialogelementhandlers.h"
#include "protocol/commands/elementhandlerhost.h"
#include "protocol/commands/protocolparser.h"
#include "protocol/dispatch/dispatchhost.h"
#include "protocol/dispatch/protocoldispatcher.h"
#include "protocol/engine/arrayrowsextractor.h"
#include "protocol/engine/envelopeparser.h"
#include "protocol/engine/sessiondebugfiles.h"
#include "protocol/trace/passwordfieldmask.h"
#include "protocol/xml/xmlnode.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>

// The protocol worker of one connection. Each run of its thread handles one batch of received bytes and
// ends: it answers a handshake line, or cuts the bytes into envelopes, repairs and parses each one,
// selects the screen controller of the program that sent it and offers every command first to the
// shared command parser and then to its own dispatcher (outputTree). Its slot fglFormResponse is the one
// exit for the replies of the connection's programs.
//
// The owner (a session) appends bytes with appendInput and starts the thread, one run at a time. The
// handler object lives on the owner's (GUI) thread; run() works on the worker thread and reaches GUI
// objects only by queued calls, or by bounded blocking calls where it needs an answer.
class ProtocolHandler : public QThread, public AdapterHost, public ElementHandlerHost, public DispatchHost
{
    Q_OBJECT

public:
    static constexpr char initialCodeSet[] = "UTF-8";

    explicit ProtocolHandler(QObject *parent = nullptr);
    ~ProtocolHandler() override;

    // Owner's side (GUI thread). appendInput may be called at any time; it takes the input mutex.
    void appendInput(const QByteArray &bytes);
    QByteArray pendingInput() const;
    qsizetype pendingInputSize() const;
    // Drops every byte received and not yet framed (the owner closes the connection).
    void discardInput();
    void setCredentials(const QString &user, const QString &password, const QString &programName);
    void setDebugFiles(const SessionDebugFiles &files);
    // Marks the session as one the user's login started (set before its first run).
    void setStartedByLogin(bool byLogin) { m_startedByLogin.store(byLogin); }
    bool startedByLogin() const override { return m_startedByLogin.load(); }
    // Starts one run on the worker thread (the owner has appended its batch).
    void startRun();
    // Asks a run in progress to end after the command it is handling; every later run ends at once. Set
    // when the owner goes away.
    void requestStop();
    // For an owner that goes away while a run is still active (for instance one blocked on the GUI
    // thread): the handler then has its screen controllers deleted and deletes itself once the run is
    // over. Without an active run that happens at once (deferred deletion). The owner must not touch the
    // handler afterwards.
    void releaseWhenFinished();

    // The server code set (the program's DB_LOCALE; "UTF-8" from the first run until a program sends one).
    // Read by the reply encoders on the GUI thread, written by the worker: both lock.
    QString serverCodeSet() const override;
    bool repliesInUtf8() const;
    // Set by requestStop; read by waits of the worker (any thread).
    bool stopRequested() const override { return m_stopRequested.load(); }

    // The handler's own dispatcher for the commands the parser declines (worker thread).
    void outputTree(const XmlElement &command);
    ProtocolDispatcher &dispatcher() { return m_dispatcher; }

    // The controllers of this connection's programs, by PID (worker thread, or after the run ended).
    int screenHandlerCount() const;
    // One value of the current program's PROGRAMSTARTUP environment; empty when absent (worker thread).
    QString startupEnvironmentValue(const QString &name) const override;

    // Set by the file-execution frontcall; 0 at the start of every run (worker thread).
    int lastExecuteStatus() const { return m_lastExecuteStatus; }
    void setLastExecuteStatus(int status) override { m_lastExecuteStatus = status; }

    ProtocolParser &parser() { return m_parser; }
    DesktopProtocolAdapter &adapter() { return m_adapter; }

    // AdapterHost
    DialogElementHandlers &elementHandlers() override { return m_elementHandlers; }
    void sendReplyNow(const QString &replyLine) override;
    int currentProcessId() const override { return m_currentPid; }
    QString encodeXMLFile(const QString &base64Text) const override;

    // ElementHandlerHost, DispatchHost
    QObject *currentController() const override { return m_currentController; }
    int currentEnvelopeId() const override { return m_envelopeId; }
    void requestMessageBox(const QString &title, const QString &text, const QString &logo,
                           const QString &buttons, const QString &defButton, int reply) override;
    void setServerCodeSet(const QString &codeSet) override;
    void setStartupEnvironmentValue(const QString &name, const QString &value) override;
    void refreshPicsSearchPaths() override;
    void abandonCurrentProgram() override;
    bool extractedRows(const XmlElement &rowsElement, QList<ArrayRowBatch::Row> &rows) const override;

signals:
    // One reply or handshake answer for the owner to write.
    void makeResponse(const QString &reply);
    // The same reply, emitted right after makeResponse, with the copy that traces, logs and windows may
    // show (password values masked); for owners that write a line about what they send.
    void responseWithDiagnosticCopy(const QString &reply, const QString &diagnosticCopy);
    // A message box the handshake or a command asks for. The protocol layer shows nothing itself; every
    // request also goes to the receiver registered with ProtocolMessages (log lines included).
    void MsgBox(const QString &title, const QString &text, const QString &logo, const QString &buttons,
                const QString &defButton, int reply);

public slots:
    // Sends one reply of a screen controller of this connection.
    void fglFormResponse(const QString &reply);
    // Has the main window delete every screen controller of this connection. Owners call it after the
    // last run has ended.
    void closeAllScreenHandler();

protected:
    void run() override;

private:
    struct ControllerEntry
    {
        QPointer<QObject> controller;
        int id = 0; // the ID it was created with
    };

    void processBatch();
    // Emits makeResponse and responseWithDiagnosticCopy.
    void respond(const QString &reply, const QString &diagnosticCopy);
    bool handleHandshake(const QByteArray &batch);
    // The MsgBox request of a handshake line that ends the login, also handed to the GUI's receiver.
    void reportHandshakeFailure(const QString &title, const QString &text, const QString &logo);
    bool readReplayBatch(QByteArray &batch);
    // False ends the run (no screen controller for the envelope).
    bool handleFrame(QByteArrayView frame);
    void copyEnvelope(const QString &frame);
    QObject *selectController(int id, int pid);
    void handleCommands(const XmlElement &commands, int id, int pid);
    // Removes the bytes of the frames cut from the front of the input; the rest was searched up to
    // searchedRest bytes (its last bytes may begin a closing tag), so the next run searches on from there.
    void consumeInput(qsizetype bytes, qsizetype searchedRest = 0);
    void sendReply(QString reply);
    void finishRelease();

    mutable QMutex m_inputMutex;
    QByteArray m_input;
    // The bytes at the front of the input known to hold no closing tag: framing goes on from there, so
    // an envelope arriving in many pieces is scanned once.
    qsizetype m_searchedInput = 0;

    mutable QMutex m_codeSetMutex;
    QString m_serverCodeSet;

    QString m_user;
    QString m_password;
    QString m_programName;
    SessionDebugFiles m_debugFiles;
    bool m_copyFileFailureReported = false;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_startedByLogin{false};

    // Whether a run is active and whether the owner has let go of the handler (guarded by the mutex).
    QMutex m_lifeMutex;
    bool m_runActive = false;
    bool m_released = false;

    // Worker state: touched by run() and, between runs, by closeAllScreenHandler.
    QHash<int, ControllerEntry> m_controllers;
    QHash<int, QHash<QString, QString>> m_startupEnvironments;
    QObject *m_currentController = nullptr;
    int m_envelopeId = 0;
    int m_currentPid = 0;
    int m_lastExecuteStatus = 0;
    bool m_abandonEnvelope = false;
    // The ROWS elements of the current envelope whose rows were taken out before the tree was built.
    QList<ArrayRowsExtractor::ElementRows> m_extractedRows;
    EnvelopeParser m_envelopeParser;

    PasswordFieldMask m_passwordMask;
    ProtocolParser m_parser;
    DesktopProtocolAdapter m_adapter;
    DialogElementHandlers m_elementHandlers;
    ProtocolDispatcher m_dispatcher;
};
