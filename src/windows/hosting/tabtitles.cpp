/*
 * Shortens a tab's title in steps, each pass cutting further into the previous pass's text.
 */
#include "windows/hosting/tabtitles.h"

namespace NYX::TabTitles {

namespace {

const QLatin1StringView kPartSeparator(" - ");

} // namespace

QString shortened(const QString &title, int pass)
{
    if (pass <= 0)
        return title;
    QString text = title;
    const qsizetype separator = text.indexOf(kPartSeparator);
    if (separator >= 0)
        text = text.left(separator);
    text = text.trimmed();
    if (pass == 1)
        return text;
    // "Open Orders - List" is "Open Orders" after pass 1 and "Open" here.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank >= 0 ? text.left(blank) : text;
}

} // namespace NYX::TabTitles
