#pragma once

#include <QString>
#include <QtGlobal>

namespace NYX {

// The Qt message handler: one line per message in the stderr log with the prefixes "Debug: ",
// "Warning: ", "Critical1: ", "Info: " and "Fatal: ". A fatal message shows the fatal box once per process
// and aborts. Warnings and critical messages that repeat within the session become one incident each.
void qtMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Counts a warning or critical message; the one that reaches its threshold is filed on the GUI thread as
// an incident of kind "qtwarning".
void trackRepeatedQtMessage(QtMsgType type, const QString &message);

// The main window tells the handler that it exists and whether its debug switch is on; while it is, the
// log is flushed within a few milliseconds of every message.
void setMessageHandlerMainWindow(bool exists, bool debugMode);

// Where the repeated-message incident takes the recent protocol exchanges from (the protocol trace ring).
using ProtocolTraceDump = QString (*)();
void setProtocolTraceDump(ProtocolTraceDump dump);

} // namespace NYX
