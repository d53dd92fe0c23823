/*
 * Brings field names into one comparable form and cuts subscripts out of them.
 */
#include "core/text/fieldnames.h"

namespace NYX {

namespace {
const QLatin1StringView kFormonlyPrefix("formonly.");
}

QString normalizeFieldName(const QString &name)
{
    // Lower case comes before the prefix test, so "FORMONLY. Name" also matches and ends as
    // "name".
    QString normalized = name.trimmed().toLower();
    if (normalized.startsWith(kFormonlyPrefix))
        normalized = normalized.mid(kFormonlyPrefix.size()).trimmed();
    return normalized;
}

void appendFieldNameOnce(QStringList &names, const QString &name)
{
    const QString normalized = normalizeFieldName(name);
    // The comparison finds duplicates only among entries that are normalised themselves.
    if (!normalized.isEmpty() && !names.contains(normalized))
        names.append(normalized);
}

QString withoutSubscript(const QString &name)
{
    const qsizetype open = name.indexOf(u'[');
    // Covers both no bracket (-1) and a leading one (0). Only the first subscript is cut:
    // "a[1].b[2]" gives "a.b[2]".
    if (open <= 0)
        return name;
    const qsizetype close = name.indexOf(u']', open);
    if (close < 0)
        return name;
    return name.left(open) + name.mid(close + 1);
}

} // namespace NYX
