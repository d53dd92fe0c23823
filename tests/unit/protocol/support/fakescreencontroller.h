#pragma once

#include <QObject>
#include <QStringList>

// A screen controller for the protocol engine's tests: it lives on the GUI thread, has the members the
// engine and the adapter reach by name for simple commands, and records every call as a line such as
// "displayMessage(hello)". Queued calls must be delivered (event loop) before calls() is read.
class FakeScreenController : public QObject
{
    Q_OBJECT

public:
    FakeScreenController(int id, int pid, QObject *parent = nullptr);

    int id() const { return m_id; }
    int pid() const { return m_pid; }
    QStringList calls() const { return m_calls; }
    // The texts of the displayMessage calls, in order.
    QStringList messages() const;
    int stopProtocolTimerCount() const { return int(m_calls.count(QStringLiteral("stopProtocolTimer()"))); }

    void setIdentity(const QString &programName, const QString &firma, const QString &database);

    // Sends a reply of the program, as the real controller does through its signal.
    void reply(const QString &text) { Q_EMIT fglFormResponse(text); }

    Q_INVOKABLE QString programName() const { return m_programName; }
    Q_INVOKABLE QString firma() const { return m_firma; }
    Q_INVOKABLE QString database() const { return m_database; }

signals:
    void fglFormResponse(const QString &reply);

public slots:
    void stopProtocolTimer();
    void displayMessage(const QString &text);
    void displayError(const QString &text);
    void setEnv(const QString &name, const QString &value);
    // What an INPUT statement posts.
    void setFormOpts(const QString &type, bool value, int context);
    void setFormOpts(const QString &type, const QString &attribute, int value);
    void createActionMenu();
    void setFieldEnabled(const QString &fieldName, bool enable, bool focus, int attr);
    void setFieldOrder(const QStringList &fields);
    void setFieldFocus();
    void checkFglformState();

private:
    int m_id;
    int m_pid;
    QString m_programName;
    QString m_firma;
    QString m_database;
    QStringList m_calls;
};
