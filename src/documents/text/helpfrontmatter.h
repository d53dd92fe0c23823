#pragma once

#include <QDate>
#include <QString>

namespace NYX {

// A help page's Markdown file split into its front matter and its source.
struct HelpPageFile
{
    QString source;   // the Markdown below the front matter (the whole text without one)
    QString title;    // "bez:", else "title:"; empty when neither has a value
    QString keywords; // "keywords:"; empty when absent
};

// What the help editor sends about one page.
struct HelpPageHeader
{
    QString helpId;
    QString title;
    QString kind;
    QString language;
    QString keywords;
    QDate updated;
};

// Splits a help page file: a text beginning with "---" has a front matter up to the next "---" (searched
// from the fourth character on); its source is the rest, trimmed. Without a closing marker the whole text
// is the source.
HelpPageFile parseHelpPageFile(const QString &text);

// The help page file: the front matter (nr_hilfe, bez, satzart in upper case, lang, keywords when not
// empty, updated), an empty line, then the source unchanged.
QString buildHelpPageFile(const HelpPageHeader &header, const QString &source);

// "de" for "d", "en" for "e", "fr", "it", "es", "pt" for "f", "i", "s", "p"; anything else lower-cased.
QString normalizedHelpLanguage(const QString &language);

// "$NHELP/md_<language>/<helpId>.md", and the HTML page beside it ("/html_", ".html").
QString helpMarkdownPath(const QString &language, const QString &helpId);
QString helpHtmlPath(const QString &markdownPath);

} // namespace NYX
