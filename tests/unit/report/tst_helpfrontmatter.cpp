/*
 * Checks how a help page file is split into front matter and Markdown, and how it is put together
 * again. Parsing yields the body, a title and keywords, and hands the text back unchanged when no
 * complete front matter block is found. Building writes the header keys in a fixed order ahead of
 * the body. Language codes and the paths of Markdown and HTML pages are checked as plain string
 * conversions, without touching any file.
 */
#include "documents/text/helpfrontmatter.h"

#include <QTest>

using namespace NYX;
using namespace Qt::StringLiterals;

class HelpFrontMatterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("keywords");
        QTest::newRow("no front matter") << "# Hilfe\nText" << "# Hilfe\nText" << "" << "";
        QTest::newRow("front matter") << "---\nnr_hilfe: A1\nbez:  Kunden \nkeywords: a, b\n---\n\n# H\n"
                                      << "# H" << "Kunden" << "a, b";
        QTest::newRow("no closing marker") << "---\nbez: x\n# H" << "---\nbez: x\n# H" << "" << "";
        // The line after an empty bez is not taken for its value, so the title stays empty.
        QTest::newRow("empty bez, no title") << "---\nbez:\nnext line\n---\nS" << "S" << "" << "";
        QTest::newRow("title without bez") << "---\ntitle: Alt\n---\nS" << "S" << "Alt" << "";
        QTest::newRow("empty bez falls back to title") << "---\nbez: \ntitle: T\n---\nS" << "S" << "T" << "";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, source);
        QFETCH(QString, title);
        QFETCH(QString, keywords);
        const HelpPageFile page = parseHelpPageFile(text);
        QCOMPARE(page.source, source);
        QCOMPARE(page.title, title);
        QCOMPARE(page.keywords, keywords);
    }

    void buildWritesTheKeysInOrder()
    {
        // Keywords are empty here, so their line is left out altogether; satzart comes out in
        // capitals.
        HelpPageHeader header{u"A100"_s, u"Kunden"_s, u"module"_s, u"de"_s, QString(), QDate(2026, 12, 27)};
        QCOMPARE(buildHelpPageFile(header, u"# K"_s),
                 u"---\nnr_hilfe: A100\nbez: Kunden\nsatzart: MODULE\nlang: de\nupdated: 2026-12-27\n---\n\n# K"_s);
        header.keywords = u"x"_s;
        QVERIFY(buildHelpPageFile(header, QString()).contains(u"lang: de\nkeywords: x\nupdated:"_s));
    }

    void languagesAndPaths()
    {
        QCOMPARE(normalizedHelpLanguage(u"D"_s), u"de"_s);
        QCOMPARE(normalizedHelpLanguage(u"EN"_s), u"en"_s);
        // Single letters become two-letter codes, and p maps to pt; a code such as nl passes
        // through.
        QCOMPARE(normalizedHelpLanguage(u"p"_s), u"pt"_s);
        QCOMPARE(normalizedHelpLanguage(u"nl"_s), u"nl"_s);
        QCOMPARE(helpMarkdownPath(u"de"_s, u"A100"_s), u"$NHELP/md_de/A100.md"_s);
        QCOMPARE(helpHtmlPath(u"$NHELP/md_de/A100.md"_s), u"$NHELP/html_de/A100.html"_s);
    }
};

QTEST_GUILESS_MAIN(HelpFrontMatterTest)
#include "tst_helpfrontmatter.moc"
