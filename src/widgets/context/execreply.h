#pragma once

#include <QString>

// The reply of a start-menu command: TRIGGERED with the ID "EXEC" and the command as PROGRAMNAME, one
// line, the command escaped as an attribute value.
QString execReply(const QString &command);
