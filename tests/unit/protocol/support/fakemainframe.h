#pragma once

#include "fakescreencontroller.h"
#include "protocol/seams/mainframelink.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

// The main window as the protocol engine sees it, for tests: creates a FakeScreenController for every
// requestScreenHandler, enters it in ScreenHandlerList, and records the queued calls of its slots.
// Registers itself with MainFrameLink while it lives.
class FakeMainFrame : public QObject, public IMainFrameLink
{
    Q_OBJECT

public:
    explicit FakeMainFrame(QObject *parent = nullptr);
    ~FakeMainFrame() override;

    void requestScreenHandler(int id, int pid) override;
    QObject *mainFrameObject() override { return this; }
    QString userName() const override { return m_userName; }

    void setUserName(const QString &name) { m_userName = name; }
    // While false, requestScreenHandler creates nothing (the request fails).
    void setCreatesControllers(bool creates) { m_createsControllers = creates; }
    // The identity every controller created from now on answers.
    void setControllerIdentity(const QString &programName, const QString &firma, const QString &database);
    // Runs inside requestScreenHandler, on the GUI thread, before the controller is created.
    void setOnRequest(std::function<void(int id, int pid)> hook) { m_onRequest = std::move(hook); }

    // Every controller created, oldest first (null once deleted).
    QList<QPointer<FakeScreenController>> controllers() const { return m_controllers; }
    // The live controller of that PID created last, or null.
    FakeScreenController *controllerForPid(int pid) const;
    QStringList requests() const { return m_requests; }
    QStringList deletions() const { return m_deletions; }
    QStringList debugTexts() const { return m_debugTexts; }
    // The messages a controller of that PID had shown when deleteScreenHandler removed it.
    QStringList messagesAtDeletion(int pid) const { return m_messagesAtDeletion.value(pid); }

public slots:
    void deleteScreenHandler(int id, int pid);
    void debugText(const QString &text);

private:
    QString m_userName;
    QString m_programName;
    QString m_firma;
    QString m_database;
    bool m_createsControllers = true;
    std::function<void(int, int)> m_onRequest;
    QList<QPointer<FakeScreenController>> m_controllers;
    QStringList m_requests;
    QStringList m_deletions;
    QStringList m_debugTexts;
    QHash<int, QStringList> m_messagesAtDeletion;
};
