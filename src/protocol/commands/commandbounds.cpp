#include "protocol/commands/commandbounds.h"

#include "protocol/xml/xmlnode.h"

#include <array>
#include <utility>

QString CommandBounds::violation(const XmlElement &command)
{
    static const std::array<std::pair<QString, int>, 2> bounds{{
        {QStringLiteral("ARRCOUNT"), maxArrayRows},
        {QStringLiteral("CONTEXT"), maxContextIndex},
    }};
    for (const auto &[name, bound] : bounds) {
        if (!command.hasAttribute(name)) {
            continue;
        }
        // Read as the handlers read it: a text that is no number is 0, one beyond int as well.
        const qlonglong value = command.attribute(name).toInt();
        if (value > bound) {
            return QStringLiteral("%1=%2 is above %3").arg(name).arg(value).arg(bound);
        }
    }
    return QString();
}
