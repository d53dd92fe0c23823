// The text side of a table paste: a spreadsheet's clipboard text becomes rows of cells (quoted cells
// may hold tabs, line breaks and quotes), clipboard headers meet the table's headers through their
// letters and digits, and numbers in any notation meet through one key.

#include "widgets/table/clipboardgrid.h"
#include "widgets/table/tablecelldata.h"

#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;
using Grid = QList<QStringList>;

class TestClipboardGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void headerKey();
    void numberKey_data();
    void numberKey();
    void cellDataRoundTrip();
};

void TestClipboardGrid::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Grid>("rows");

    // The last line feed ends the row and does not start another one.
    QTest::newRow("one row of a spreadsheet") << u"a\tb\n"_s << Grid{{u"a"_s, u"b"_s}};
    QTest::newRow("no line feed at the end") << u"a\tb\nc\td"_s << Grid{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}};
    // A carriage return with line feed counts as one break and a lone carriage return as a break
    // too, which gives three rows.
    QTest::newRow("carriage returns") << u"a\r\nb\rc\n"_s << Grid{{u"a"_s}, {u"b"_s}, {u"c"_s}};
    QTest::newRow("empty cells keep their places") << u"\ta\t\n"_s << Grid{{QString(), u"a"_s, QString()}};
    QTest::newRow("quoted tab, line break and quote")
        << u"\"x\ty\n\"\"z\"\"\"\tw\n"_s << Grid{{u"x\ty\n\"z\""_s, u"w"_s}};
    QTest::newRow("text after the closing quote") << u"\"ab\"cd\te\n"_s << Grid{{u"abcd"_s, u"e"_s}};
    // A quote opens a quoted cell only as the cell's first character.
    QTest::newRow("a quote inside a cell is a character") << u"5\"\t6\n"_s << Grid{{u"5\""_s, u"6"_s}};
    // The text splits into a, an empty row, b, a row of two empty cells and an empty row. The last
    // two are dropped; the middle one keeps b on its row.
    QTest::newRow("empty rows at the end go, in the middle stay")
        << u"a\n\nb\n\t\n\n"_s << Grid{{u"a"_s}, {QString()}, {u"b"_s}};
    QTest::newRow("only empty cells") << u"\t\n\n"_s << Grid{};
}

void TestClipboardGrid::parse()
{
    QFETCH(QString, text);
    QFETCH(Grid, rows);
    QCOMPARE(ClipboardGrid::parse(text), rows);
}

void TestClipboardGrid::headerKey()
{
    QCOMPARE(ClipboardGrid::headerKey(u"Art.-Nr."_s), u"artnr"_s);
    QCOMPARE(ClipboardGrid::headerKey(u" ART NR "_s), u"artnr"_s);
    QCOMPARE(ClipboardGrid::headerKey(u"Größe (cm)"_s), u"größecm"_s);
}

// The key is the sign, the digits without outer zeros, and the power of ten that fits "0." before
// them: 12.50 is 0.125 times 10 to the 2, hence 125e2, and 1,25e1 gives the same. Text that is no
// number has an empty key.
void TestClipboardGrid::numberKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");

    QTest::newRow("decimal point") << u"12.50"_s << u"125e2"_s;
    QTest::newRow("comma and exponent") << u"1,25e1"_s << u"125e2"_s;
    QTest::newRow("leading zeros") << u"0.0125"_s << u"125e-1"_s;
    QTest::newRow("negative") << u" -3 "_s << u"-3e1"_s;
    // Zero has no digits left after stripping, so it gets a key of its own.
    QTest::newRow("zero") << u"000.00"_s << u"0"_s;
    QTest::newRow("no digits") << u"."_s << QString();
    QTest::newRow("text") << u"12a"_s << QString();
    QTest::newRow("exponent too large") << u"1e99999999999999999999"_s << QString();
}

void TestClipboardGrid::numberKey()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QCOMPARE(ClipboardGrid::numberKey(text), key);
}

void TestClipboardGrid::cellDataRoundTrip()
{
    QMimeData data;
    QVERIFY(cellDataFromMime(&data).isEmpty());
    QVERIFY(cellDataFromMime(nullptr).isEmpty());
    setCellMimeData(&data, {u"s_art"_s, u"3"_s, QString()});
    // Fields are joined by line feeds, so the empty third field shows only as the final line feed.
    // Reading must not drop it.
    QCOMPARE(data.data(u"application/x-nyx5-tablecell"_s), QByteArray("s_art\n3\n"));
    QCOMPARE(cellDataFromMime(&data), (QStringList{u"s_art"_s, u"3"_s, QString()}));
}

QTEST_MAIN(TestClipboardGrid)
#include "tst_clipboardgrid.moc"
