#pragma once

// What the login panel's tests put around it: the main window (its slots called by name, the local
// listener as its child, the program registry), screen controllers, a direct-connection server on port
// 3490 of a loopback address of its own, and an update check that finishes when the test says so.

#include "protocol/engine/clienttcp.h"
#include "protocol/seams/mainframelink.h"
#include "shell/login/startupupdatecheck.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QMetaMethod>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

class ControllerStandIn : public QObject
{
    Q_OBJECT
public:
    ControllerStandIn(int id, int pid)
        : id(id)
        , pid(pid)
    {
    }
    const int id;
    const int pid;
    void reply(const QString &text) { Q_EMIT fglFormResponse(text); }
    // Whether the program's session has taken up the replies (it connects itself once the controller
    // exists).
    bool isAnswered() const
    {
        return isSignalConnected(QMetaMethod::fromSignal(&ControllerStandIn::fglFormResponse));
    }
Q_SIGNALS:
    void fglFormResponse(const QString &reply);
public Q_SLOTS:
    void stopProtocolTimer() {}
    void displayMessage(const QString &) {}
};

class MainWindowStandIn : public QMainWindow, public IMainFrameLink
{
    Q_OBJECT
public:
    MainWindowStandIn();
    ~MainWindowStandIn() override;

    void requestScreenHandler(int id, int pid) override;
    QObject *mainFrameObject() override { return this; }
    QString userName() const override { return QString(); }

    ControllerStandIn *controllerForPid(int pid) const;

    ClientTcp *listener = nullptr;
    QList<QPointer<ControllerStandIn>> controllers;
    QStringList requests; // "id/pid" of every requestScreenHandler
    QStringList webSocketMessages;
    int closeActions = 0;
    int debugToggles = 0;

public Q_SLOTS:
    void closeAction() { ++closeActions; }
    void enableDebugModus() { ++debugToggles; }
    void processWebSocketMessage(const QString &message);
    void deleteScreenHandler(int id, int pid);
    void debugText(const QString &) {}
    void close() {}
};

// The application server's direct-connection port on a loopback address of its own (127.x.y.z), so that
// parallel tests never meet. It asks the handshake questions one at a time and records the answers.
class DirectServerStandIn : public QObject
{
    Q_OBJECT
public:
    bool listen();
    QString host() const { return m_host; }
    // Starts asking the questions, each after the answer to the previous one.
    QStringList questions{QStringLiteral("USER?"), QStringLiteral("PASSWORD?"),
                          QStringLiteral("PROGRAMNAME?")};
    QList<QByteArray> answers;
    bool connected = false;
    bool closedByClient = false;

private:
    void askNext();
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_pending;
    QString m_host;
};

// An update check that ends only when finish() is called.
class ManualUpdateCheck : public StartupUpdateCheck
{
    Q_OBJECT
public:
    using StartupUpdateCheck::StartupUpdateCheck;
    void searchForUpdate() override { searching = true; }
    void finish(bool updateAvailable) { Q_EMIT checkFinished(updateAvailable); }
    bool searching = false;
};

// Installs a factory of ManualUpdateCheck objects while it lives.
class ManualUpdateChecks
{
public:
    ManualUpdateChecks();
    ~ManualUpdateChecks();
    QList<QPointer<ManualUpdateCheck>> checks;
};

// The lines of "startup.log" without their time stamps.
QStringList startupLogLines();
void removeStartupLog();
