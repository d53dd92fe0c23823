/*
 * Checks the three steps of help page display: Markdown becomes an HTML fragment, the fragment is
 * set into a complete page with a light or dark style, and the Markdown source is coloured by a
 * highlighter. The conversion rows compare the whole output, so they also pin down paragraph tags
 * and line feeds that look odd but are part of the present behaviour. The page test searches for
 * single pieces, and the highlighter test looks up the colour at one character position.
 */
#include "documents/text/helppage.h"
#include "documents/text/markdownconversion.h"
#include "documents/text/markdownhighlighter.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace NYX;

class MarkdownTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markdownToHtml_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("html");
        QTest::newRow("emphasis") << "Text **bold** and *it*" << "<p>Text <strong>bold</strong> and <em>it</em></p>";
        QTest::newRow("strong em") << "***both***" << "<strong><em>both</em></strong>";
        // A blank line becomes a closing and an opening paragraph tag; the outer pair is missing
        // here because the output starts with a heading, not with text.
        QTest::newRow("heading then text") << "# Title\n\nText" << "<h1>Title</h1></p><p>Text";
        QTest::newRow("heading levels") << "###### six\n## two" << "<h6>six</h6>\n<h2>two</h2>";
        QTest::newRow("no blank, no heading") << "#Title" << "<p>#Title</p>";
        QTest::newRow("hyphen list") << "- a\n- b\n\nafter" << "<ul><li>a</li>\n<li>b</li>\n</ul>\nafter";
        QTest::newRow("asterisk item") << "* item" << "<ul><li>item</li></ul>";
        // The first asterisk pairs with the one before b as emphasis, so the line no longer counts
        // as a list item.
        QTest::newRow("asterisk item with emphasis") << "* a *b*" << "<em> a </em>b*";
        // Code spans do not shield their content from emphasis.
        QTest::newRow("emphasis inside code") << "`a*b*c`" << "<code>a<em>b</em>c</code>";
        QTest::newRow("fenced code") << "```\nx = 1\n```" << "<pre><code>\nx = 1\n</code></pre>";
        QTest::newRow("link") << "see [Hilfe](https://x.test/a?b=1&c=2)"
                              << "<p>see <a href=\"https://x.test/a?b=1&amp;c=2\">Hilfe</a></p>";
        QTest::newRow("relative and anchor links") << "[a](seite.html) [b](#top)"
                                                   << "<a href=\"seite.html\">a</a> <a href=\"#top\">b</a>";
        // The scheme is recognised in any case, while the link keeps its original spelling.
        QTest::newRow("mail link") << "[m](MAILTO:x@y.test)" << "<a href=\"MAILTO:x@y.test\">m</a>";
        // The link target ends at the first closing bracket, so the second one is left over behind
        // the link text.
        QTest::newRow("script link is text") << "[a](javascript:alert(1))" << "<p>a)</p>";
        // Browsers drop a tab inside a URL, so this target would still be read as a script link;
        // it has to be refused like the plain form.
        QTest::newRow("script link with control") << "[a](java\tscript:x)" << "<p>a</p>";
        QTest::newRow("data link is text") << "[a](data:text/html,x)" << "<p>a</p>";
        QTest::newRow("quote") << "> zitiert" << "<blockquote>zitiert</blockquote>";
        QTest::newRow("rule") << "a\n\n---" << "<p>a</p><p><hr></p>";
        QTest::newRow("html shows as text") << "<img src=x onerror=alert(1)> & \"q\""
                                            << "<p>&lt;img src=x onerror=alert(1)&gt; &amp; &quot;q&quot;</p>";
        QTest::newRow("table") << "| A | B |\n|---|:-:|\n| 1 | 2 |\n"
                               << "<table><thead><tr><th>A</th><th>B</th></tr></thead><tbody><tr><td>1</td><td>2</td>"
                                  "</tr></tbody></table>";
        QTest::newRow("two equal tables")
            << "| A |\n|---|\n| 1 |\n\n| A |\n|---|\n| 1 |\n"
            << "<table><thead><tr><th>A</th></tr></thead><tbody><tr><td>1</td></tr></tbody></table>\n"
               "<table><thead><tr><th>A</th></tr></thead><tbody><tr><td>1</td></tr></tbody></table>";
        // A double bar makes no extra cell, whereas a cell of blanks stays as an empty one. The
        // separator row may have fewer columns than the table.
        QTest::newRow("blank cell and double bar") << "| A || B |\n|---|\n|   | x |\n"
                                                   << "<table><thead><tr><th>A</th><th>B</th></tr></thead><tbody>"
                                                      "<tr><td></td><td>x</td></tr></tbody></table>";
        QTest::newRow("empty paragraph removed") << "a\n\n\n\nb" << "<p>a</p><p>b</p>";
    }

    void markdownToHtml()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, html);
        // The namespace is needed because the test method of the same name hides the free function
        // inside this class.
        QCOMPARE(NYX::markdownToHtml(markdown), html);
    }

    void helpPageFrame()
    {
        HelpPageStyle light;
        light.year = 2031;
        // The body holds %1 and %12 on purpose: they must come through untouched, although they
        // look like the place markers of QString::arg().
        const QString page = buildHelpPage(QStringLiteral("<p>50%1 und %12 bleiben</p>"), light);
        QVERIFY(page.startsWith(QStringLiteral("\n<!DOCTYPE html>")));
        QVERIFY(page.contains(QStringLiteral("<meta charset=\"UTF-8\">")));
        QVERIFY(page.contains(QStringLiteral("<p>50%1 und %12 bleiben</p>")));
        QVERIFY(page.contains(QStringLiteral("background-color: #ffffff; color: #333333;")));
        QVERIFY(page.contains(QStringLiteral("&copy; 2031 KORVEL AG")));
        QVERIFY(page.contains(QStringLiteral("<span class=\"title\">KORVEL ERP Help</span>")));
        // The two permitted matches are the body's own, %1 and the start of %12; a third would be
        // a place marker left unfilled in the frame.
        QVERIFY(!page.contains(QRegularExpression(QStringLiteral("%\\d"))) ||
                page.count(QRegularExpression(QStringLiteral("%\\d"))) == 2);

        HelpPageStyle dark;
        dark.dark = true;
        const QString darkPage = buildHelpPage(QString(), dark);
        QVERIFY(darkPage.contains(QStringLiteral("background-color: #1e1e1e; color: #d4d4d4;")));
        QVERIFY(darkPage.contains(QStringLiteral("color: #c8c8c8;\">KORVEL</span>")));
        // No year was set on this style, so the page shows the current one.
        QVERIFY(darkPage.contains(QString::number(QDate::currentDate().year())));
    }

    void highlighter_data()
    {
        QTest::addColumn<QString>("line");
        // Counted from 0 within the line; in "a **b** c", position 4 is the letter b. An empty
        // colour means that no format covers the position.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("colour");
        QTest::newRow("heading") << "## Titel" << 3 << "#569cd6";
        QTest::newRow("no blank no heading") << "##Titel" << 3 << "";
        QTest::newRow("bold") << "a **b** c" << 4 << "#ce9178";
        QTest::newRow("italic") << "a *b* c" << 3 << "#b5cea8";
        QTest::newRow("code beats bold") << "`**x**`" << 3 << "#d7ba7d";
        QTest::newRow("link") << "[a](b)" << 1 << "#3794ff";
        QTest::newRow("list mark") << "- item" << 0 << "#c586c0";
        QTest::newRow("quote") << "> q" << 2 << "#808080";
        QTest::newRow("fence") << "```cpp" << 4 << "#d7ba7d";
    }

    void highlighter()
    {
        QFETCH(QString, line);
        QFETCH(int, position);
        QFETCH(QString, colour);
        QTextDocument document(line);
        MarkdownHighlighter highlighter(&document);
        // Called directly because no event loop runs here, and the formats must exist before they
        // are read.
        highlighter.rehighlight();
        QString found;
        const auto formats = document.firstBlock().layout()->formats();
        for (const QTextLayout::FormatRange &range : formats) {
            // A range ends before start + length. When ranges overlap, the last one in the list
            // decides.
            if (position >= range.start && position < range.start + range.length)
                found = range.format.foreground().color().name();
        }
        QCOMPARE(found, colour);
    }
};

QTEST_GUILESS_MAIN(MarkdownTest)
#include "tst_markdown.moc"
