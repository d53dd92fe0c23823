#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The screen controller of one 4GL program process. Lives on the GUI thread; the protocol worker reaches
// it only by queued calls of its slots by name. The main window creates it for every new program
// (MainFrame::requestScreenHandler), enters it in ScreenHandlerList with the envelope's ID and PID, and
// deletes it after the program's PROGRAMSTOP (MainFrame::deleteScreenHandler).
class ScreenHandler : public QObject
{
    Q_OBJECT

public:
    explicit ScreenHandler(QObject *parent = nullptr);
    ~ScreenHandler() override;

    // The envelope ID that created the controller (every reply carries it back as ENVELOPEID) and the
    // program's process id (the envelope's PID); set once, right after construction.
    int id() const { return m_id; }
    int pid() const { return m_pid; }
    void setIdentity(int id, int pid);

    // The program's current window (a form), null once it is gone; the program's open prompt, or null.
    QWidget *currForm() const { return m_currentForm.data(); }
    void setCurrForm(QWidget *form);
    QWidget *prompt() const { return m_prompt.data(); }
    void setPrompt(QWidget *prompt) { m_prompt = prompt; }

    // The 4GL window name of the current window ("w_master", "dummy_korvel", ...); empty without one.
    QString currentWindowName() const;
    // True when the current window is the placeholder window "dummy_korvel".
    bool currentWindowIsDummy() const;

    // Company and database of the program (readable by the protocol layer through ScreenController).
    Q_INVOKABLE QString programName() const { return programm_name; }
    Q_INVOKABLE QString firma() const { return m_firma; }
    Q_INVOKABLE QString database() const { return m_database; }

    // Force-closes and deletes every window of the program, newest first; the form list and the current
    // window are cleared first.
    void closeAllWindows();

    // Sends the program its stop reply (TRIGGERED with ID "-999" and the envelope ID as ENVELOPEID).
    void closeProgramm();

    // The stop reply of a program with this envelope ID.
    static QString stopReply(int id);

    // The controller that most recently announced a RUN start, and its run mode; requestScreenHandler
    // takes a new program's run parent from it. GUI thread.
    static ScreenHandler *pendingRunParent();
    static int pendingRunParentMode();
    static void setPendingRunParent(ScreenHandler *parent, int mode);

    // RUN bookkeeping, read and written by the program registry.
    int p_pid_p = 0;           // process id of the program that started this one by RUN; 0 until known
    bool b_runinfo = false;    // the program announced itself as started by RUN
    QString programm_name;     // the program's name
    QString programm_name_run; // the name of the program that started it
    int i_mode = 0;            // the run mode the controller holds
    QPointer<ScreenHandler> runParent;
    QPointer<ScreenHandler> containerParentFallback;
    int m_runParentMode = 0;
    bool runParentFromActiveOrigin = false;

Q_SIGNALS:
    // Every reply text of the program; the connection's protocol handler sends it.
    void fglFormResponse(const QString &reply);

public Q_SLOTS:
    // Stops the reply-wait timer and removes its notice.
    void stopProtocolTimer();
    // Takes the focus back to the program's current window (a RUN child has gone).
    void activeFocus();

private:
    int m_id = 0;
    int m_pid = 0;
    QString m_firma;
    QString m_database;
    QPointer<QWidget> m_currentForm;
    QList<QPointer<QWidget>> m_forms;
    QPointer<QWidget> m_prompt;
};
