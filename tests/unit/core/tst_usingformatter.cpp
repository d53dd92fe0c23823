/*
 * Table-driven checks of number formatting with a picture, and of the decimal and thousands
 * separators taken from DBMONEY and A4GL_NUMERIC. Each _data function supplies rows to the test of
 * the same name, which sets the environment and then compares the returned text. That environment
 * is shared by all tests, so it is cleared before each row and has to be set before the formatter
 * or NumericSeparators::current() is called.
 */
#include "core/values/numericseparators.h"
#include "core/values/programenvironment.h"
#include "core/values/usingformatter.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A null argument leaves its variable unset, which is how rows written with QString() test the
// defaults.
void setSeparators(const QString &dbmoney, const QString &a4glNumeric)
{
    // Clearing comes first, since a null argument below writes nothing and an older value would
    // otherwise stay in force.
    NYX::clearProgramEnvironment();
    if (!dbmoney.isNull())
        NYX::setProgramEnvironmentValue(u"DBMONEY"_s, dbmoney);
    if (!a4glNumeric.isNull())
        NYX::setProgramEnvironmentValue(u"A4GL_NUMERIC"_s, a4glNumeric);
}

} // namespace

class TestUsingFormatter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row. The formatUsingSigned test sets no separators
    // itself and depends on it.
    void init() { NYX::clearProgramEnvironment(); }
    void cleanupTestCase() { NYX::clearProgramEnvironment(); }

    void formatsWithPicture_data();
    void formatsWithPicture();
    void separatorsFollowTheEnvironment_data();
    void separatorsFollowTheEnvironment();
    void overflowFillsThePicture_data();
    void overflowFillsThePicture();
    void signedTakesTheSignFromTheValue_data();
    void signedTakesTheSignFromTheValue();
    void readsDbmoneyAndA4glNumeric_data();
    void readsDbmoneyAndA4glNumeric();
    void dbmoneyDecimalReplacesPoints_data();
    void dbmoneyDecimalReplacesPoints();
};

// DBMONEY "." and A4GL_NUMERIC unset throughout.
void TestUsingFormatter::formatsWithPicture_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("value");
    // The sign is passed apart from the text, so a row can set it even when the value carries no
    // minus.
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QString>("expected");

    QTest::newRow("thousands") << u"#,###.##"_s << u"1234.5"_s << false << u"1,234.50"_s;
    // Unused "#" positions and the unused comma turn blank, and leading blanks are dropped: eight
    // picture characters give five.
    QTest::newRow("thousands unused") << u"#,###.##"_s << u"12"_s << false << u"12.00"_s;
    QTest::newRow("zero fill") << u"&&&&"_s << u"12"_s << false << u"0012"_s;
    // An unused comma among stars becomes a star too, so the text keeps the ten characters of the
    // picture: five stars, then 12.30.
    QTest::newRow("star fill") << u"***,**&.&&"_s << u"12.3"_s << false << u"*****12.30"_s;
    QTest::newRow("left justify") << u"<<<,<<&"_s << u"1234"_s << false << u"1,234"_s;
    QTest::newRow("left justify drops the separator") << u"<<<,<<&"_s << u"12"_s << false << u"12"_s;
    // A separator with a "<" to its right is left-justified, not carried.
    QTest::newRow("left justify after a star") << u"*,<<&"_s << u"5"_s << false << u"*5"_s;
    QTest::newRow("left justify behind a dollar") << u"$<<<"_s << u"5"_s << false << u"$5"_s;
    // Zeros are trimmed from the right only down to two fraction digits: 1.5000 becomes 1.50, not
    // 1.5. The next row has no zeros to lose and keeps all four digits.
    QTest::newRow("trailing zeros beyond two") << u"###.####"_s << u"1.5"_s << false << u"1.50"_s;
    QTest::newRow("all fraction digits kept") << u"###.####"_s << u"1.2345"_s << false << u"1.2345"_s;
    // Surplus fraction digits are cut off: rounding would give 1.24.
    QTest::newRow("no rounding") << u"#.##"_s << u"1.239"_s << false << u"1.23"_s;
    // The minus fills every unused position, the comma included: six of them before 5.00. For a
    // positive value the same positions turn blank and are dropped, as the next row shows.
    QTest::newRow("floating minus, negative") << u"---,--&.&&"_s << u"-5"_s << true << u"------5.00"_s;
    QTest::newRow("floating minus, positive") << u"---,--&.&&"_s << u"5"_s << false << u"5.00"_s;
    // With the comma right behind the first sign, the sign moves into the comma's place and the
    // position it left is dropped, so five picture characters give four.
    QTest::newRow("floating minus moves into a carry") << u"-,--&"_s << u"-5"_s << true << u"---5"_s;
    QTest::newRow("floating plus, positive") << u"+++&"_s << u"5"_s << false << u"+++5"_s;
    QTest::newRow("floating dollars") << u"$$$,$$&.&&"_s << u"5"_s << false << u"$$$$$$5.00"_s;
    // One of the dollar positions must still show a dollar, so of the five only four can take
    // digits, which 1234 fills exactly.
    QTest::newRow("dollars around thousands") << u"$$,$$&"_s << u"1234"_s << false << u"$1,234"_s;
    QTest::newRow("single dollar moves into a carry") << u"$,###"_s << u"5"_s << false << u"$  5"_s;
    // Here a "#" stands between the dollar and the comma, so the dollar stays put and five blanks
    // remain between it and the digit. In the row above it moved one place to the right.
    QTest::newRow("fixed dollar before a carry") << u"$##,###"_s << u"5"_s << false << u"$     5"_s;
    QTest::newRow("carry of blanks") << u"##,###"_s << u"5"_s << false << u"5"_s;
    // The three digits use up the positions after the comma, and the minus takes the comma's own
    // place. Without a comma there is no such room: "###" with -123 overflows.
    QTest::newRow("sign takes a separator") << u"#,###"_s << u"-123"_s << true << u"-123"_s;
    QTest::newRow("sign in a digit position") << u"##,###.##"_s << u"-1234.5"_s << true << u"-1,234.50"_s;
    QTest::newRow("literals copied") << u"##/##"_s << u"1234"_s << false << u"12/34"_s;
    QTest::newRow("fraction picture trimmed") << u"##. ##"_s << u"1.5"_s << false << u"1.50"_s;
    QTest::newRow("point without fraction") << u"##."_s << u"5"_s << false << u"5."_s;
    QTest::newRow("thousands in the value") << u"#,###.##"_s << u"1,234.5"_s << false << u"1,234.50"_s;

    QTest::newRow("parentheses, negative") << u"(##&.&&)"_s << u"-3.5"_s << true << u"(-3.50)"_s;
    // For a value that is not negative each parenthesis becomes a blank, and these outer blanks
    // are kept, unlike the leading blanks inside.
    QTest::newRow("parentheses, positive") << u"(##&.&&)"_s << u"3.5"_s << false << u" 3.50 "_s;
    QTest::newRow("parentheses keep outer literals") << u"$(###)"_s << u"-5"_s << true << u"$(-5)"_s;
    QTest::newRow("parentheses around no number") << u"(###)"_s << u"abc"_s << false << u" abc "_s;
    // The value has no minus, so the flag alone brings out the parentheses. The inner "(" counts
    // as a digit position, which makes room for both digits.
    QTest::newRow("one closing: inner ( as #") << u"((#)"_s << u"12"_s << true << u"(12)"_s;
    // The second ")" stops the inner "(" from taking a digit, so 12 has one position too few. Only
    // the two inner characters become stars; the parentheses around them stay.
    QTest::newRow("two closing: inner ( is a sign place") << u"((#))"_s << u"12"_s << true << u"(**))"_s;
    QTest::newRow("no closing after the first (") << u")##("_s << u"5"_s << true << QString();

    QTest::newRow("exponent") << u"###,###.##"_s << u"1.5e3"_s << false << u"1,500.00"_s;
    // The value is 0.0015, cut after two fraction digits. A zero is shown before the point
    // although the picture has only "#" there.
    QTest::newRow("negative exponent") << u"#####.##"_s << u"1.5e-3"_s << false << u"0.00"_s;
    QTest::newRow("negative exponent, digits shown") << u"##.####"_s << u"-1.5E-3"_s << true << u"-0.0015"_s;
    QTest::newRow("exponent moves the point left") << u"#.##"_s << u"15e-1"_s << false << u"1.50"_s;
    QTest::newRow("exponent with a signed mantissa") << u"#####"_s << u"-1.5e3"_s << true << u"-1500"_s;
    // A comma with no point after it is the decimal point, so this is 1.5 times 100. In the next
    // row a point follows, so the comma only groups digits: 1000.5 times 100.
    QTest::newRow("exponent, comma as mantissa point") << u"###"_s << u"1,5e2"_s << false << u"150"_s;
    QTest::newRow("exponent, thousands in mantissa") << u"######"_s << u"1,000.5e2"_s << false << u"100050"_s;
    // The result has 30 integer digits. One more, as in 1e30, counts as overflow even though the
    // picture has 40 positions.
    QTest::newRow("exponent of 29 fits")
        << QString(40, u'#') << u"1e29"_s << false << (u'1' + QString(29, u'0'));

    QTest::newRow("blanks around the value") << u"&&&.&&"_s << u"  12.5 "_s << false << u"012.50"_s;
    // Text that cannot be read as a number comes back unchanged, not as stars. The rows below pin
    // this for several near-numbers, including an exponent without digits.
    QTest::newRow("not a number") << u"###"_s << u"abc"_s << false << u"abc"_s;
    QTest::newRow("two points") << u"###"_s << u"1.2.3"_s << false << u"1.2.3"_s;
    QTest::newRow("double sign") << u"###"_s << u"--5"_s << false << u"--5"_s;
    QTest::newRow("infinity") << u"###"_s << u"inf"_s << false << u"inf"_s;
    QTest::newRow("not a number word") << u"###"_s << u"nan"_s << false << u"nan"_s;
    QTest::newRow("point alone") << u"###"_s << u"."_s << false << u"."_s;
    QTest::newRow("blank only") << u"###"_s << u" "_s << false << u" "_s;
    QTest::newRow("empty value") << u"###"_s << QString() << false << QString();
    QTest::newRow("exponent without digits") << u"###"_s << u"1e"_s << false << u"1e"_s;
}

void TestUsingFormatter::formatsWithPicture()
{
    QFETCH(QString, picture);
    QFETCH(QString, value);
    QFETCH(bool, negative);
    QFETCH(QString, expected);
    // Set explicitly for each row, because init has just cleared the environment.
    setSeparators(u"."_s, QString());
    QCOMPARE(NYX::formatUsing(picture, value, negative), expected);
}

void TestUsingFormatter::separatorsFollowTheEnvironment_data()
{
    QTest::addColumn<QString>("dbmoney");
    QTest::addColumn<QString>("a4glNumeric");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // The picture keeps "," for thousands and "." for the decimal point whatever DBMONEY says;
    // only the output swaps them.
    QTest::newRow("comma decimal") << u","_s << QString() << u"#,###.##"_s << u"1234.5"_s << u"1.234,50"_s;
    // The currency text in DBMONEY is not printed: "$" in the picture still gives "$", here twice
    // before 1.234,50.
    QTest::newRow("currency and comma")
        << u"DM,"_s << QString() << u"$$$,$$&.&&"_s << u"1234.5"_s << u"$$1.234,50"_s;
    QTest::newRow("currency and point")
        << u"$."_s << QString() << u"#,###.##"_s << u"1234.5"_s << u"1,234.50"_s;
    QTest::newRow("currency only") << u"EUR"_s << QString() << u"#,###.##"_s << u"1234.5"_s << u"1,234.50"_s;
    // With several separators in DBMONEY the last one is the decimal point, so the comma wins
    // here.
    QTest::newRow("last separator counts")
        << u".,"_s << QString() << u"#,###.##"_s << u"1234.5"_s << u"1.234,50"_s;
    QTest::newRow("zeros trimmed at a comma") << u","_s << QString() << u"&.&&&&"_s << u"1.5"_s << u"1,50"_s;
    // A4GL_NUMERIC governs how the value is read and DBMONEY how the result is written. Two rows
    // down they differ: 1234,5 is read with a comma and shown with a point.
    QTest::newRow("program comma, value comma")
        << u","_s << u","_s << u"#,###.##"_s << u"1234,5"_s << u"1.234,50"_s;
    QTest::newRow("program comma, padded")
        << u","_s << u" , "_s << u"#,###.##"_s << u"1234,5"_s << u"1.234,50"_s;
    QTest::newRow("program comma, point display")
        << u"."_s << u","_s << u"#,###.##"_s << u"1234,5"_s << u"1,234.50"_s;
    // A program that writes "," as its decimal point under a "," DBMONEY: a later "." is no point.
    QTest::newRow("point after comma ignored")
        << u","_s << u","_s << u"###.##"_s << u"1,234.5"_s << u"1,23"_s;
    // Now the later point is the decimal one, so the integer part is 1234. Four digits do not fit
    // three positions, and all six picture characters become stars.
    QTest::newRow("point after comma used") << u"."_s << u","_s << u"###.##"_s << u"1,234.5"_s << u"******"_s;
    QTest::newRow("point after comma, no DBMONEY")
        << QString() << u","_s << u"###.##"_s << u"1,234.5"_s << u"******"_s;
    QTest::newRow("program point") << u","_s << u"."_s << u"###.##"_s << u"1,234.5"_s << u"******"_s;
}

void TestUsingFormatter::separatorsFollowTheEnvironment()
{
    QFETCH(QString, dbmoney);
    QFETCH(QString, a4glNumeric);
    QFETCH(QString, picture);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    setSeparators(dbmoney, a4glNumeric);
    // The flag comes from the first character of the value, so a row with a leading blank before
    // its minus would count as positive.
    QCOMPARE(NYX::formatUsing(picture, value, value.startsWith(u'-')), expected);
}

// Rows carry no expected text because it follows from the picture: one star for each of its
// characters, literals and points included.
void TestUsingFormatter::overflowFillsThePicture_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("negative");

    QTest::newRow("too many digits") << u"##"_s << u"1234"_s << false;
    QTest::newRow("sign needs a place") << u"###"_s << u"-123"_s << true;
    // The text -123 needs four places, but the leading "-" of the picture does not add one for it,
    // so this overflows just like "###". The "+" in the next row does not help either.
    QTest::newRow("sign place of the picture") << u"-###"_s << u"-123"_s << true;
    QTest::newRow("plus needs a place") << u"+###"_s << u"-123"_s << true;
    QTest::newRow("dollar needs a place") << u"$###"_s << u"1234"_s << false;
    // Five digits meet four digit positions. The slash is overwritten as well, giving five stars.
    QTest::newRow("literals count in the text") << u"##/##"_s << u"12345"_s << false;
    QTest::newRow("32 integer digits") << QString(40, u'#') << QString(32, u'9') << false;
    // The number of fraction digits in the value is limited too, even where the picture would show
    // only two of them.
    QTest::newRow("64 fraction digits") << u"#.##"_s << (u"1."_s + QString(64, u'1')) << false;
    QTest::newRow("65 fraction positions") << (u"#."_s + QString(65, u'#')) << u"1.5"_s << false;
    QTest::newRow("exponent past the integer limit") << QString(40, u'#') << u"1e30"_s << false;
    QTest::newRow("exponent past the fraction limit") << u"#.##"_s << u"1e-70"_s << false;
    // This exponent does not fit a 32-bit integer; the row requires overflow and not a wrapped,
    // smaller exponent.
    QTest::newRow("huge exponent") << u"#.##"_s << u"1e99999999999"_s << false;
    // Unlike "1e", which comes back unchanged, an exponent with something unreadable after the "e"
    // gives stars.
    QTest::newRow("unreadable exponent") << u"###"_s << u"1e,5"_s << false;
    QTest::newRow("empty picture") << QString() << u"5"_s << false;
}

void TestUsingFormatter::overflowFillsThePicture()
{
    QFETCH(QString, picture);
    QFETCH(QString, value);
    QFETCH(bool, negative);
    QCOMPARE(NYX::formatUsing(picture, value, negative), QString(picture.size(), u'*'));
}

// All rows share one picture with parentheses, so the text shows which sign was found: parentheses
// for a value below zero, blanks otherwise.
void TestUsingFormatter::signedTakesTheSignFromTheValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("negative") << u"-3.5"_s << u"(-3.50)"_s;
    QTest::newRow("positive") << u"3.5"_s << u" 3.50 "_s;
    // The sign is decided by the number and not by its first character: -0.0 gets blanks for
    // parentheses but keeps its own minus in the text.
    QTest::newRow("negative zero is not below zero") << u"-0.0"_s << u" -0.00 "_s;
    QTest::newRow("blanks around") << u" -3.5 "_s << u"(-3.50)"_s;
    QTest::newRow("comma decimal") << u"-3,5"_s << u"(-3.50)"_s;
    // The only minus belongs to the exponent and must not make the value negative: 3.5e-1 is 0.35.
    QTest::newRow("negative exponent of a positive value") << u"3.5e-1"_s << u" 0.35 "_s;
    QTest::newRow("not a number") << u"-x"_s << u" -x "_s;
}

void TestUsingFormatter::signedTakesTheSignFromTheValue()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // Runs with both variables unset, as init left them, so the output uses a point.
    QCOMPARE(NYX::formatUsingSigned(u"(##&.&&)"_s, value), expected);
}

void TestUsingFormatter::readsDbmoneyAndA4glNumeric_data()
{
    QTest::addColumn<QString>("dbmoney");
    QTest::addColumn<QString>("a4glNumeric");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("thousands");
    // A null QChar means that A4GL_NUMERIC names no usable decimal point.
    QTest::addColumn<QChar>("programDecimal");

    QTest::newRow("unset") << QString() << QString() << QChar(u'.') << QChar(u',') << QChar();
    QTest::newRow("point") << u"."_s << u"."_s << QChar(u'.') << QChar(u',') << QChar(u'.');
    QTest::newRow("comma") << u","_s << u","_s << QChar(u',') << QChar(u'.') << QChar(u',');
    // Letters before the separator in DBMONEY are skipped, and blanks around the one in
    // A4GL_NUMERIC are ignored.
    QTest::newRow("currency then comma")
        << u"EUR,"_s << u" , "_s << QChar(u',') << QChar(u'.') << QChar(u',');
    QTest::newRow("comma then point") << u",."_s << QString() << QChar(u'.') << QChar(u',') << QChar();
    // Without a separator DBMONEY falls back to the point, and a character such as "x" in
    // A4GL_NUMERIC is not accepted.
    QTest::newRow("currency only") << u"$"_s << u"x"_s << QChar(u'.') << QChar(u',') << QChar();
    // Two commas are rejected for A4GL_NUMERIC, although DBMONEY may hold several characters. The
    // thousands separator is the opposite of the DBMONEY decimal.
    QTest::newRow("numeric is not one character")
        << u","_s << u",,"_s << QChar(u',') << QChar(u'.') << QChar();
}

void TestUsingFormatter::readsDbmoneyAndA4glNumeric()
{
    QFETCH(QString, dbmoney);
    QFETCH(QString, a4glNumeric);
    QFETCH(QChar, decimal);
    QFETCH(QChar, thousands);
    QFETCH(QChar, programDecimal);
    setSeparators(dbmoney, a4glNumeric);
    // Read after setSeparators, so that the result reflects this row's values.
    const NYX::NumericSeparators separators = NYX::NumericSeparators::current();
    QCOMPARE(separators.decimal, decimal);
    QCOMPARE(separators.thousands, thousands);
    QCOMPARE(separators.programDecimal, programDecimal);
}

void TestUsingFormatter::dbmoneyDecimalReplacesPoints_data()
{
    QTest::addColumn<QString>("dbmoney");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("comma") << u","_s << u"1.5"_s << u"1,5"_s;
    // The text is not parsed as a number: each point is replaced, even in 1.2.3.
    QTest::newRow("every point") << u"DM,"_s << u"1.2.3"_s << u"1,2,3"_s;
    QTest::newRow("unset") << QString() << u"1.5"_s << u"1.5"_s;
    QTest::newRow("currency only") << u"$"_s << u"1.5"_s << u"1.5"_s;
    QTest::newRow("empty value") << u","_s << QString() << QString();
}

void TestUsingFormatter::dbmoneyDecimalReplacesPoints()
{
    QFETCH(QString, dbmoney);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // A4GL_NUMERIC stays unset, so DBMONEY alone determines the result.
    setSeparators(dbmoney, QString());
    QCOMPARE(NYX::applyDbmoneyDecimal(value), expected);
}

QTEST_GUILESS_MAIN(TestUsingFormatter)
#include "tst_usingformatter.moc"
