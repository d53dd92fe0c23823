// The template check: block levels and depths of the placeholders of content and styles, the words of the
// document description, the info file written only when the template could be unpacked, and files nested
// too deep read as empty ones.
#include "core/text/peerxml.h"
#include "documents/report/documentinfo.h"

#include "odfpackage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Entries = QList<QPair<QString, QByteArray>>;

// Each package test writes an archive into the exchange directory, runs DocumentInfo on it and
// compares the bytes of the info file. That file starts with a line of level digits after
// "EBENEN:", followed by one "depth:word" line for each placeholder, those of the description
// first.
class DocumentInfoTest : public QObject
{
    Q_OBJECT

private:
    // Replaced before every test and every data row, which also deletes the directory used before.
    std::unique_ptr<QTemporaryDir> m_exchange;

    // Returns a marker text when the file cannot be opened, so that a missing info file is not
    // mistaken for an empty one.
    QByteArray info(const QString &name) const
    {
        QFile file(m_exchange->filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    // A fresh directory for each row: an info file left by the row before could otherwise make a
    // failing one pass.
    void init() { m_exchange = std::make_unique<QTemporaryDir>(); }

    void infoFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("styles");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray noStyles = OdfPackage::styles();
        // The description gives NAME and "DATE." at depth 0, the full stop being part of the word.
        // The first cell opens the block, so ITEM has depth 1. The second closes it, and PRICE has
        // depth 0 although it stands before the closing marker: the markers of a line count before
        // its words.
        QTest::newRow("cells of a level-1 block")
            << OdfPackage::spreadsheetContent({{"[P1[@ITEM", "@PRICE]P1]"}}) << noStyles
            << "Fill @NAME and @DATE." << QByteArray("EBENEN:01\n0:NAME\n0:DATE.\n1:ITEM\n0:PRICE\n");
        // A block opened and closed on one line adds its level digit but leaves AB at depth 0. In
        // the second paragraph a single letter, a word starting with a digit and one in lower case
        // are no placeholders.
        QTest::newRow("markers on one line leave the depth")
            << OdfPackage::textContent("<text:p>[P1[@AB]P1]</text:p><text:p>@A @1X @abc</text:p>") << noStyles
            << "" << QByteArray("EBENEN:01\n0:AB\n");
        // BB comes before AA because a line is searched from its end. The second AA of the content
        // is dropped, while the one in the styles is listed again. Without a block no digit
        // follows "EBENEN:", not even 0.
        QTest::newRow("two on a line from the right, duplicates once per file")
            << OdfPackage::textContent("<text:p>@AA und @BB</text:p><text:p>@AA</text:p>")
            << OdfPackage::styles("<style:master-page><text:p>@AA</text:p></style:master-page>") << ""
            << QByteArray("EBENEN:\n0:BB\n0:AA\n0:AA\n");
        // The digits show both files: 1 from the content, 2 from the styles. Blocks without
        // placeholders add no lines.
        QTest::newRow("styles are scanned last")
            << OdfPackage::textContent("<text:p>[P1[</text:p><text:p>]P1]</text:p>")
            << OdfPackage::styles("<text:p>[P2[</text:p><text:p>]P2]</text:p>") << ""
            << QByteArray("EBENEN:012\n");
        // The level 4 block raises the depth, so IN is at 1, yet it adds no digit. After it is
        // closed and "[EUR]" is passed, PRICE is back at 0.
        QTest::newRow("level 4 has no digits; a bracket opens a depth")
            << OdfPackage::textContent("<text:p>[P4[</text:p><text:p>@IN</text:p><text:p>]P4]</text:p>"
                                       "<text:p>[EUR] @PRICE</text:p>")
            << noStyles << "" << QByteArray("EBENEN:\n1:IN\n0:PRICE\n");
    }

    void infoFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, styles);
        QFETCH(QString, description);
        // The mimetype is a dummy and there is no manifest: the check has to work from content,
        // styles and meta alone.
        QVERIFY(OdfPackage::write(m_exchange->filePath("Vorlage.ods"),
                                  Entries{{"mimetype", "x"},
                                          {"content.xml", content},
                                          {"styles.xml", styles},
                                          {"meta.xml", OdfPackage::meta(description)}}));
        // The info file is named by a full Windows path but is looked for below as v.info in the
        // exchange directory: only the file name may count.
        DocumentInfo check(m_exchange->path(), QStringLiteral("Vorlage.ods"),
                           QStringLiteral("C:\\Temp\\v.info"));
        QVERIFY(check.analyze());
        QTEST(info("v.info"), "expected");
        // The check must remove its working directory when it is done; hidden ones are included in
        // the search.
        QCOMPARE(QDir(m_exchange->path()).entryList({"odfcheck_*"}, QDir::Dirs | QDir::Hidden),
                 QStringList());
    }

    void filesNestedTooDeep_data()
    {
        QTest::addColumn<QString>("entry");
        // Counted over the whole file, with the root element as level 1.
        QTest::addColumn<int>("depth");
        QTest::addColumn<QByteArray>("expected");
        // The content names CC, the styles AA, the description NAME; a deep content or styles file names
        // DEEP in its deepest element instead, a deep meta file nests its elements after the description.
        // A file nested too deep reads as an empty one.
        QTest::newRow("content at the bound")
            << "content.xml" << NYX::maxDomDepth << QByteArray("EBENEN:\n0:NAME\n0:DEEP\n0:AA\n");
        QTest::newRow("content one deeper")
            << "content.xml" << NYX::maxDomDepth + 1 << QByteArray("EBENEN:\n0:NAME\n0:AA\n");
        QTest::newRow("content far deeper")
            << "content.xml" << 200000 << QByteArray("EBENEN:\n0:NAME\n0:AA\n");
        QTest::newRow("styles far deeper") << "styles.xml" << 200000 << QByteArray("EBENEN:\n0:NAME\n0:CC\n");
        // NAME is missing too, although the description stands before the deep part: the file is
        // given up as a whole, not read up to the bound.
        QTest::newRow("meta far deeper") << "meta.xml" << 200000 << QByteArray("EBENEN:\n0:CC\n0:AA\n");
    }

    void filesNestedTooDeep()
    {
        QFETCH(QString, entry);
        QFETCH(int, depth);
        // One of the three flags is true in each row; the other two files keep their shallow form.
        const bool deepContent = entry == QLatin1String("content.xml");
        const bool deepStyles = entry == QLatin1String("styles.xml");
        const bool deepMeta = entry == QLatin1String("meta.xml");
        // Under office:document-content, office:body, office:text and text:p, or under
        // office:document-styles, office:master-styles and style:master-page.
        const QString deep = OdfPackage::nested(QStringLiteral("text:span"), depth - (deepContent ? 4 : 3),
                                                QStringLiteral("@DEEP"));
        // Four elements enclose the spans here, so a depth of 200000 takes 199996 of them. In the
        // styles only three do, which leaves 199997.
        const QByteArray content =
            OdfPackage::textContent("<text:p>" + (deepContent ? deep : QStringLiteral("@CC")) + "</text:p>");
        const QByteArray styles = OdfPackage::styles(
            "<style:master-page>" + (deepStyles ? deep : QStringLiteral("<text:p>@AA</text:p>")) +
            "</style:master-page>");
        // Root and office:meta are two levels, so depth - 2 elements follow the description.
        // OdfPackage::meta() has no place for them, hence the XML written out here.
        const QByteArray meta =
            deepMeta ? QStringLiteral("<office:document-meta %1><office:meta><dc:description>Fill @NAME"
                                      "</dc:description>%2</office:meta></office:document-meta>")
                           .arg(OdfPackage::namespaces(),
                                OdfPackage::nested(QStringLiteral("meta:user-defined"), depth - 2))
                           .toUtf8()
                     : OdfPackage::meta(QStringLiteral("Fill @NAME"));
        QVERIFY(OdfPackage::write(m_exchange->filePath("Vorlage.odt"), Entries{{"mimetype", "x"},
                                                                               {"content.xml", content},
                                                                               {"styles.xml", styles},
                                                                               {"meta.xml", meta}}));
        // Has to be registered before the check runs. QTest fails the test when an announced
        // message does not come, so this also proves that the refusal is logged. At the bound
        // itself nothing is announced.
        if (depth > NYX::maxDomDepth) {
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(
                    QStringLiteral("elements nested deeper than %1 levels").arg(NYX::maxDomDepth)));
        }
        DocumentInfo check(m_exchange->path(), QStringLiteral("Vorlage.odt"), QStringLiteral("v.info"));
        // A file nested too deep does not make the check fail; only its placeholders are missing.
        QVERIFY(check.analyze());
        QTEST(info("v.info"), "expected");
    }

    void descriptionWords_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");
        // The words keep their @ here, whereas the info file lists them without it. Leading blanks
        // yield no empty word.
        QTest::newRow("full stop stays") << "  Fill @NAME and @DATE." << QStringList{"@NAME", "@DATE."};
        // The last word is ended by the end of the line, with no blank after it.
        QTest::newRow("at the end of the line") << "@A1 @B2" << QStringList{"@A1", "@B2"};
        QTest::newRow("none") << "plain text" << QStringList{};
    }

    void descriptionWords()
    {
        QFETCH(QString, line);
        QTEST(DocumentInfo::descriptionWords(line), "words");
    }

    void aFailedUnpackKeepsTheEarlierInfoFile()
    {
        QFile earlier(m_exchange->filePath("v.info"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        // Closed so that the bytes are on disk before the check could touch the file.
        earlier.close();
        QFile broken(m_exchange->filePath("Kaputt.ods"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Not an archive, so unpacking must fail before there is anything to scan.
        broken.write("no zip");
        broken.close();
        DocumentInfo check(m_exchange->path(), QStringLiteral("Kaputt.ods"), QStringLiteral("v.info"));
        QVERIFY(!check.analyze());
        // The old content must survive: opening the info file for writing before the unpack has
        // succeeded would already have emptied it.
        QCOMPARE(info("v.info"), QByteArray("earlier"));
        // The working directory has to go on the failing path as well.
        QCOMPARE(QDir(m_exchange->path()).entryList({"odfcheck_*"}, QDir::Dirs | QDir::Hidden),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(DocumentInfoTest)
#include "tst_documentinfo.moc"
