/*
 * Converts between a help page file and its parts, and derives the paths and language codes such
 * files use. buildHelpPageFile() writes a marker, "key: value" lines, a second marker and the
 * source; parseHelpPageFile() reads that form back, but takes only the keywords and the title from
 * the header lines. The functions work on strings alone and touch no file.
 */
#include "documents/text/helpfrontmatter.h"

#include <QStringList>

namespace NYX {

namespace {

const QString kMarker = QStringLiteral("---");

// The trimmed value of the first line "key:..." of the front matter; empty when absent or blank.
QString frontMatterValue(const QString &frontMatter, const QString &key)
{
    const QStringList lines = frontMatter.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // key includes its colon. The first matching line decides, even if its value is blank.
        if (trimmed.startsWith(key))
            return trimmed.mid(key.size()).trimmed();
    }
    return QString();
}

} // namespace

HelpPageFile parseHelpPageFile(const QString &text)
{
    HelpPageFile page;
    // Both early returns below leave the whole text as the source, untrimmed.
    page.source = text;
    if (!text.startsWith(kMarker))
        return page;
    const qsizetype end = text.indexOf(kMarker, kMarker.size());
    if (end < 0)
        return page;
    const QString frontMatter = text.mid(kMarker.size(), end - kMarker.size());
    page.source = text.mid(end + kMarker.size()).trimmed();
    page.keywords = frontMatterValue(frontMatter, QStringLiteral("keywords:"));
    page.title = frontMatterValue(frontMatter, QStringLiteral("bez:"));
    if (page.title.isEmpty())
        page.title = frontMatterValue(frontMatter, QStringLiteral("title:"));
    return page;
}

QString buildHelpPageFile(const HelpPageHeader &header, const QString &source)
{
    QString text;
    text += kMarker + QLatin1Char('\n');
    text += QStringLiteral("nr_hilfe: ") + header.helpId + QLatin1Char('\n');
    text += QStringLiteral("bez: ") + header.title + QLatin1Char('\n');
    text += QStringLiteral("satzart: ") + header.kind.toUpper() + QLatin1Char('\n');
    text += QStringLiteral("lang: ") + header.language + QLatin1Char('\n');
    if (!header.keywords.isEmpty())
        text += QStringLiteral("keywords: ") + header.keywords + QLatin1Char('\n');
    // An invalid date leaves the value empty.
    text += QStringLiteral("updated: ") + header.updated.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\n');
    text += kMarker + QLatin1Char('\n');
    // parseHelpPageFile() trims this empty line off again, along with white space at the start and
    // end of the source.
    text += QLatin1Char('\n');
    return text + source;
}

QString normalizedHelpLanguage(const QString &language)
{
    // "D" and "DE" both give "de"; "nl" stays "nl".
    const QString lower = language.toLower();
    static const QList<std::pair<QString, QString>> codes{
        {QStringLiteral("d"), QStringLiteral("de")}, {QStringLiteral("e"), QStringLiteral("en")},
        {QStringLiteral("f"), QStringLiteral("fr")}, {QStringLiteral("i"), QStringLiteral("it")},
        {QStringLiteral("s"), QStringLiteral("es")}, {QStringLiteral("p"), QStringLiteral("pt")},
    };
    for (const auto &[code, name] : codes) {
        if (lower == code)
            return name;
    }
    return lower;
}

QString helpMarkdownPath(const QString &language, const QString &helpId)
{
    // This form of arg() fills both places at once, so a "%2" inside language stays text. "$NHELP"
    // is not expanded here.
    return QStringLiteral("$NHELP/md_%1/%2.md").arg(language, helpId);
}

QString helpHtmlPath(const QString &markdownPath)
{
    QString path = markdownPath;
    // "$NHELP/md_de/100.md" becomes "$NHELP/html_de/100.html".
    path.replace(QLatin1String("/md_"), QLatin1String("/html_"));
    path.replace(QLatin1String(".md"), QLatin1String(".html"));
    return path;
}

} // namespace NYX
