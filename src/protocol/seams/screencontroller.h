#pragma once

#include <QString>

class QObject;

// What the protocol layer knows of a screen controller (ScreenHandler): a QObject on the GUI thread,
// reached only by queued calls by name. The members used here:
//   signal  fglFormResponse(QString reply)   every reply of the program; the protocol handler connects it
//                                             to its own slot fglFormResponse(QString)
//   slot    stopProtocolTimer()              stops the reply-wait timer; posted at every envelope and by a
//                                             new session to the newest live controller
//   Q_INVOKABLE QString programName() const  read only through readIdentity, for incident texts
//   Q_INVOKABLE QString firma() const        (the same)
//   Q_INVOKABLE QString database() const     (the same)
//   Q_INVOKABLE QString currentFormName() const      the current form's name, null without a form
//   Q_INVOKABLE bool dashboardMatches(QString firma, QString db) const
//                                             whether its dashboard view was made for that company and
//                                             database (false while it has none)
//   Q_INVOKABLE void removeDashboardTile(QString name)   removes that tile from its dashboard view
// The last three are called directly, on the GUI thread, by tasks the frontcalls post there.
// The command slots that the parser, adapter and element handlers call live in src/protocol/commands.
class ScreenController
{
public:
    // Longest wait of a protocol worker for readIdentity on the GUI thread.
    static constexpr int identityTimeoutMs = 2000;

    struct Identity
    {
        bool known = false; // false without a controller or when it did not answer in time
        QString programName;
        QString firma;
        QString database;
    };

    // Queued call of stopProtocolTimer(); nothing without a controller.
    static void postStopProtocolTimer(QObject *controller);

    // Connects the controller's signal fglFormResponse(QString) to the receiver's slot
    // fglFormResponse(QString) once (a second call adds no second connection). False when either side
    // lacks its member.
    static bool connectReplies(QObject *controller, QObject *receiver);

    // Reads program name, company and database on the controller's thread (a bounded blocking call); a
    // member the controller does not have reads as the empty text.
    static Identity readIdentity(QObject *controller, int timeoutMs = identityTimeoutMs);

    // Direct calls on the GUI thread (the controller's own thread); a controller without the member
    // answers false, does nothing or reads as null.
    static bool dashboardMatches(QObject *controller, const QString &firma, const QString &db);
    static void removeDashboardTile(QObject *controller, const QString &name);
    static QString currentFormName(QObject *controller);

    ScreenController() = delete;
};
