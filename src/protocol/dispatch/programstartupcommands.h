#pragma once

#include "protocol/xml/xmlnode.h"

#include <QString>

class DispatchHost;

// The commands that prepare a started 4GL program: PROGRAMSTARTUP (environment, program name, the
// program's style, tool-bar, action, colour, icon and shortcut documents, a placeholder window),
// SETAPPLICATIONLAUNCHERXML (one launcher document) and CALL (a file or folder dialog). Runs on the
// protocol worker thread; the screen controller is reached by queued calls only.
class ProgramStartupCommands
{
public:
    explicit ProgramStartupCommands(DispatchHost &host);

    void programStartup(const XmlElement &element);
    void setApplicationLauncherXml(const XmlElement &element);
    void call(const XmlElement &element);

private:
    void deliverProgramDocuments(const QString &programName);

    DispatchHost &m_host;
};
