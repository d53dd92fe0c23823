// The report data file: records, rows, trailer, multi-line values by document kind, sub-row numbers and the
// number test of spreadsheet cells.
#include "documents/report/sedparser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Values = QHash<QString, QString>;

// Parsing tests write their bytes to a real file; maxIndex fills rowValues by hand and isNumber is
// static, so neither needs one.
class SedParserTest : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests for the life of this object, so parserOn overwrites the same daten.sed
    // each time.
    QTemporaryDir m_dir;

    // A parser on a data file with these bytes.
    std::unique_ptr<SedParser> parserOn(const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(QStringLiteral("daten.sed")));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the data file");
        file.write(bytes);
        // Bytes may sit in QFile's buffer until this close, so it must come before a parser reads
        // the file.
        file.close();
        return std::make_unique<SedParser>(m_dir.path(), QStringLiteral("daten.sed"));
    }

private slots:
    void headerRowsAndTrailerInOnePass()
    {
        // The header read stops at @1NAME, the first record with a row number above zero. @1_2ITEM
        // is a sub-row of row 1 and stays with it; the broken line adds nothing.
        auto sed = parserOn("@TITLE%/Annual report@#\n"
                            "@0SUB%x/zero@#\n"
                            "@1NAME%s/Miller@#\n"
                            "@1CITY%/Bonn@#\n"
                            "@1_2ITEM%/pen@#\n"
                            "broken line without a record end@#\n"
                            "@2NAME%/Smith@#\n"
                            "@1NAME%/late@#\n"
                            "@TOTAL%/9@#\n"
                            "@3NAME%/never@#");
        QVERIFY(sed->readHeader(QStringLiteral("ods")));
        // Keys keep their @, and row number 0 counts as header.
        QCOMPARE(sed->headerValues, (Values{{"@TITLE", "Annual report"}, {"@0SUB", "zero"}}));

        QVERIFY(sed->readNextRow(QStringLiteral("ods")));
        QCOMPARE(sed->currentRow, 1);
        QCOMPARE(sed->rowValues, (Values{{"@1NAME", "Miller"}, {"@1CITY", "Bonn"}, {"@1_2ITEM", "pen"}}));
        QVERIFY(sed->readNextRow(QStringLiteral("ods")));
        // A record of an earlier row is dropped; the trailer record ends the rows.
        QCOMPARE(sed->rowValues, (Values{{"@2NAME", "Smith"}}));
        QVERIFY(!sed->readNextRow(QStringLiteral("ods")));
        // Formats outlive their row, unlike rowValues. A record with nothing between percent and
        // slash, such as @1CITY, gets no entry.
        QCOMPARE(sed->rowFormats, (Values{{"@1NAME", "s"}}));

        // Once the rows have ended, a second readHeader picks up the trailer from @TOTAL on.
        QVERIFY(sed->readHeader(QStringLiteral("ods")));
        QCOMPARE(sed->headerValues.value("@TOTAL"), QStringLiteral("9"));
        QVERIFY(!sed->headerValues.contains("@3NAME"));
    }

    void lastRecordWithoutLineFeedAndRowsOutOfOrder()
    {
        // With no header record in front, readHeader returns false but keeps @2A for the first
        // readNextRow. Row 1 comes after row 2 and is skipped; @3A counts although the file ends
        // right behind its @#.
        auto sed = parserOn("@2A%/b@#\n@1A%/a@#\n@3A%/c@#");
        QVERIFY(!sed->readHeader(QStringLiteral("odt")));
        QVERIFY(sed->readNextRow(QStringLiteral("odt")));
        QCOMPARE(sed->rowValues, (Values{{"@2A", "b"}}));
        QVERIFY(sed->readNextRow(QStringLiteral("odt")));
        QCOMPARE(sed->rowValues, (Values{{"@3A", "c"}}));
        QVERIFY(!sed->readNextRow(QStringLiteral("odt")));
    }

    void multiLineValuesByDocumentKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("value");
        const QByteArray headerNote("@NOTE%/first\nsecond\nthird@#\n");
        QTest::newRow("text document")
            << "odt" << headerNote << true << "first<line-break>second<line-break>third";
        QTest::newRow("spreadsheet header") << "ods" << headerNote << true << "first \nsecond \nthird";
        // The row record that ends the header read is handed on as the header read took it.
        QTest::newRow("spreadsheet first row record")
            << "ods" << QByteArray("@1NOTE%/first\nsecond\nthird@#\n") << false << "first \nsecond \nthird";
        // Here @1A ends the header read, so readNextRow reads @1NOTE itself and joins its lines
        // with a single blank.
        QTest::newRow("spreadsheet row record read by the row")
            << "ods" << QByteArray("@1A%/a@#\n@1NOTE%/first\nsecond\nthird@#\n") << false
            << "first second third";
        QTest::newRow("text document first row record")
            << "odt" << QByteArray("@1NOTE%/first\nsecond\nthird@#\n") << false
            << "first<line-break>second<line-break>third";
    }

    void multiLineValuesByDocumentKind()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, file);
        QFETCH(bool, header);
        QFETCH(QString, value);
        auto sed = parserOn(file);
        // The result is not checked, as the row cases hold no header record. The call must still
        // come first, because it takes the first row record.
        sed->readHeader(kind);
        if (header) {
            QCOMPARE(sed->headerValues.value("@NOTE"), value);
        } else {
            QVERIFY(sed->readNextRow(kind));
            QCOMPARE(sed->rowValues.value("@1NOTE"), value);
        }
    }

    void recordEndsAndDroppedRecords_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Values>("header");
        QTest::newRow("<bla> in the last line") << QByteArray("@X%/a<bla>b@#\n") << Values{{"@X", "a@#b"}};
        QTest::newRow("<bla> in an earlier line ends the record")
            << QByteArray("@X%/a<bla>\nb@#\n@Y%/y@#\n") << Values{{"@Y", "y"}};
        QTest::newRow("carriage return before the line feed")
            << QByteArray("@X%/a@#\r\n@Y%/y@#\n") << Values{{"@Y", "y"}};
        // The name ends at the first percent and the value starts after the next slash, so f is
        // the format. An @# closes the record only at the end of a line.
        QTest::newRow("value holds slash, percent and record ends")
            << QByteArray("@X%f/a/b%c@#d@#\n") << Values{{"@X", "a/b%c@#d"}};
        QTest::newRow("lower-case name, missing percent")
            << QByteArray("@name%/a@#\n@NAME/a@#\n@OK%/1@#\n") << Values{{"@OK", "1"}};
        QTest::newRow("digits run into the row number") << QByteArray("@12ND%/row@#\n") << Values{};
        QTest::newRow("cut off by the end of the file") << QByteArray("@X%/never ends") << Values{};
    }

    void recordEndsAndDroppedRecords()
    {
        QFETCH(QByteArray, file);
        QFETCH(Values, header);
        auto sed = parserOn(file);
        sed->readHeader(QStringLiteral("odt"));
        QCOMPARE(sed->headerValues, header);
    }

    void digitsAfterTheRowPathBelongToTheRowNumber()
    {
        auto sed = parserOn("@12ND%/x@#\n");
        // Works without a readHeader call before it. The number is 12, not row 1 with the name
        // 2ND, yet the key keeps its digits.
        QVERIFY(sed->readNextRow(QStringLiteral("odt")));
        QCOMPARE(sed->currentRow, 12);
        QCOMPARE(sed->rowValues, (Values{{"@12ND", "x"}}));
    }

    void missingFileFindsNothing()
    {
        SedParser sed(m_dir.path(), QStringLiteral("nothere.sed"));
        QVERIFY(!sed.readHeader(QStringLiteral("ods")));
        QVERIFY(!sed.readNextRow(QStringLiteral("ods")));
    }

    void maxIndex_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("third");
        QTest::addColumn<int>("largest");
        QTest::newRow("level 2 of row 3") << 3 << 0 << 0 << 4;
        QTest::newRow("level 3 of 3_2") << 3 << 2 << 0 << 1;
        QTest::newRow("level 4 of 3_2_1") << 3 << 2 << 1 << 0;
        QTest::newRow("no row path") << 0 << 0 << 0 << 7;
    }

    void maxIndex()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, third);
        QFETCH(int, largest);
        SedParser sed(m_dir.path(), QStringLiteral("nothere.sed"));
        // A zero argument ends the path. For 3,0,0 the sub-rows 1 and 4 count, so the result is 4:
        // @3_9_X has no name directly after the 9, and @31_5X belongs to row 31. For 3,2,0 only
        // @3_2_1SUB matches, and 3,2,1 has nothing below it. Without a path, @_7A gives 7.
        sed.rowValues = {{"@3NAME", ""}, {"@3_1ITEM", ""}, {"@3_4ITEM", ""}, {"@3_2_1SUB", ""},
                         {"@3_9_X", ""}, {"@31_5X", ""},   {"@_7A", ""}};
        QCOMPARE(sed.maxIndex(first, second, third), largest);
    }

    void isNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        // The first character must be a blank or a minus. Periods group thousands and a comma
        // starts the decimals; the digits before the first period may be more than three, and
        // later periods may be left out, as in 12.345678.
        for (const char *yes : {" 1.234,56", "-0,5", " 12345", " 7  ", " 0", " 999.999.999", "-1234567,01",
                                " 12.345678", " 1234.567", "-0"})
            QTest::newRow(yes) << QString::fromLatin1(yes) << true;
        // Rejected are a missing sign position, a leading zero before more digits, digits after a
        // period that do not make up threes, and a comma without digits on both sides. Trailing
        // blanks pass, a line feed does not.
        for (const char *no : {"", "1234", " 01", " 1.23", " 1,2.3", " ", "1.234,56", " 1.234,", " 1 2",
                               " 5\n", " 1.2345", " 1.", " ,5", "--1"})
            QTest::newRow(no) << QString::fromLatin1(no) << false;
    }

    void isNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QCOMPARE(SedParser::isNumber(text), number);
    }
};

QTEST_GUILESS_MAIN(SedParserTest)
#include "tst_sedparser.moc"
