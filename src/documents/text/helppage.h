#pragma once

#include <QString>

namespace NYX {

// How a help page is framed: theme, the year in its footer and the maker's site the footer links to.
struct HelpPageStyle
{
    bool dark = false;
    int year = 0;          // four digits; 0 means the current year
    QString websiteUrl;    // empty means defaultHelpWebsiteUrl()
};

// The maker's site the footer links to when no setting names another.
QString defaultHelpWebsiteUrl();

// The complete help page (HTML5, UTF-8) around an HTML body: header with logo and title, the body as it
// is, footer with year and link, and a style sheet in the colours of the chosen theme.
QString buildHelpPage(const QString &body, const HelpPageStyle &style);

} // namespace NYX
