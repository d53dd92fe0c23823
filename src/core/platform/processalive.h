#pragma once

#include <QtGlobal>

namespace NYX::Platform {

// Whether the process with this id still runs. A process that exists but may not be signalled counts as
// running; a zombie (ended, not yet reaped) counts as gone.
bool processAlive(qint64 pid);

} // namespace NYX::Platform
