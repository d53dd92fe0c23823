/*
 * Turns Markdown into HTML by passing one string through escaping, inline rules, links, lists,
 * tables and block rules, in that order. Each pass works on the output of the one before, so later
 * patterns are written against text that already holds tags and entities. There is no parse tree:
 * the rule tables hold patterns with their replacements, while links and tables have functions of
 * their own because they need decisions a pattern can't make. markdownToHtml runs the passes, and
 * isSafeLinkTarget decides which link targets reach an href.
 */
#include "documents/text/markdownconversion.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace NYX {

namespace {

// Quotes are escaped too, because replaceLinks later puts link targets inside a quoted href
// attribute.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

struct Rule
{
    QRegularExpression pattern;
    QString replacement;
};

QRegularExpression multiLine(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::MultilineOption);
}

// Order matters here: three stars go before two and two before one, or the shorter pattern would
// split the longer marker. Fences go before inline code, which would otherwise pair the inner
// backticks of a fence. The dot doesn't match a line feed, so a lone "* " at the start of a line
// finds no partner and survives for listRules.
const QList<Rule> &leadingRules()
{
    static const QList<Rule> rules{
        {multiLine(QStringLiteral("^###### (.+)$")), QStringLiteral("<h6>\\1</h6>")},
        {multiLine(QStringLiteral("^##### (.+)$")), QStringLiteral("<h5>\\1</h5>")},
        {multiLine(QStringLiteral("^#### (.+)$")), QStringLiteral("<h4>\\1</h4>")},
        {multiLine(QStringLiteral("^### (.+)$")), QStringLiteral("<h3>\\1</h3>")},
        {multiLine(QStringLiteral("^## (.+)$")), QStringLiteral("<h2>\\1</h2>")},
        {multiLine(QStringLiteral("^# (.+)$")), QStringLiteral("<h1>\\1</h1>")},
        {QRegularExpression(QStringLiteral("\\*\\*\\*(.+?)\\*\\*\\*")),
         QStringLiteral("<strong><em>\\1</em></strong>")},
        {QRegularExpression(QStringLiteral("\\*\\*(.+?)\\*\\*")), QStringLiteral("<strong>\\1</strong>")},
        {QRegularExpression(QStringLiteral("\\*(.+?)\\*")), QStringLiteral("<em>\\1</em>")},
        {QRegularExpression(QStringLiteral("```([\\s\\S]*?)```")), QStringLiteral("<pre><code>\\1</code></pre>")},
        {QRegularExpression(QStringLiteral("`([^`]+)`")), QStringLiteral("<code>\\1</code>")},
    };
    return rules;
}

// The last rule depends on the first two: "- a" and "- b" on neighbouring lines become two li
// lines, and the run is then wrapped in a single ul.
const QList<Rule> &listRules()
{
    static const QList<Rule> rules{
        {multiLine(QStringLiteral("^- (.+)$")), QStringLiteral("<li>\\1</li>")},
        {multiLine(QStringLiteral("^\\* (.+)$")), QStringLiteral("<li>\\1</li>")},
        {QRegularExpression(QStringLiteral("((?:<li>.*</li>\\n?)+)")), QStringLiteral("<ul>\\1</ul>")},
    };
    return rules;
}

// Runs after lists and tables, whose patterns need the line feeds that the last rule here turns
// into paragraph breaks.
const QList<Rule> &trailingRules()
{
    // The source is escaped, so a quote line begins with the escaped ">".
    static const QList<Rule> rules{
        {multiLine(QStringLiteral("^&gt; (.+)$")), QStringLiteral("<blockquote>\\1</blockquote>")},
        {multiLine(QStringLiteral("^---+$")), QStringLiteral("<hr>")},
        {QRegularExpression(QStringLiteral("\\n\\n")), QStringLiteral("</p><p>")},
    };
    return rules;
}

void apply(QString &text, const QList<Rule> &rules)
{
    for (const Rule &rule : rules)
        text.replace(rule.pattern, rule.replacement);
}

// Copies the text between matches unchanged and rebuilds each link. A target that isSafeLinkTarget
// refuses leaves just its label as plain text.
QString replaceLinks(const QString &text)
{
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]+)\\]\\(([^\\)]+)\\)"));
    QString out;
    qsizetype from = 0;
    auto it = link.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(from, match.capturedStart() - from);
        const QString label = match.captured(1);
        const QString target = match.captured(2);
        if (isSafeLinkTarget(target))
            out += QStringLiteral("<a href=\"%1\">%2</a>").arg(target, label);
        else
            out += label;
        from = match.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// The pipes at both ends give empty pieces, which are skipped: "| a | b |" yields "a" and "b". A
// cell of blanks stays as an empty cell.
QStringList tableCells(const QString &line)
{
    QStringList cells;
    const QStringList pieces = line.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces)
        cells << piece.trimmed();
    return cells;
}

QString replaceTables(const QString &text)
{
    // Needs a header line, a separator line and at least one body row; the last row may end
    // without a line feed.
    static const QRegularExpression table(
        QStringLiteral("(\\|.+\\|\\n)(\\|[-:| ]+\\|\\n)((?:\\|.+\\|\\n?)+)"));
    QList<QRegularExpressionMatch> matches;
    auto it = table.globalMatch(text);
    while (it.hasNext())
        matches << it.next();

    // Matches come from the untouched text and are replaced by content, since each replacement
    // shifts the offsets in result.
    QString result = text;
    QSet<QString> replaced;
    for (const QRegularExpressionMatch &match : matches) {
        // Every occurrence of a table's text goes at its first match; a repeat finds nothing more.
        if (replaced.contains(match.captured(0)))
            continue;
        replaced.insert(match.captured(0));
        QString html = QStringLiteral("<table><thead><tr>");
        QString header = match.captured(1);
        // Drops the line feed, which would otherwise count as one more, empty header cell.
        header.chop(1);
        for (const QString &cell : tableCells(header))
            html += QStringLiteral("<th>") + cell + QStringLiteral("</th>");
        html += QStringLiteral("</tr></thead><tbody>");
        const QStringList rows = match.captured(3).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &row : rows) {
            html += QStringLiteral("<tr>");
            for (const QString &cell : tableCells(row))
                html += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</tbody></table>");
        result.replace(match.captured(0), html, Qt::CaseSensitive);
    }
    return result;
}

} // namespace

bool isSafeLinkTarget(const QString &target)
{
    QString compact;
    for (const QChar ch : target) {
        if (ch.category() == QChar::Other_Control || ch.isSpace())
            continue;
        compact += ch;
    }
    if (compact.startsWith(QLatin1Char('#')))
        return true;
    // Without a colon there is no scheme, so the address is relative; an empty target passes here
    // too.
    const qsizetype colon = compact.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return true;
    const qsizetype firstDelimiter = compact.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (firstDelimiter >= 0 && firstDelimiter < colon)
        return true; // a relative address with a colon further on
    const QString scheme = compact.left(colon).toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

QString markdownToHtml(const QString &markdown)
{
    QString html = escaped(markdown);
    apply(html, leadingRules());
    html = replaceLinks(html);
    apply(html, listRules());
    html = replaceTables(html);
    apply(html, trailingRules());
    // Source text can't start with "<" after escaping, so a leading "<" means a rule has already
    // produced a tag there.
    if (!html.startsWith(QLatin1Char('<')))
        html = QStringLiteral("<p>") + html + QStringLiteral("</p>");
    static const QRegularExpression emptyParagraph(QStringLiteral("<p>\\s*</p>"));
    // Clears the pairs left by runs of blank lines; empty input becomes "<p></p>" and so ends as
    // an empty string.
    html.remove(emptyParagraph);
    return html;
}

} // namespace NYX
