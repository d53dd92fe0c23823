/*
 * Wraps an HTML body in a complete help page with style sheet, header and footer. buildHelpPage()
 * picks the colours for the light or dark theme, fills the logo template first and then hands the
 * logo, the body and the other values to the page template. Both templates go through
 * fillPlaceholders(), where the number after the % is the one-based position in the value list, so
 * a template and its list must be changed together.
 */
#include "documents/text/helppage.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

namespace NYX {

namespace {

// The placeholders %1 to %14 are filled from the list in buildHelpPage(), and some stand here
// several times. A % without a digit behind it, as in "100%;", is plain text, so the style sheet
// needs no escaping; a digit directly after a % would make it a placeholder. The blue #0066cc
// written out here is the same in both themes.
constexpr auto kPageTemplate = R"(
<!DOCTYPE html>
<html>
<head>
<meta charset="UTF-8">
<style>
* { box-sizing: border-box; margin: 0; padding: 0; }
html, body { height: 100%; }
body { font-family: 'Open Sans', 'Segoe UI', Arial, sans-serif; font-size: 10pt; background-color: %1; color: %2; line-height: 1.6; display: flex; flex-direction: column; min-height: 100%; }
.help-header { background-color: %9; border-bottom: 2px solid #0066cc; padding: 8px 15px; display: flex; align-items: center; justify-content: space-between; flex-shrink: 0; }
.help-header .title { font-size: 11pt; font-weight: 600; color: #0066cc; }
.help-content { flex: 1; padding: 20px 25px; overflow: auto; }
.help-footer { background-color: %10; border-top: 1px solid %6; padding: 8px 15px; display: flex; justify-content: space-between; font-size: 9pt; color: %2; opacity: 0.8; flex-shrink: 0; }
.help-footer a { color: #0066cc; text-decoration: none; }
.help-footer a:hover { text-decoration: underline; }
h1, h2, h3, h4, h5, h6 { color: %3; margin-top: 1.2em; margin-bottom: 0.5em; }
h1 { font-size: 1.6em; border-bottom: 2px solid #0066cc; padding-bottom: 0.3em; margin-top: 0; }
h2 { font-size: 1.3em; border-bottom: 1px solid %6; padding-bottom: 0.2em; }
h3 { font-size: 1.15em; color: #0066cc; }
p { margin-bottom: 0.8em; }
a { color: %4; text-decoration: none; }
a:hover { text-decoration: underline; }
code { background-color: %5; padding: 2px 6px; border-radius: 3px; font-family: 'Consolas', 'Monaco', monospace; font-size: 0.95em; }
pre { background-color: %5; padding: 12px; border-radius: 5px; overflow-x: auto; border: 1px solid %6; margin: 1em 0; }
pre code { padding: 0; background-color: transparent; }
table { border-collapse: collapse; width: 100%; margin: 1em 0; }
th, td { border: 1px solid %6; padding: 8px 12px; text-align: left; }
th { background-color: #0066cc; color: white; font-weight: bold; }
tr:nth-child(even) { background-color: %5; }
ul, ol { padding-left: 2em; margin-bottom: 1em; }
li { margin: 0.3em 0; }
blockquote { border-left: 4px solid %7; margin: 1em 0; padding: 0.5em 1em; background-color: %5; font-style: italic; }
hr { border: none; border-top: 1px solid %6; margin: 1.5em 0; }
</style>
</head>
<body>
<div class="help-header">%11<span class="title">KORVEL ERP Help</span></div>
<div class="help-content">%8</div>
<div class="help-footer"><span>&copy; %12 KORVEL AG</span><a href="%13">%14</a></div>
</body>
</html>
)";

// The numbers %1 to %3 are this template's own, unrelated to those of the page template. The
// adjacent literals join into one line without breaks.
constexpr auto kLogoTemplate =
    R"(<span style="font-family: Arial, sans-serif; font-weight: bold; font-size: 16pt; color: %1;">KORVEL</span>)"
    R"(<sup style="font-size: 8pt; color: %1;">AG</sup>&nbsp;<span style="color: %2; font-size: 14pt;">&#9644;</span>)"
    R"(<span style="color: %3; font-size: 10pt;">&#9612;&#9612;</span>)";

QString htmlEscaped(const QString &text)
{
    // Double quotes are escaped as well, which a value inside the quoted href needs.
    return text.toHtmlEscaped();
}

// Replaces every %N of the template in one pass, so a value is never read for placeholders again.
QString fillPlaceholders(const QString &templ, const QStringList &values)
{
    // Takes all the digits, so "%10" is placeholder 10 and not %1 followed by a 0.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+)"));
    QString out;
    // The extra room for the values only saves reallocations; longer values still fit.
    out.reserve(templ.size() + 4096);
    qsizetype from = 0;
    auto it = placeholder.globalMatch(templ);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(templ).mid(from, match.capturedStart() - from);
        const int index = match.captured(1).toInt();
        // Number 10 reads values.at(9). A number outside the list, such as %0, or %15 with 14
        // values, stays as it is written.
        out += index >= 1 && index <= values.size() ? values.at(index - 1) : match.captured(0);
        from = match.capturedEnd();
    }
    // Without any match this is the whole template.
    out += QStringView(templ).mid(from);
    return out;
}

} // namespace

QString defaultHelpWebsiteUrl()
{
    return QStringLiteral("https://www.korvel.de/");
}

QString buildHelpPage(const QString &body, const HelpPageStyle &style)
{
    const bool dark = style.dark;
    const QString logo = fillPlaceholders(QString::fromUtf8(kLogoTemplate),
                                          {dark ? QStringLiteral("#c8c8c8") : QStringLiteral("#333333"),
                                           dark ? QStringLiteral("#4a6fa5") : QStringLiteral("#0066cc"),
                                           QStringLiteral("#e5a833")});
    // A year of zero or less means the current one.
    const int year = style.year > 0 ? style.year : QDate::currentDate().year();
    const QString url = style.websiteUrl.isEmpty() ? defaultHelpWebsiteUrl() : style.websiteUrl;
    QString shownUrl = url;
    // Only the visible text of the link is shortened, by its scheme and one closing slash; the
    // href keeps the full address.
    shownUrl.remove(QRegularExpression(QStringLiteral("^https?://"))).remove(QRegularExpression(QStringLiteral("/$")));

    // Position decides: an entry inserted in the middle shifts those after it to other
    // placeholders. body goes in unescaped, so the caller must pass finished HTML, while the two
    // address values are escaped here.
    const QStringList values{
        dark ? QStringLiteral("#1e1e1e") : QStringLiteral("#ffffff"), // %1 page background
        dark ? QStringLiteral("#d4d4d4") : QStringLiteral("#333333"), // %2 text
        dark ? QStringLiteral("#ffffff") : QStringLiteral("#000000"), // %3 headings
        dark ? QStringLiteral("#3794ff") : QStringLiteral("#0066cc"), // %4 links
        dark ? QStringLiteral("#2d2d30") : QStringLiteral("#f5f5f5"), // %5 code, quotes, even rows
        dark ? QStringLiteral("#3e3e42") : QStringLiteral("#dddddd"), // %6 borders
        dark ? QStringLiteral("#3794ff") : QStringLiteral("#0066cc"), // %7 quote bar
        body,                                                          // %8
        dark ? QStringLiteral("#252526") : QStringLiteral("#f8f8f8"), // %9 header
        dark ? QStringLiteral("#252526") : QStringLiteral("#f0f0f0"), // %10 footer
        logo,                                                          // %11
        QString::number(year),                                         // %12
        htmlEscaped(url),                                              // %13
        htmlEscaped(shownUrl),                                         // %14
    };
    return fillPlaceholders(QString::fromUtf8(kPageTemplate), values);
}

} // namespace NYX
