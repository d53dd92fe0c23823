/*
 * Brings field names to one spelling, so that a list filled through it holds no name twice.
 */
#include "screen/util/fieldnames.h"

namespace NYX {

namespace {
const QLatin1StringView kFormonlyPrefix("formonly.");
}

QString normalizeFieldName(const QString &name)
{
    QString normalized = name.trimmed().toLower();
    // Works only after the lower-casing above: " FormOnly.Name " ends as "name".
    if (normalized.startsWith(kFormonlyPrefix))
        normalized = normalized.mid(kFormonlyPrefix.size()).trimmed();
    return normalized;
}

void appendFieldNameOnce(QStringList &names, const QString &name)
{
    const QString normalized = normalizeFieldName(name);
    if (!normalized.isEmpty() && !names.contains(normalized))
        names.append(normalized);
}

} // namespace NYX
