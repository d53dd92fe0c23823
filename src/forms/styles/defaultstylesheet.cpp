/*
 * Picks one of two slots by the current theme and fills it if needed; the optional marks a slot as
 * built even when its text is empty.
 */
#include "forms/styles/defaultstylesheet.h"

#include "core/files/xmldocumentcache.h"
#include "forms/styles/xml2style.h"
#include "appearance/theme/themeflag.h"

#include <array>
#include <optional>

QString defaultStyleSheet()
{
    static std::array<std::optional<QString>, 2> byTheme; // light, dark
    std::optional<QString> &entry = byTheme[themeIsDark() ? 1 : 0];
    if (!entry)
        entry = styleSheetFromDocument(loadXmlDocumentCached(QString::fromLatin1(defaultStyleDocumentPath)));
    return *entry;
}
