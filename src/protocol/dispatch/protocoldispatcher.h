#pragma once

#include "protocol/dispatch/filetransfer.h"
#include "protocol/dispatch/frontcalldispatcher.h"
#include "protocol/dispatch/programstartupcommands.h"
#include "protocol/dispatch/programstop.h"
#include "protocol/dispatch/settingsuploadstate.h"
#include "protocol/xml/xmlnode.h"

class DispatchHost;

// The protocol handler's own dispatcher (behind ProtocolHandler::outputTree, which writes the function
// trace): every command of an envelope that
// the shared parser declined comes here. With a current screen controller it stops the controller's
// reply-wait timer and hands the command, by its exact name, to the program start-up commands, the file
// transfer, the frontcall dispatch or the program stop; UIOPTION and unknown names are dropped quietly.
// One per protocol handler; runs on its worker thread.
class ProtocolDispatcher
{
public:
    explicit ProtocolDispatcher(DispatchHost &host);

    void dispatch(const XmlNode &domNode);

    FrontcallDispatcher &frontcalls() { return m_frontcalls; }
    FileTransfer &fileTransfer() { return m_files; }
    SettingsUploadState &settingsUpload() { return m_upload; }

private:
    using Command = void (ProtocolDispatcher::*)(const XmlElement &);
    struct CommandEntry
    {
        const char *name;
        Command command;
    };
    static const CommandEntry commands[];

    void programStartup(const XmlElement &element) { m_startup.programStartup(element); }
    void setApplicationLauncherXml(const XmlElement &element)
    {
        m_startup.setApplicationLauncherXml(element);
    }
    void file(const XmlElement &element) { m_files.receiveFile(element); }
    void requestFile(const XmlElement &element) { m_files.requestFile(element); }
    void call(const XmlElement &element) { m_startup.call(element); }
    void frontcall(const XmlElement &element) { m_frontcalls.dispatch(element); }
    void uiOption(const XmlElement &element);
    void programStop(const XmlElement &element) { m_stop.handle(element); }

    DispatchHost &m_host;
    SettingsUploadState m_upload;
    ProgramStartupCommands m_startup;
    FileTransfer m_files;
    FrontcallDispatcher m_frontcalls;
    ProgramStop m_stop;
};
