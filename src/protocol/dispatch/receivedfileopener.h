#pragma once

#include "protocol/dispatch/frontcallfamily.h"
#include "protocol/dispatch/heldfilewait.h"

#include <QString>

#include <functional>

class DispatchHost;
class FrontcallCall;
class QObject;

// The frontcall "ui.nyx.execute" (file name): opens a file the program put into the exchange folder.
// Office documents and spreadsheets are opened with the desktop's program and the worker waits until the
// user has finished with them, so that the program's next command fetches the edited file; text files go
// to the client's text editor, which answers when it is closed; other documents are opened without
// waiting. Only files inside the exchange folder (links and ".." resolved) or files the user picked are
// opened, and only documents: programs and scripts are refused. Every refused or failed opening answers
// "0" and shows "Could not open file: %1".
class ReceivedFileOpener : public FrontcallFamily
{
public:
    // How long the worker waits for the GUI thread to hand the file to the desktop, and the slices in
    // which the held wait sleeps (so that it ends soon after the connection stops).
    static constexpr int openTimeoutMs = 5000;
    static constexpr int sleepSliceMs = 100;

    // Hands the absolute path to the desktop; true when a program took it. The default runs
    // openLocalFileWithDesktop on the controller's (GUI) thread; controller may be null.
    using Opener = std::function<bool(QObject *controller, const QString &absolutePath)>;

    explicit ReceivedFileOpener(Opener opener = {}, HeldFileWait::Sleep sleep = {});

    void registerFunctions(FrontcallRegistry &registry) override;

    void execute(FrontcallCall &call);
    // Opens the file of that name in the exchange folder; with waitForFinish 1 returns only when the
    // wait has ended. Sets lastOpenResult (and the host's execute status).
    void executeFile(DispatchHost &host, int waitForFinish, const QString &fileName);
    bool lastOpenResult() const { return m_lastOpenResult; }

    // How the file of that name is handled, by its suffix (letter case significant).
    enum class Kind { OpenAndWait, TextEditor, Open };
    static Kind kindOf(const QString &fileName);

    static bool openOnGuiThread(QObject *controller, const QString &absolutePath);

private:
    bool sleepUnlessStopped(const DispatchHost &host, int seconds) const;

    Opener m_opener;
    HeldFileWait::Sleep m_sleep;
    bool m_lastOpenResult = false;
};
