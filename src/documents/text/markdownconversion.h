#pragma once

#include <QString>

namespace NYX {

// The HTML body of a help page written in Markdown: headings, emphasis, fenced and inline code, links,
// lists, tables, quotes, rules and paragraphs, by a fixed sequence of replacements. The source is escaped
// first, so HTML typed into it shows as text, and only web, mail, relative and in-page links become links.
QString markdownToHtml(const QString &markdown);

// Whether a link target may become a link: http, https, mailto, a relative address or "#...". The scheme
// is compared without regard to case, with control characters and blanks inside it ignored.
bool isSafeLinkTarget(const QString &target);

} // namespace NYX
