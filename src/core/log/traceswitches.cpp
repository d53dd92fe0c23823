#include "core/log/traceswitches.h"

#include <QtGlobal>

namespace NYX {

namespace {

bool setAndNotEmpty(const char *variable)
{
    return !qEnvironmentVariableIsEmpty(variable);
}

} // namespace

// Each switch is a function-local static: read from the environment on first use, once, thread-safe.

bool protoTraceEnabled()
{
    static const bool on = setAndNotEmpty("NYX_PROTOTRACE");
    return on;
}

bool keyTraceEnabled()
{
    static const bool on = setAndNotEmpty("NYX_KEYTRACE");
    return on;
}

bool fieldTraceEnabled()
{
    static const bool on = setAndNotEmpty("NYX_FIELDTRACE");
    return on;
}

bool menuTraceEnabled()
{
    static const bool on = setAndNotEmpty("NYX_MENUTRACE");
    return on;
}

bool mdiRuninfoLogEnabled()
{
    static const bool on = qEnvironmentVariableIsSet("NYX_MDI_RUNINFO_LOG");
    return on;
}

} // namespace NYX
