#pragma once

#include "protocol/xml/xmlnode.h"

#include <QString>

class DispatchHost;

// The PROGRAMSTOP command of the dispatcher: a program that ended with a non-zero exit code leaves its
// error lines in "error.log" in the working folder, an incident of kind "4glabort" and a warning box
// (queued on its screen controller). Nothing is sent to the server. Dropping the program's controller is
// the worker's step after the dispatcher returns.
class ProgramStop
{
public:
    explicit ProgramStop(DispatchHost &host);

    void handle(const XmlElement &element);

    // The file that receives the error lines: "error.log" in the working folder.
    static QString errorLogPath();

    // The incident's detail and the box's title for the exit code, server version summary, company,
    // database and error text.
    static QString incidentDetail(int exitCode, const QString &serverSummary, const QString &firma,
                                  const QString &database, const QString &errorText);
    static QString dialogTitle(const QString &serverSummary);

private:
    DispatchHost &m_host;
};
