/*
 * Sets up one text format per Markdown element and pairs each with a pattern in m_rules. Qt calls
 * highlightBlock for a block of text, which runs the rules in list order, so the order of the list
 * decides which format wins where matches overlap.
 */
#include "documents/text/markdownhighlighter.h"

#include <QColor>
#include <QFont>

namespace NYX {

MarkdownHighlighter::MarkdownHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    m_headingFormat.setForeground(QColor(QStringLiteral("#569cd6")));
    m_headingFormat.setFontWeight(QFont::Bold);
    m_boldFormat.setForeground(QColor(QStringLiteral("#ce9178")));
    m_boldFormat.setFontWeight(QFont::Bold);
    m_italicFormat.setForeground(QColor(QStringLiteral("#b5cea8")));
    m_italicFormat.setFontItalic(true);
    m_codeFormat.setForeground(QColor(QStringLiteral("#d7ba7d")));
    m_codeFormat.setFontFamilies({QStringLiteral("Consolas"), QStringLiteral("Monaco"), QStringLiteral("monospace")});
    m_linkFormat.setForeground(QColor(QStringLiteral("#3794ff")));
    m_linkFormat.setFontUnderline(true);
    m_listFormat.setForeground(QColor(QStringLiteral("#c586c0")));
    m_quoteFormat.setForeground(QColor(QStringLiteral("#808080")));
    m_quoteFormat.setFontItalic(true);

    // The rules hold copies of the formats, so these must be complete before this point. The
    // lookarounds in the italic pattern keep it off the stars of "**bold**".
    m_rules = {
        {QRegularExpression(QStringLiteral("^#{1,6}\\s+.+$")), m_headingFormat},
        {QRegularExpression(QStringLiteral("\\*\\*[^*]+\\*\\*")), m_boldFormat},
        {QRegularExpression(QStringLiteral("(?<!\\*)\\*[^*]+\\*(?!\\*)")), m_italicFormat},
        {QRegularExpression(QStringLiteral("`[^`]+`")), m_codeFormat},
        {QRegularExpression(QStringLiteral("\\[.+\\]\\(.+\\)")), m_linkFormat},
        {QRegularExpression(QStringLiteral("^\\s*[-*+]\\s+")), m_listFormat},
        {QRegularExpression(QStringLiteral("^>\\s+.+$")), m_quoteFormat},
        {QRegularExpression(QStringLiteral("^```.*$")), m_codeFormat},
    };
}

void MarkdownHighlighter::highlightBlock(const QString &text)
{
    // setFormat replaces the earlier format instead of merging with it: in "# a `b`" the heading
    // format covers the line, then the code format takes over "`b`".
    for (const Rule &rule : std::as_const(m_rules)) {
        auto it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            setFormat(int(match.capturedStart()), int(match.capturedLength()), rule.format);
        }
    }
}

} // namespace NYX
