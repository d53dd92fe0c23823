/*
 * Sends each console message of the web page to stderr as one line with level, text, source and
 * line number, flushed at once.
 */
#include "dashboard/olap/olappage.h"

#include <cstdio>

void OlapPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                        int lineNumber, const QString &sourceID)
{
    const char *tag = level == ErrorMessageLevel ? "ERR" : level == WarningMessageLevel ? "WRN" : "LOG";
    std::fprintf(stderr, ">>> OlapJS[%s] %s (%s:%d)\n", tag, qPrintable(message), qPrintable(sourceID),
                 lineNumber);
    std::fflush(stderr);
}
