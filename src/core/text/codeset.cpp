/*
 * Decides whether a locale names UTF-8, working on views into the caller's text without copying
 * it.
 */
#include "core/text/codeset.h"

namespace NYX {

namespace {

constexpr QLatin1StringView kInformixUtf8CodeSet("57372");

} // namespace

bool isUtf8CodeSet(const QString &locale)
{
    QStringView codeSet(locale);
    // "de_DE.UTF-8@euro" becomes "UTF-8@euro" here and "UTF-8" after the cut at "@"; a bare "utf8"
    // passes through both steps unchanged.
    const qsizetype dot = codeSet.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        codeSet = codeSet.mid(dot + 1);
    const qsizetype at = codeSet.indexOf(QLatin1Char('@'));
    if (at >= 0)
        codeSet = codeSet.left(at);
    return codeSet.compare(QLatin1StringView("utf8"), Qt::CaseInsensitive) == 0 ||
           codeSet.compare(QLatin1StringView("utf-8"), Qt::CaseInsensitive) == 0 ||
           codeSet == kInformixUtf8CodeSet;
}

} // namespace NYX
