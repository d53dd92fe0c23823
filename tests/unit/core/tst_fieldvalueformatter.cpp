/*
 * Tests the two directions a field value takes: formatFieldValue turns the program's text into
 * what the user sees, and normalizeNumberText turns typed or shown text back into the program's
 * notation. Both depend on process-wide settings, where DBMONEY gives the decimal sign on screen
 * and A4GL_NUMERIC the one the program uses. So setEnvironment has to run before the calls in each
 * row. The first two tables check each direction alone, and the last one sends a value through
 * both and compares what comes back.
 */
#include "core/values/fieldvalueformatter.h"
#include "core/values/programenvironment.h"
#include "core/values/sqltypes.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Starts from an empty environment, so nothing set for an earlier row can leak into this one.
void setEnvironment(const QString &dbmoney, const QString &a4glNumeric)
{
    NYX::clearProgramEnvironment();
    NYX::setProgramEnvironmentValue(u"DBDATE"_s, u"DMY4."_s);
    // A null string leaves the variable unset, which is a different case from setting it to some
    // text.
    if (!dbmoney.isNull())
        NYX::setProgramEnvironmentValue(u"DBMONEY"_s, dbmoney);
    if (!a4glNumeric.isNull())
        NYX::setProgramEnvironmentValue(u"A4GL_NUMERIC"_s, a4glNumeric);
}

// For this code the format alone decides: a date picture gives a date, a picture of & signs gives
// a zero-filled number, and without a format the text stays as it is, even when DBMONEY asks for a
// comma.
constexpr int UnnamedTypeCode = 42;

} // namespace

class TestFieldValueFormatter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row clears the environment before it sets its own, so one clearing after the last test
    // is enough.
    void cleanupTestCase() { NYX::clearProgramEnvironment(); }

    void displayTextByType_data();
    void displayTextByType();
    void typedNumbersAreNormalized_data();
    void typedNumbersAreNormalized();
    void shownNumbersReadBack_data();
    void shownNumbersReadBack();
};

void TestFieldValueFormatter::displayTextByType_data()
{
    QTest::addColumn<QString>("dbmoney");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("expected");

    const QString none;
    // The picture has two places before the colon and the value one digit, so a zero is put in
    // front. With the one-place picture "#:##" further down, the same text stays unchanged.
    QTest::newRow("short hour padded")
        << none << none << u"9:30"_s << NYX::SqlType::VarChar << u"##:##"_s << u"09:30"_s;
    // The blank has to be trimmed first; otherwise the text would already be as long as the
    // picture and get no zero.
    QTest::newRow("short hour trimmed")
        << none << none << u" 9:30"_s << NYX::SqlType::Char << u"##:##"_s << u"09:30"_s;
    QTest::newRow("long hour kept") << none << none << u"10:30"_s << NYX::SqlType::VarChar << u"##:##"_s
                                    << u"10:30"_s;
    QTest::newRow("no hour picture") << none << none << u"9:30"_s << NYX::SqlType::VarChar << u"#:##"_s
                                     << u"9:30"_s;
    QTest::newRow("text ignores a format")
        << none << u"###"_s << u"12"_s << NYX::SqlType::Char << none << u"12"_s;
    // DATETIME is treated as text, so neither the format nor the comma from DBMONEY touches it.
    QTest::newRow("datetime is text")
        << u","_s << u"###"_s << u"12.5"_s << NYX::SqlType::DateTime << none << u"12.5"_s;
    QTest::newRow("decimal without format")
        << u","_s << none << u"1234.5"_s << NYX::SqlType::Decimal << none << u"1234,5"_s;
    // The signs in the format are always written the same way, comma for groups and point for
    // decimals, and are swapped on output when DBMONEY is a comma. The && after the point fills 5
    // up to 50.
    QTest::newRow("money with format")
        << u","_s << u"-,---,--&.&&"_s << u"1234.5"_s << NYX::SqlType::Money << none << u"1.234,50"_s;
    // The parentheses appear for a negative number; for a positive one, in the next row, blanks
    // take their place, giving " 5 ".
    QTest::newRow("integer signed") << none << u"(###)"_s << u"-5"_s << NYX::SqlType::Integer << none
                                    << u"(-5)"_s;
    QTest::newRow("smallint positive")
        << none << u"(###)"_s << u"5"_s << NYX::SqlType::SmallInt << none << u" 5 "_s;
    // Three digits before the point do not fit into two places, so the picture is filled with
    // stars instead of showing a shortened number.
    QTest::newRow("float overflow") << none << u"##"_s << u"123.4"_s << NYX::SqlType::Float << none
                                    << u"**"_s;
    QTest::newRow("code 11 is a number") << u","_s << none << u"1.5"_s << 11 << none << u"1,5"_s;
    // The value is read in the DBDATE layout and written in the format's layout, so only the
    // separators change here.
    QTest::newRow("date with picture")
        << none << u"dd/mm/yyyy"_s << u"31.12.2024"_s << NYX::SqlType::Date << none << u"31/12/2024"_s;
    // Without a format the date still gets the DBDATE separators, even when it arrives as bare
    // digits.
    QTest::newRow("date in DBDATE layout")
        << none << none << u"31122024"_s << NYX::SqlType::Date << none << u"31.12.2024"_s;
    QTest::newRow("other code, date picture")
        << none << u"dd-mm-yy"_s << u"31.12.2024"_s << UnnamedTypeCode << none << u"31-12-24"_s;
    QTest::newRow("other code, USING picture")
        << none << u"&&&&"_s << u"12"_s << UnnamedTypeCode << none << u"0012"_s;
    QTest::newRow("other code, no format")
        << u","_s << none << u"1.5"_s << UnnamedTypeCode << none << u"1.5"_s;
    // An empty value stays empty; it is not shown as zero or padded to the width of the format.
    QTest::newRow("empty number") << u","_s << u"###"_s << QString() << NYX::SqlType::Decimal << none
                                  << QString();
    QTest::newRow("empty date") << none << none << QString() << NYX::SqlType::Date << none << QString();
    QTest::newRow("empty text") << none << none << QString() << NYX::SqlType::VarChar << u"##:##"_s
                                << QString();
}

void TestFieldValueFormatter::displayTextByType()
{
    QFETCH(QString, dbmoney);
    QFETCH(QString, format);
    QFETCH(QString, value);
    QFETCH(int, typeCode);
    QFETCH(QString, picture);
    QFETCH(QString, expected);
    // A4GL_NUMERIC stays unset here, since the expected texts follow from DBMONEY and the format.
    setEnvironment(dbmoney, QString());
    QCOMPARE(NYX::formatFieldValue(format, value, typeCode, picture), expected);
}

void TestFieldValueFormatter::typedNumbersAreNormalized_data()
{
    QTest::addColumn<QString>("dbmoney");
    QTest::addColumn<QString>("a4glNumeric");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<QString>("expected");

    const QString none;
    const QString format = u"-,---,--&.&&"_s;
    // The grouping points are dropped and the decimal comma becomes a point, which is what the
    // program gets when A4GL_NUMERIC is unset.
    QTest::newRow("comma display") << u","_s << none << format << u"1.234,56"_s << NYX::SqlType::Decimal
                                   << u"1234.56"_s;
    QTest::newRow("comma display, comma program")
        << u","_s << u","_s << format << u"1.234,56"_s << NYX::SqlType::Decimal << u"1234,56"_s;
    QTest::newRow("comma display, point program")
        << u","_s << u"."_s << format << u"1.234,56"_s << NYX::SqlType::Money << u"1234.56"_s;
    QTest::newRow("point display") << u"."_s << none << format << u"1,234.56"_s << NYX::SqlType::Float
                                   << u"1234.56"_s;
    QTest::newRow("point display, comma program")
        << u"."_s << u","_s << format << u"1,234.56"_s << NYX::SqlType::SmallFloat << u"1234,56"_s;
    // With a point on screen, no format and no A4GL_NUMERIC, there is nothing to convert and the
    // comma stays. The next row sets A4GL_NUMERIC to a point, and the same text becomes 1.5.
    QTest::newRow("thousands kept without format")
        << u"."_s << none << none << u"1,5"_s << NYX::SqlType::Decimal << u"1,5"_s;
    QTest::newRow("point program without format")
        << u"."_s << u"."_s << none << u"1,5"_s << NYX::SqlType::Decimal << u"1.5"_s;
    QTest::newRow("comma typed without format")
        << u","_s << none << none << u"1,5"_s << NYX::SqlType::Integer << u"1.5"_s;
    // A CHAR field counts as numeric once it has a format. Without one it is left alone, and
    // VARCHAR is left alone even with a format.
    QTest::newRow("char with format")
        << u","_s << none << format << u"1.234,56"_s << NYX::SqlType::Char << u"1234.56"_s;
    QTest::newRow("char without format")
        << u","_s << none << none << u"1.234,56"_s << NYX::SqlType::Char << u"1.234,56"_s;
    QTest::newRow("varchar with format")
        << u","_s << none << format << u"1.234,56"_s << NYX::SqlType::VarChar << u"1.234,56"_s;
    // The points in a date must not be taken for grouping signs and removed.
    QTest::newRow("date") << u","_s << u","_s << u"dd.mm.yyyy"_s << u"31.12.2024"_s << NYX::SqlType::Date
                          << u"31.12.2024"_s;
    QTest::newRow("empty") << u","_s << u","_s << format << QString() << NYX::SqlType::Decimal << QString();
}

void TestFieldValueFormatter::typedNumbersAreNormalized()
{
    QFETCH(QString, dbmoney);
    QFETCH(QString, a4glNumeric);
    QFETCH(QString, format);
    QFETCH(QString, value);
    QFETCH(int, typeCode);
    QFETCH(QString, expected);
    setEnvironment(dbmoney, a4glNumeric);
    QCOMPARE(NYX::normalizeNumberText(format, value, typeCode), expected);
}

// What the program sent, shown with the field's format and sent back untouched, reaches the program in
// its own notation again.
void TestFieldValueFormatter::shownNumbersReadBack_data()
{
    QTest::addColumn<QString>("dbmoney");
    QTest::addColumn<QString>("a4glNumeric");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("programValue");
    QTest::addColumn<QString>("readBack");

    const QString none;
    const QString grouped = u"#,###,##&.&&"_s;
    struct Environment
    {
        const char *name;
        QString dbmoney;
        QString a4glNumeric;
        // The decimal sign expected in the program's values under these two settings; it is a
        // point unless A4GL_NUMERIC says comma.
        QChar programDecimal;
    };
    // DBMONEY may hold a currency text before its sign, as in "DM," and "$.", and the decimal sign
    // must still be found.
    const Environment environments[] = {
        {"unset", none, none, u'.'},
        {"point", u"."_s, u"."_s, u'.'},
        {"comma", u","_s, none, u'.'},
        {"comma, program point", u"DM,"_s, u"."_s, u'.'},
        {"comma, program comma", u","_s, u","_s, u','},
        {"point, program comma", u"$."_s, u","_s, u','},
    };
    for (const Environment &environment : environments) {
        // The argument is taken by value, so it can be changed in place. The sample values have no
        // grouping signs, so their single point is the decimal one.
        const auto program = [&](QString text) { return text.replace(u'.', environment.programDecimal); };
        const auto row = [&](const char *what, const QString &format, const QString &value,
                             const QString &back) {
            // The environment's name leads the row name, as the same six cases repeat for each
            // environment.
            QTest::addRow("%s: %s", environment.name, what) << environment.dbmoney << environment.a4glNumeric
                                                            << format << program(value) << program(back);
        };
        // Shown as 1,234,567.80 with a decimal point, so the value comes back with the zero that
        // the format added.
        row("grouped", grouped, u"1234567.8"_s, u"1234567.80"_s);
        row("small", grouped, u"0.05"_s, u"0.05"_s);
        // This format has one more # than the grouped one: seven places hold the digits and the
        // eighth leaves room for the minus sign.
        row("negative", u"##,###,##&.&&"_s, u"-1234567.89"_s, u"-1234567.89"_s);
        row("left justified", u"<<<,<<<,<<&.&&"_s, u"98765.4"_s, u"98765.40"_s);
        // Shown as 001,234.125; the leading zeros belong to the shown text and are kept on the way
        // back, while the grouping sign is removed.
        row("zero filled", u"&&&,&&&.&&&"_s, u"1234.125"_s, u"001234.125"_s);
        // The exponent is worked out for display, so 1.5e3 is shown as 1,500.00 and returns as a
        // plain number.
        row("exponent", grouped, u"1.5e3"_s, u"1500.00"_s);
    }
}

void TestFieldValueFormatter::shownNumbersReadBack()
{
    QFETCH(QString, dbmoney);
    QFETCH(QString, a4glNumeric);
    QFETCH(QString, format);
    QFETCH(QString, programValue);
    QFETCH(QString, readBack);
    setEnvironment(dbmoney, a4glNumeric);
    const QString shown = NYX::formatFieldValue(format, programValue, NYX::SqlType::Decimal, QString());
    // The same format is passed both ways, because reading back a number depends on whether the
    // field has one.
    QCOMPARE(NYX::normalizeNumberText(format, shown, NYX::SqlType::Decimal), readBack);
}

QTEST_GUILESS_MAIN(TestFieldValueFormatter)
#include "tst_fieldvalueformatter.moc"
