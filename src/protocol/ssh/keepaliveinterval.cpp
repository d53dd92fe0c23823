/*
 * Turns the stored setting into an interval that the shell loop can use directly: "5" becomes 10,
 * "9000" becomes 600.
 */
#include "protocol/ssh/keepaliveinterval.h"

#include "core/settings/localsettings.h"

#include <algorithm>

namespace NYX {

int keepAliveSecondsFromSetting(const QString &storedText)
{
    const int seconds = storedText.toInt(); // text that is no number reads as 0
    if (seconds > 0)
        return std::clamp(seconds, keepAliveMinSeconds, keepAliveMaxSeconds);
    // The second test is needed because "0" and "abc" read as 0 too.
    if (seconds == 0 && storedText.isEmpty())
        return keepAliveDefaultSeconds;
    return 0;
}

int keepAliveSeconds()
{
    return keepAliveSecondsFromSetting(
        readLocalSetting(QStringLiteral("ssh"), QStringLiteral("keepalive_seconds")));
}

} // namespace NYX
