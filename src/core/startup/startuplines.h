#pragma once

#include <QStringList>

namespace NYX {

// The build's source revision: eight hexadecimal digits fixed when the build was configured.
const char *sourceRevision();

// The two "[STARTUP]" lines of a start: time, process id, working folder and arguments; the program
// file's path, modification time and size, and the source revision. Flushed.
void writeStartLines(const QStringList &arguments);

// "--- <local date and time> ---", written every 10 s while the client runs. Flushed.
void writeTimestampLine();

} // namespace NYX
