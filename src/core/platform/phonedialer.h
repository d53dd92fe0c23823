#pragma once

#include <QString>

namespace NYX::Platform {

// Dials a telephone number with the desktop's handler of "tel:" addresses (a softphone or a telephony
// bridge), started detached so the client never waits for the call. Steps and failures go to the debug
// log as "[TAPI3LIB] Debug: ..." and "[TAPI3LIB] Error: ..." lines.
class PhoneDialer
{
public:
    // The number as it is dialled: every "+" becomes "000".
    static QString dialledNumber(const QString &number);

    // Places the call; false when no handler was found or it did not start.
    static bool dialNumber(const QString &number);
};

} // namespace NYX::Platform
