// The report job in process: row blocks and their sub-rows, header placeholders, cell formats and numbers,
// text documents with line breaks and blanks, the package written, failures that leave the output alone,
// jobs at the same time, data pictures, barcodes and diagrams, templates nested too deep.
#include "core/text/peerxml.h"
#include "documents/report/reportdiagram.h"
#include "documents/report/reportgenerator.h"

#include "odfpackage.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

using Rows = QList<QStringList>;

namespace {

const QString kOds = QStringLiteral("ods");

QDomDocument parsed(const QByteArray &xml)
{
    // The parse result is not checked: broken XML leaves an empty document, in which later
    // searches find no elements and the size checks fail. Namespaces are not resolved, so tag
    // names keep their prefix, as in table:table-row.
    QDomDocument document;
    document.setContent(xml);
    return document;
}

QList<QDomElement> elementsNamed(const QDomNode &node, const QString &tag)
{
    QList<QDomElement> found;
    for (QDomElement child = node.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // A hit is added before its own descendants are searched, so the list follows document
        // order and the tests can address elements by index.
        if (child.tagName() == tag)
            found.append(child);
        found += elementsNamed(child, tag);
    }
    return found;
}

// The cell texts of every table row of a spreadsheet's content.
Rows cellTexts(const QByteArray &content)
{
    Rows rows;
    for (const QDomElement &row : elementsNamed(parsed(content), QStringLiteral("table:table-row"))) {
        QStringList cells;
        // Each child element of the row counts as a cell. A cell whose marker was removed shows up
        // as an empty string, which is why the expected rows hold so many of them.
        for (QDomElement cell = row.firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement())
            cells.append(cell.text());
        rows.append(cells);
    }
    return rows;
}

// A recording diagram renderer: writes a small JPEG, or fails.
class FakeRenderer : public IDiagramRenderer
{
public:
    // Set to false, the renderer refuses each diagram, which lets a test follow the fallback to
    // text.
    bool succeed = true;
    QList<ReportDiagram> diagrams;
    QStringList pictureNames;

    bool render(const ReportDiagram &diagram, const QString &documentFolder,
                const QString &pictureName) override
    {
        // The request is recorded before the refusal, so the lists also show attempts that failed.
        diagrams.append(diagram);
        pictureNames.append(pictureName);
        if (!succeed)
            return false;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // Saving does not create folders, so the job must have made Pictures before it calls the
        // renderer. The format is given explicitly and does not depend on the file name.
        return image.save(documentFolder + QStringLiteral("/Pictures/") + pictureName, "JPEG");
    }
};

} // namespace

class ReportGeneratorTest : public QObject
{
    Q_OBJECT

private:
    // The folder that templates, data and outputs share. init() replaces it before each test and
    // each data row, and the old folder is deleted with its owner.
    std::unique_ptr<QTemporaryDir> m_exchange;

    QString path(const QString &name) const { return m_exchange->filePath(name); }

    // Writes the data file of a job. An entry such as "@1_2ITEM%/y@#" gives ITEM the value y in
    // sub-row 2 of row 1; without numbers, as in "@TITLE%/T@#", it is a header value. The value
    // stands between the slash and the closing @#.
    void writeData(const QStringList &lines, const QString &name = QStringLiteral("daten.sed"))
    {
        QVERIFY(OdfPackage::writeLines(path(name), lines));
    }

    // Runs a complete job in the calling thread. The three names are relative to the exchange
    // folder, and each call has its own generator, so calls from several threads have only that
    // folder in common.
    bool run(const QString &templateName, const QString &output = QStringLiteral("out.ods"),
             const QString &data = QStringLiteral("daten.sed"))
    {
        ReportGenerator generator(m_exchange->path(), templateName, data, output);
        return generator.generate();
    }

    QByteArray outputEntry(const QString &output, const QString &entry)
    {
        // The package is read anew on each call. An entry that does not exist comes back empty,
        // just like an entry without content.
        return OdfPackage::read(path(output)).value(entry);
    }

    QStringList leftoverJobFolders() const
    {
        // Job folders are made directly in the exchange folder. Hidden ones are listed too, so
        // that none is overlooked.
        return QDir(m_exchange->path()).entryList({QStringLiteral("repgen_*")}, QDir::Dirs | QDir::Hidden);
    }

private slots:
    void init() { m_exchange = std::make_unique<QTemporaryDir>(); }
    // The link keeps a pointer to a renderer that lives on the stack of one test. Resetting it
    // here, which also happens after a failed check, keeps the next test from calling a destroyed
    // object.
    void cleanup() { DiagramRendererLink::set(nullptr); }

    void blockExpansion_data()
    {
        QTest::addColumn<Rows>("templateRows");
        QTest::addColumn<QStringList>("data");
        QTest::addColumn<Rows>("expected");
        // Each inner list is one table row. The level 1 block spans the last three rows and holds
        // the level 2 block, which sits within a single row.
        const Rows twoLevels{{"@TITLE"}, {"[P1[", "@NAME"}, {"[P2[", "@ITEM", "]P2]"}, {"]P1]"}};
        const QStringList customers{"@TITLE%/Kundenliste@#", "@1NAME%/Anna@#", "@1_1ITEM%/x@#",
                                    "@1_2ITEM%/y@#",         "@2NAME%/Bert@#", "@2_1ITEM%/z@#"};
        // Anna has two items and Bert one, so the block gives 2 + 2 and 2 + 1 rows; with the title
        // row that makes 8. Marker cells stay in the output, emptied.
        QTest::newRow("rows with sub-rows")
            << twoLevels << customers
            << Rows{{"Kundenliste"}, {"", "Anna"},  {"", "x", ""}, {"", "y", ""}, {""},
                    {"", "Bert"},    {"", "z", ""}, {""}};
        // The inner row is kept once although Anna has no items, and the title has no data, so its
        // placeholder becomes empty.
        QTest::newRow("a row without sub-rows writes the block once, empty")
            << twoLevels << QStringList{"@1NAME%/Anna@#"} << Rows{{""}, {"", "Anna"}, {"", "", ""}, {""}};
        // Without a data row the marker rows vanish together with the content between them.
        QTest::newRow("no data rows: the block is gone")
            << twoLevels << QStringList{"@TITLE%/T@#"} << Rows{{"T"}};
        // The marker is removed, but the placeholder that shared its text stays as literal text
        // despite the value for row 1.
        QTest::newRow("a marker sharing its text with a placeholder fills nothing")
            << Rows{{"[P1[@NAME"}, {"]P1]"}} << QStringList{"@1NAME%/Anna@#"} << Rows{{"@NAME"}, {""}};
        // The whole table row is repeated for each data row. The outer cells still show the bare
        // placeholder, even though the data has a header value of that name.
        QTest::newRow("cells before the start and after the end marker are not row cells")
            << Rows{{"@NAME", "[P1[", "@NAME", "]P1]", "@NAME"}}
            << QStringList{"@NAME%/head@#", "@1NAME%/Anna@#", "@2NAME%/Bert@#"}
            << Rows{{"@NAME", "", "Anna", "", "@NAME"}, {"@NAME", "", "Bert", "", "@NAME"}};
        // The number gains one part per level: @1_1_2ITEM belongs to row 1, sub-row 1, third-level
        // row 2. Group g1 writes four rows and g2 three; with A in front and the level 1 end
        // marker behind, that makes 9.
        QTest::newRow("three levels")
            << Rows{{"[P1[", "@NAME"}, {"[P2[", "@GROUP"}, {"[P3[", "@ITEM", "]P3]"}, {"]P2]"}, {"]P1]"}}
            << QStringList{"@1NAME%/A@#",       "@1_1GROUP%/g1@#", "@1_1_1ITEM%/i11@#",
                           "@1_1_2ITEM%/i12@#", "@1_2GROUP%/g2@#", "@1_2_1ITEM%/i21@#"}
            << Rows{{"", "A"},       {"", "g1"}, {"", "i11", ""},
                    {"", "i12", ""}, {""},       {"", "g2"},
                    {"", "i21", ""}, {""},       {""}};
        // NAME brings in the text @CITY, which has to stay as it is, while the template's own
        // @CITY becomes Bonn. Filling the result once more would give BonnBonn.
        QTest::newRow("a value that holds a placeholder is not filled again")
            << Rows{{"[P1[", "@NAME@CITY", "]P1]"}} << QStringList{"@1NAME%/@CITY@#", "@1CITY%/Bonn@#"}
            << Rows{{"", "@CITYBonn", ""}};
    }

    void blockExpansion()
    {
        QFETCH(Rows, templateRows);
        QFETCH(QStringList, data);
        QFETCH(Rows, expected);
        QVERIFY(
            OdfPackage::writeTemplate(path("Liste.ods"), OdfPackage::spreadsheetContent(templateRows), true));
        writeData(data);
        QVERIFY(run("Liste.ods"));
        QCOMPARE(cellTexts(outputEntry("out.ods", "content.xml")), expected);
    }

    void numbersAndCellFormats()
    {
        // Placeholders in "styles.xml" (page headers) get header values too.
        const QByteArray styles =
            OdfPackage::styles("<style:master-page style:name=\"Default\"><style:header>"
                               "<text:p>Stand @DATE</text:p></style:header></style:master-page>");
        // Written entry by entry because this template needs its own styles.xml with a placeholder
        // in the page header.
        QVERIFY(OdfPackage::write(
            path("Liste.ods"),
            {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
             {"content.xml", OdfPackage::spreadsheetContent({{"[P1[", "@SUM", "@TEXT", "]P1]"}})},
             {"styles.xml", styles},
             {"META-INF/manifest.xml", OdfPackage::manifest("x")}}));
        // The letter between % and / picks the cell format; with none, the cell keeps its style.
        // The blank before 1.234,56 matters: SUM has it and becomes a number, TEXT has the same
        // digits without it and stays a string.
        writeData({"@DATE%/1.1.2027@#", "@1SUM%R/ 1.234,56@#", "@1TEXT%/1.234,56@#", "@2SUM%R/ 7@#",
                   "@2TEXT%O/x@#"});
        QVERIFY(run("Liste.ods"));

        const QDomDocument content = parsed(outputEntry("out.ods", "content.xml"));
        const QList<QDomElement> cells = elementsNamed(content, "table:table-cell");
        // Four template cells times two data rows. Index 1 and 2 are SUM and TEXT of the first
        // row, 5 and 6 those of the second.
        QCOMPARE(cells.size(), 8);
        const QDomElement sum = cells.at(1);
        // The visible text keeps its blank and its comma notation; only office:value holds the
        // converted form, without the thousands point and with a decimal point.
        QCOMPARE(sum.text(), QStringLiteral(" 1.234,56"));
        QCOMPARE(sum.attribute("office:value"), QStringLiteral("1234.56"));
        QCOMPARE(sum.attribute("office:value-type"), QStringLiteral("float"));
        QCOMPARE(sum.attribute("calcext:value-type"), QStringLiteral("float"));
        // The style name is the template's ce3 with the format letter appended.
        QCOMPARE(sum.attribute("table:style-name"), QStringLiteral("ce3-R"));
        const QDomElement text = cells.at(2);
        QCOMPARE(text.attribute("office:value-type"), QStringLiteral("string"));
        QVERIFY(!text.hasAttribute("office:value"));
        QCOMPARE(cells.at(5).attribute("office:value"), QStringLiteral("7"));
        QCOMPARE(cells.at(6).attribute("table:style-name"), QStringLiteral("ce3-O"));

        // One copy per format, before the style it copies, with the format's background.
        QStringList names;
        // A style without a background property is entered with an empty string, which is what the
        // check on the unchanged ce3 expects.
        QMap<QString, QString> backgrounds;
        for (const QDomElement &style : elementsNamed(content, "style:style")) {
            names.append(style.attribute("style:name"));
            backgrounds.insert(
                style.attribute("style:name"),
                style.firstChildElement("style:table-cell-properties").attribute("fo:background-color"));
        }
        QCOMPARE(names, (QStringList{"ce3-R", "ce3-O", "ce3"}));
        QCOMPARE(backgrounds.value("ce3-R"), QStringLiteral("#ff8080"));
        QCOMPARE(backgrounds.value("ce3-O"), QStringLiteral("#ffcc99"));
        QCOMPARE(backgrounds.value("ce3"), QString());

        QVERIFY(outputEntry("out.ods", "styles.xml").contains("<text:p>Stand 1.1.2027</text:p>"));
    }

    void textDocumentKeepsEveryCharacter()
    {
        const QString body =
            QStringLiteral("<text:p>Bericht: @TITLE (@YEAR)</text:p>"
                           "<text:p>@NOTE</text:p>"
                           "<text:p><text:span>Herr</text:span> <text:span>Müller</text:span></text:p>"
                           "<text:p>  zwei  Blanks  &amp; &lt;Zeichen&gt;  </text:p>");
        QVERIFY(OdfPackage::writeTemplate(path("Brief.odt"), OdfPackage::textContent(body), false));
        // A value runs on until its closing @#, even across entries: NOTE covers three lines and
        // so needs two line breaks in the document.
        writeData({"@TITLE%/Jahresbericht@#", "@NOTE%/first", "second", "third@#"});
        QVERIFY(run("Brief.odt", "brief.odt"));

        const QByteArray content = outputEntry("brief.odt", "content.xml");
        const QList<QDomElement> paragraphs = elementsNamed(parsed(content), "text:p");
        QCOMPARE(paragraphs.size(), 4);
        // The data has no YEAR, so the placeholder goes and its brackets stay, empty.
        QCOMPARE(paragraphs.at(0).text(), QStringLiteral("Bericht: Jahresbericht ()"));
        QCOMPARE(elementsNamed(paragraphs.at(1), "text:line-break").size(), 2);
        // The line breaks are elements without text, so text() joins the three lines directly.
        QCOMPARE(paragraphs.at(1).text(), QStringLiteral("firstsecondthird"));
        // Checked in the raw bytes because QDomDocument drops text nodes made only of blanks when
        // it parses, so the parsed paragraphs could not show whether the blank between the spans
        // survived.
        QVERIFY(content.contains(
            QStringLiteral("<text:span>Herr</text:span> <text:span>Müller</text:span>").toUtf8()));
        QVERIFY2(content.contains("<text:p>  zwei  Blanks  &amp; &lt;Zeichen&gt;  </text:p>"),
                 content.right(300).constData());
    }

    void unparsableStylesStayAsTheyAre()
    {
        // The inner element is never closed. Broken content makes a job fail, but a broken
        // styles.xml is passed through byte for byte while the content is still filled.
        const QByteArray brokenStyles = "<office:document-styles><unclosed>";
        QVERIFY(OdfPackage::write(path("Brief.odt"),
                                  {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                   {"content.xml", OdfPackage::textContent("<text:p>@A1</text:p>")},
                                   {"styles.xml", brokenStyles},
                                   {"META-INF/manifest.xml", OdfPackage::manifest("x")}}));
        writeData({"@A1%/eins@#"});
        QVERIFY(run("Brief.odt", "brief.odt"));
        QCOMPARE(outputEntry("brief.odt", "styles.xml"), brokenStyles);
    }

    void packageShape()
    {
        // Besides the required entries the template holds an empty file in a nested folder and a
        // name with non-ASCII letters, both of which must turn up in the output under the same
        // name.
        QVERIFY(OdfPackage::writeTemplate(path("Liste.ods"), OdfPackage::spreadsheetContent({{"@TITLE"}}),
                                          true,
                                          {{"Configurations2/accelerator/current.xml", ""},
                                           {"Thumbnails/thumbnail.png", "png"},
                                           {"Gr\u00fc\u00dfe/a.xml", "<a/>"}}));
        writeData({"@TITLE%/x@#"});
        QVERIFY(run("Liste.ods"));

        QFile file(path("out.ods"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A local file header in a zip has 30 fixed bytes, then the name. Its compression method
        // sits at offset 8 and the length of the extra field at 28. With an 8-letter name and no
        // extra field, the stored media type begins at 38, where programs look for it without
        // unpacking anything.
        QCOMPARE(bytes.mid(30, 8), QByteArray("mimetype"));
        // The length is given because a plain string literal would end at its first zero byte.
        QCOMPARE(bytes.mid(8, 2), QByteArray("\0\0", 2));  // stored
        QCOMPARE(bytes.mid(28, 2), QByteArray("\0\0", 2)); // no extra field
        QCOMPARE(bytes.mid(38, 46), QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
        const QStringList names = OdfPackage::entryNames(path("out.ods"));
        QVERIFY2(names.contains("Configurations2/accelerator/current.xml"), qPrintable(names.join(',')));
        QVERIFY(names.contains(QStringLiteral("Gr\u00fc\u00dfe/a.xml")));
        QVERIFY(names.contains("META-INF/manifest.xml"));
        // The filled content must replace the template's entry, not stand beside it.
        QCOMPARE(names.count("content.xml"), 1);
        QVERIFY(leftoverJobFolders().isEmpty());
    }

    void failuresLeaveTheOutputAlone_data()
    {
        QTest::addColumn<QList<QPair<QString, QByteArray>>>("entries");
        QTest::addColumn<QString>("output");
        using Entries = QList<QPair<QString, QByteArray>>;
        const QByteArray content = OdfPackage::spreadsheetContent({{"@TITLE"}});
        // An empty list tells the test to write plain text in place of a package.
        QTest::newRow("not a zip") << Entries{} << "out.ods";
        QTest::newRow("entry climbs out")
            << Entries{{"mimetype", "x"}, {"content.xml", content}, {"../../evil.txt", "evil"}} << "out.ods";
        QTest::newRow("absolute entry")
            << Entries{{"content.xml", content}, {"/tmp/evil.txt", "evil"}} << "out.ods";
        // Drive letters and backslashes are refused on all platforms, even where they are ordinary
        // characters in a file name.
        QTest::newRow("drive entry") << Entries{{"C:evil.txt", "evil"}, {"content.xml", content}}
                                     << "out.ods";
        QTest::newRow("backslash entry")
            << Entries{{"..\\evil.txt", "evil"}, {"content.xml", content}} << "out.ods";
        // The package itself can be read, but there is nothing to fill.
        QTest::newRow("content missing") << Entries{{"mimetype", "x"}, {"styles.xml", "<a/>"}} << "out.ods";
        QTest::newRow("content broken") << Entries{{"content.xml", "<office:document-content>"}} << "out.ods";
        // A zip bomb: a well-formed content that inflates to 64 MiB from a few KiB.
        QTest::newRow("content inflates beyond its bound")
            << Entries{{"mimetype", "x"}, {"content.xml", content + QByteArray(64 << 20, ' ')}} << "out.ods";
        // The test creates this folder before the run, so the output name is already taken by
        // something that is not a file.
        QTest::newRow("output is a folder") << Entries{{"content.xml", content}} << "folder";
        QTest::newRow("output names no file") << Entries{{"content.xml", content}} << "..";
    }

    void failuresLeaveTheOutputAlone()
    {
        using Entries = QList<QPair<QString, QByteArray>>;
        // The alias is required: the macro would split the full type at the comma between its
        // template arguments.
        QFETCH(Entries, entries);
        QFETCH(QString, output);
        if (entries.isEmpty()) {
            QFile file(path("Liste.ods"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("no zip at all");
        } else {
            QVERIFY(OdfPackage::write(path("Liste.ods"), entries));
        }
        QVERIFY(QDir(m_exchange->path()).mkdir("folder"));
        QFile previous(path("out.ods"));
        QVERIFY(previous.open(QIODevice::WriteOnly));
        // The old output is put in place before the run, so that a job which truncates or deletes
        // it too early is noticed.
        previous.write("the previous output");
        previous.close();
        writeData({"@TITLE%/x@#"});

        QVERIFY(!run("Liste.ods", output));
        QFile after(path("out.ods"));
        QVERIFY(after.open(QIODevice::ReadOnly));
        // Also checked in the rows that name another output, where this file must not be touched
        // either.
        QCOMPARE(after.readAll(), QByteArray("the previous output"));
        QVERIFY(QFileInfo(path("folder")).isDir());
        QVERIFY(leftoverJobFolders().isEmpty());
        // From a job folder inside the exchange folder, ../../evil.txt leads to the parent of the
        // exchange folder, so that is where a stray file would appear.
        const QString outside = QFileInfo(m_exchange->path()).absolutePath();
        QVERIFY(!QFile::exists(outside + "/evil.txt"));
        QVERIFY(!QFile::exists("/tmp/evil.txt"));
    }

    void templatesNestedTooDeep_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("generated");
        // The bound itself is still accepted; one level more is refused.
        QTest::newRow("content at the bound") << "content.xml" << NYX::maxDomDepth << true;
        QTest::newRow("content one deeper") << "content.xml" << NYX::maxDomDepth + 1 << false;
        QTest::newRow("content far deeper") << "content.xml" << 200000 << false;
        // A styles file the job cannot read stays as the template has it.
        QTest::newRow("styles far deeper") << "styles.xml" << 200000 << true;
    }

    void templatesNestedTooDeep()
    {
        QFETCH(QString, entry);
        QFETCH(int, depth);
        QFETCH(bool, generated);
        // The placeholder sits in the deepest element: under office:text and text:p in the content,
        // under office:master-styles and style:master-page in the styles.
        const bool deepContent = entry == QLatin1String("content.xml");
        // The subtraction makes up for the enclosing elements, four in the content and three in
        // the styles, so that the innermost span lies exactly at the requested depth.
        const QByteArray content = OdfPackage::textContent(
            deepContent ? "<text:p>" + OdfPackage::nested("text:span", depth - 4, "@A1") + "</text:p>"
                        : QStringLiteral("<text:p>@A1</text:p>"));
        const QByteArray styles = OdfPackage::styles(
            deepContent ? QString()
                        : "<style:master-page>" + OdfPackage::nested("text:span", depth - 3, "@A1") +
                              "</style:master-page>");
        QVERIFY(OdfPackage::write(path("Brief.odt"), {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                                      {"content.xml", content},
                                                      {"styles.xml", styles},
                                                      {"META-INF/manifest.xml", OdfPackage::manifest("x")}}));
        writeData({"@A1%/eins@#"});
        QFile previous(path("brief.odt"));
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("the previous output");
        previous.close();
        if (depth > NYX::maxDomDepth) {
            // Ignoring the message also demands it: the row fails if the message never comes. The
            // styles row expects it too, although its job succeeds.
            QTest::ignoreMessage(
                QtDebugMsg,
                QRegularExpression(
                    QStringLiteral("elements nested deeper than %1 levels").arg(NYX::maxDomDepth)));
        }

        // The rows differ in outcome: content that is too deep stops the job, styles that are too
        // deep do not.
        QCOMPARE(run("Brief.odt", "brief.odt"), generated);
        QVERIFY(leftoverJobFolders().isEmpty());
        if (!generated) {
            QFile after(path("brief.odt"));
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), QByteArray("the previous output"));
            return;
        }
        const QByteArray filled = outputEntry("brief.odt", entry);
        // Success beyond the bound is possible only in the styles row. The styles must then equal
        // the template's, placeholder included, while the content has been filled.
        if (depth > NYX::maxDomDepth) {
            QCOMPARE(filled, styles);
            QVERIFY(outputEntry("brief.odt", "content.xml").contains("<text:p>eins</text:p>"));
        } else {
            QVERIFY(filled.contains(">eins<"));
            QVERIFY(!filled.contains("@A1"));
        }
    }

    void jobsAtTheSameTimeStayApart()
    {
        const QByteArray content = OdfPackage::spreadsheetContent({{"@TITLE"}, {"[P1[", "@NAME", "]P1]"}});
        QVERIFY(OdfPackage::writeTemplate(path("Liste.ods"), content, true));
        QStringList first{"@TITLE%/first@#"};
        QStringList second{"@TITLE%/second@#"};
        for (int row = 1; row <= 300; ++row) {
            // Both %1 take the row number, so row 7 reads "@7NAME%/a7@#". The letters a and b tell
            // the jobs apart, so a mix-up shows in the output.
            first.append(QStringLiteral("@%1NAME%/a%1@#").arg(row));
            second.append(QStringLiteral("@%1NAME%/b%1@#").arg(row));
        }
        writeData(first, "one.sed");
        writeData(second, "two.sed");
        // Each thread writes its own element, and both are read only after wait() has returned, so
        // no lock is needed.
        bool results[2] = {false, false};
        std::unique_ptr<QThread> threads[2] = {std::unique_ptr<QThread>(QThread::create([&] {
                                                   results[0] = run("Liste.ods", "one.ods", "one.sed");
                                               })),
                                               std::unique_ptr<QThread>(QThread::create([&] {
                                                   results[1] = run("Liste.ods", "two.ods", "two.sed");
                                               }))};
        for (auto &thread : threads)
            thread->start();
        // The limit is one minute per thread, so that jobs blocking each other end in a failure
        // instead of hanging the test run.
        for (auto &thread : threads)
            QVERIFY(thread->wait(60000));
        QVERIFY(results[0] && results[1]);
        const Rows one = cellTexts(outputEntry("one.ods", "content.xml"));
        const Rows two = cellTexts(outputEntry("two.ods", "content.xml"));
        // One title row and 300 data rows. The last row also shows that the order of the data was
        // kept up to the end.
        QCOMPARE(one.size(), 301);
        QCOMPARE(one.first(), QStringList{"first"});
        QCOMPARE(one.last(), (QStringList{"", "a300", ""}));
        QCOMPARE(two.first(), QStringList{"second"});
        QCOMPARE(two.last(), (QStringList{"", "b300", ""}));
        QVERIFY(leftoverJobFolders().isEmpty());
    }

    void dataPictures()
    {
        // The program delivered its pictures into the exchange folder; the data names them by path.
        QTemporaryDir pictures(path(QStringLiteral("delivered_XXXXXX")));
        // Two folders allow two different pictures with the same file name, which would collide in
        // the package's one Pictures folder.
        QVERIFY(QDir(pictures.path()).mkpath("a") && QDir(pictures.path()).mkpath("b"));
        QImage wide(1200, 600, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QVERIFY(wide.save(pictures.filePath("a/logo.png"), "PNG"));
        QImage other(60, 30, QImage::Format_RGB32);
        other.fill(Qt::green);
        QVERIFY(other.save(pictures.filePath("b/logo.png"), "PNG"));
        QVERIFY(other.save(pictures.filePath("photo.png"), "JPEG")); // a JPEG under a PNG name
        QFile broken(pictures.filePath("broken.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("no picture");
        broken.close();

        // The template gives the frame a size of 1 cm each way; the picture's own size is expected
        // to replace it.
        const QString frame =
            QStringLiteral("<text:p><draw:frame draw:name=\"Logo\" svg:width=\"1cm\" svg:height=\"1cm\">"
                           "<draw:image xlink:href=\"@LOGO\" xlink:type=\"simple\"/></draw:frame></text:p>");
        // The frame stands between the block markers, so each data row makes its own copy.
        const QString body =
            QStringLiteral("<text:p>[P1[</text:p>") + frame + QStringLiteral("<text:p>]P1]</text:p>");
        QVERIFY(OdfPackage::writeTemplate(path("Brief.odt"), OdfPackage::textContent(body), false));
        QVERIFY(other.save(path("sent.png"), "PNG"));
        // Rows 1 and 3 name the same file, row 2 another file of the same name. Rows 5 and 6 name
        // a file that is no picture and one that does not exist.
        writeData({"@1LOGO%/" + pictures.filePath("a/logo.png") + "@#",
                   "@2LOGO%/" + pictures.filePath("b/logo.png") + "@#",
                   "@3LOGO%/" + pictures.filePath("a/logo.png") + "@#",
                   "@4LOGO%/" + pictures.filePath("photo.png") + "@#",
                   "@5LOGO%/" + pictures.filePath("broken.png") + "@#",
                   "@6LOGO%/" + pictures.filePath("none.png") + "@#",
                   // A relative name: a picture the program sent into the exchange folder.
                   "@7LOGO%/sent.png@#"});
        QVERIFY(run("Brief.odt", "brief.odt"));

        const QMap<QString, QByteArray> entries = OdfPackage::read(path("brief.odt"));
        const QList<QDomElement> frames = elementsNamed(parsed(entries.value("content.xml")), "draw:frame");
        // Seven rows less the two without a usable picture: their frames are removed, and the job
        // still succeeds.
        QCOMPARE(frames.size(), 5);
        // 1200 by 600 pixels become 5.08 by 2.54 cm, which is 600 pixels to the inch.
        QCOMPARE(frames.at(0).attribute("svg:width"), QStringLiteral("5.08 cm"));
        QCOMPARE(frames.at(0).attribute("svg:height"), QStringLiteral("2.54 cm"));
        QStringList links;
        for (const QDomElement &element : frames)
            links.append(element.firstChildElement("draw:image").attribute("xlink:href"));
        // The repeated picture shares one entry, while the different one of the same name gets the
        // suffix _2.
        QCOMPARE(links, (QStringList{"Pictures/logo.png", "Pictures/logo_2.png", "Pictures/logo.png",
                                     "Pictures/photo.png", "Pictures/sent.png"}));
        // The sizes show that each link leads to the right picture and that neither has
        // overwritten the other.
        QCOMPARE(QImage::fromData(entries.value("Pictures/logo.png")).size(), QSize(1200, 600));
        QCOMPARE(QImage::fromData(entries.value("Pictures/logo_2.png")).size(), QSize(60, 30));

        // Media types are collected in lists, so a path entered twice in the manifest would give
        // two items and fail the comparison. That matters for logo.png, which two frames use.
        QMap<QString, QStringList> mediaTypes;
        for (const QDomElement &entry :
             elementsNamed(parsed(entries.value("META-INF/manifest.xml")), "manifest:file-entry")) {
            mediaTypes[entry.attribute("manifest:full-path")].append(entry.attribute("manifest:media-type"));
        }
        QCOMPARE(mediaTypes.value("Pictures/logo.png"), QStringList{"image/png"});
        QCOMPARE(mediaTypes.value("Pictures/logo_2.png"), QStringList{"image/png"});
        // The type follows the content of the file, not its ending.
        QCOMPARE(mediaTypes.value("Pictures/photo.png"), QStringList{"image/jpeg"});
        QCOMPARE(mediaTypes.size(), 7); // "/", content, styles and the four pictures
    }

    void picturesOutsideTheExchangeFolderAreLeftOut()
    {
        QTemporaryDir outside;
        QImage secret(40, 20, QImage::Format_RGB32);
        secret.fill(Qt::blue);
        QVERIFY(secret.save(outside.filePath("private.png"), "PNG"));
        // The same picture inside the exchange folder serves as the counterpart: only its place
        // differs, so a refusal of the other rows cannot come from the picture.
        QVERIFY(secret.save(path("sent.png"), "PNG"));
        // The link itself lies in the exchange folder, but the file it leads to does not, so it is
        // the target that has to count.
        QVERIFY(QFile::link(outside.filePath("private.png"), path("link.png")));
        const QString upwards = QDir(m_exchange->path()).relativeFilePath(outside.filePath("private.png"));
        // Makes sure that the second row really climbs out of the folder.
        QVERIFY(upwards.startsWith(QLatin1String("../")));

        const QString frame =
            QStringLiteral("<text:p><draw:frame draw:name=\"Logo\" svg:width=\"1cm\" svg:height=\"1cm\">"
                           "<draw:image xlink:href=\"@LOGO\" xlink:type=\"simple\"/></draw:frame></text:p>");
        const QString body =
            QStringLiteral("<text:p>[P1[</text:p>") + frame + QStringLiteral("<text:p>]P1]</text:p>");
        QVERIFY(OdfPackage::writeTemplate(path("Brief.odt"), OdfPackage::textContent(body), false));
        // The third path begins with the exchange folder as text, yet its two steps upwards lead
        // to the neighbouring temporary folder. Comparing the beginning of the unresolved path
        // would let it through.
        writeData(
            {"@1LOGO%/" + outside.filePath("private.png") + "@#", "@2LOGO%/" + upwards + "@#",
             "@3LOGO%/" + path("sub/../../" + QFileInfo(outside.path()).fileName() + "/private.png") + "@#",
             "@4LOGO%/link.png@#", "@5LOGO%/sent.png@#"});
        QVERIFY(run("Brief.odt", "brief.odt"));

        const QMap<QString, QByteArray> entries = OdfPackage::read(path("brief.odt"));
        const QList<QDomElement> frames = elementsNamed(parsed(entries.value("content.xml")), "draw:frame");
        // Only the fifth row keeps its frame; the refused pictures do not make the job fail.
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.at(0).firstChildElement("draw:image").attribute("xlink:href"),
                 QStringLiteral("Pictures/sent.png"));
        // Looks at the package entries too, since a picture could have been copied in without any
        // frame that shows it.
        QStringList pictures;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("Pictures/")))
                pictures << it.key();
        }
        QCOMPARE(pictures, QStringList{QStringLiteral("Pictures/sent.png")});
    }

    void barcodeTexts()
    {
        QTemporaryDir pictures(path(QStringLiteral("delivered_XXXXXX")));
        QImage code(300, 60, QImage::Format_RGB32);
        code.fill(Qt::black);
        QVERIFY(code.save(pictures.filePath("issn.png"), "PNG"));
        // The same barcode placeholder stands once outside and once inside the block, but the data
        // has a value only for row 1.
        const QString body = QStringLiteral("<text:p>@BARCODE_ISSN</text:p><text:p>[P1[</text:p>"
                                            "<text:p>@BARCODE_ISSN</text:p><text:p>]P1]</text:p>");
        QVERIFY(OdfPackage::writeTemplate(path("Brief.odt"), OdfPackage::textContent(body), false));
        writeData({"@1BARCODE_ISSN%/" + pictures.filePath("issn.png") + "@#"});
        QVERIFY(run("Brief.odt", "brief.odt"));
        const QList<QDomElement> frames =
            elementsNamed(parsed(outputEntry("brief.odt", "content.xml")), "draw:frame");
        // Plain placeholder text has become a frame in both places, even where no picture was
        // supplied.
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames.at(0).attribute("draw:name"), QStringLiteral("Barcode"));
        // Without a value the frame gets this width, and its link still holds the placeholder.
        QCOMPARE(frames.at(0).attribute("svg:width"), QStringLiteral("5.19 cm"));
        QCOMPARE(frames.at(0).firstChildElement().attribute("xlink:href"), QStringLiteral("@BARCODE_ISSN"));
        // 300 pixels at 600 to the inch are half an inch, 1.27 cm.
        QCOMPARE(frames.at(1).attribute("svg:width"), QStringLiteral("1.27 cm"));
        QCOMPARE(frames.at(1).firstChildElement().attribute("xlink:href"),
                 QStringLiteral("Pictures/issn.png"));
    }

    void diagrams()
    {
        FakeRenderer renderer;
        // The renderer is passed by address and has to live until the job has finished.
        DiagramRendererLink::set(&renderer);
        // The diagram fields: the placeholders from the second line with a level-1 start marker on.
        const QString body =
            QStringLiteral("<text:p>@DIAG_BAR</text:p><text:p>vor</text:p><text:p>@DIAG_PIE</text:p>"
                           "<text:p>[P1[</text:p><text:p>[P1[</text:p>"
                           "<text:p>@MONTH</text:p><text:p>@PLANNAME</text:p><text:p>@PLAN</text:p>"
                           "<text:p>@ISTNAME</text:p><text:p>@IST</text:p><text:p>]P1]</text:p>");
        QVERIFY(OdfPackage::writeTemplate(path("Bericht.odt"), OdfPackage::textContent(body), false));
        // The first field, MONTH, supplies the categories; after it, names and values alternate,
        // PLANNAME with PLAN and ISTNAME with IST.
        writeData({"@1MONTH%/Jan@#", "@1PLANNAME%/Plan@#", "@1PLAN%/ 1.234,5@#", "@1ISTNAME%/Ist@#",
                   "@1IST%/17@#", "@2MONTH%/Feb@#", "@2PLANNAME%/Plan@#", "@2PLAN%/5@#", "@2ISTNAME%/Ist@#",
                   "@2IST%/x@#"});
        QVERIFY(run("Bericht.odt", "bericht.odt"));

        QCOMPARE(renderer.diagrams.size(), 2);
        const ReportDiagram bar = renderer.diagrams.at(0);
        QCOMPARE(bar.kind, ReportDiagram::Kind::Bar);
        QCOMPARE(bar.categories, (QStringList{"Jan", "Feb"}));
        // One string per data row, with the values of PLAN and IST joined by a bar. The number
        // with a leading blank is converted, from 1.234,5 to 1234.5; 17 and x are passed on
        // unchanged.
        QCOMPARE(bar.rows, (QStringList{"1234.5|17", "5|x"}));
        // Names are collected again for each data row, so two series in two rows give four
        // entries.
        QCOMPARE(bar.seriesNames, (QStringList{"Plan", "Ist", "Plan", "Ist"}));
        const ReportDiagram pie = renderer.diagrams.at(1);
        QCOMPARE(pie.kind, ReportDiagram::Kind::Pie);
        QCOMPARE(pie.sliceLabels, (QStringList{"Jan", "Feb"}));
        // The pie takes its values from the second field, which is PLANNAME in this template, so
        // the slices receive the text Plan and not a number.
        QCOMPARE(pie.sliceValues, (QStringList{"Plan", "Plan"}));
        // The second diagram of a job gets a numbered name, so it does not overwrite the first.
        QCOMPARE(renderer.pictureNames, (QStringList{"diagram.jpg", "diagram_2.jpg"}));

        const QMap<QString, QByteArray> entries = OdfPackage::read(path("bericht.odt"));
        const QDomDocument content = parsed(entries.value("content.xml"));
        const QList<QDomElement> frames = elementsNamed(content, "draw:frame");
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames.at(0).attribute("draw:name"), QStringLiteral("Diagram"));
        QCOMPARE(frames.at(0).attribute("svg:width"), QStringLiteral("211.60mm"));
        QCOMPARE(frames.at(0).attribute("svg:height"), QStringLiteral("158.60mm"));
        // The frame is a direct child of the document body: it takes the place of the whole
        // paragraph and does not sit inside it.
        QCOMPARE(frames.at(0).parentNode().toElement().tagName(), QStringLiteral("office:text"));
        QCOMPARE(frames.at(1).firstChildElement().attribute("xlink:href"),
                 QStringLiteral("Pictures/diagram_2.jpg"));
        QVERIFY(entries.contains("Pictures/diagram.jpg") && entries.contains("Pictures/diagram_2.jpg"));
        // The manifest has to list the picture exactly once; the name of the second diagram does
        // not contain this text, so it does not add to the count.
        QCOMPARE(entries.value("META-INF/manifest.xml").count("Pictures/diagram.jpg"), 1);
    }

    void failedDiagramStaysText()
    {
        FakeRenderer renderer;
        renderer.succeed = false;
        DiagramRendererLink::set(&renderer);
        QVERIFY(OdfPackage::writeTemplate(
            path("Bericht.odt"), OdfPackage::textContent("<text:p>Bild: @DIAG_BAR.</text:p>"), false));
        // The data gives the diagram placeholder an ordinary value as well, which is used when
        // rendering fails.
        writeData({"@DIAG_BAR%/(kein Diagramm)@#"});
        QVERIFY(run("Bericht.odt", "bericht.odt"));
        const QMap<QString, QByteArray> entries = OdfPackage::read(path("bericht.odt"));
        // The words around the placeholder stay, so the paragraph was filled like any other text
        // and not replaced by a frame.
        QCOMPARE(elementsNamed(parsed(entries.value("content.xml")), "text:p").first().text(),
                 QStringLiteral("Bild: (kein Diagramm)."));
        // A picture that was never drawn must not be listed, or the manifest would name an entry
        // the package does not have.
        QVERIFY(!entries.value("META-INF/manifest.xml").contains("diagram"));
    }
};

QTEST_GUILESS_MAIN(ReportGeneratorTest)
#include "tst_reportgenerator.moc"
