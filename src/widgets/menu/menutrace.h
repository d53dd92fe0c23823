#pragma once

#include <QString>

class QWidget;

// The "MENUTRACE" lines of the menus (switched on by NYX_MENUTRACE): written to the standard error
// stream in the local 8-bit encoding and flushed at once.

// Writes "MENUTRACE <hh:mm:ss.zzz> " followed by the text and a line feed; nothing while the trace is off.
void writeMenuTrace(const QString &text);

// How a trace line names a widget: "(none)"; a button as "QPushButton['&Neu' hidden disabled]"; any
// other widget as its class name and "[object name]" when it has one.
QString menuTraceText(const QWidget *widget);
