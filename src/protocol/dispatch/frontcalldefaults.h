#pragma once

#include "protocol/dispatch/frontcallcall.h"

#include <QString>

// Parameters with a default of their own: the default applies only when the list is shorter than the
// position plus one; a parameter that is present but empty is used unchanged.
namespace FrontcallDefaults {

inline QString text(const FrontcallCall &call, int position, const QString &fallback)
{
    return position < call.parameterCount() ? call.parameter(position) : fallback;
}

inline int number(const FrontcallCall &call, int position, int fallback)
{
    return position < call.parameterCount() ? call.intParameter(position) : fallback;
}

} // namespace FrontcallDefaults
