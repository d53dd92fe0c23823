/*
 * Checks which typed texts are accepted as a value for a database column type. Each row gives a
 * type code, the text, a display format and a DBMONEY setting, and validity() sets up the program
 * environment from it before asking isValidFieldValue. The environment is shared by the whole
 * process, so cleanup() empties it after each row. The integer types also accept search
 * expressions such as ranges and lists, while the decimal and date types take a single value.
 */
#include "core/values/fieldvalidation.h"
#include "core/values/programenvironment.h"
#include "core/values/sqltypes.h"

#include <QTest>

class TestFieldValidation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void validity_data();
    void validity();
};

void TestFieldValidation::cleanup()
{
    // Qt Test calls this after each data row, so no DBMONEY value reaches the next row.
    NYX::clearProgramEnvironment();
}

void TestFieldValidation::validity_data()
{
    using namespace NYX;
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("dbmoney");
    QTest::addColumn<bool>("valid");

    const QString none;
    // A single number must fit 16 bits, from -32768 to 32767; the four rows stand on both sides of
    // each limit.
    QTest::newRow("SMALLINT largest") << SqlType::SmallInt << "32767" << none << none << true;
    QTest::newRow("SMALLINT too large") << SqlType::SmallInt << "32768" << none << none << false;
    QTest::newRow("SMALLINT smallest") << SqlType::SmallInt << "-32768" << none << none << true;
    QTest::newRow("SMALLINT too small") << SqlType::SmallInt << "-32769" << none << none << false;
    // The two ends of a range are not compared with each other, so a descending range passes. Each
    // end must be a number, which is why "1:x" and "1:" fail.
    QTest::newRow("SMALLINT range") << SqlType::SmallInt << "1:0" << none << none << true;
    QTest::newRow("SMALLINT list") << SqlType::SmallInt << "0|5" << none << none << true;
    QTest::newRow("SMALLINT bad range") << SqlType::SmallInt << "1:x" << none << none << false;
    QTest::newRow("SMALLINT open range") << SqlType::SmallInt << "1:" << none << none << false;
    // Inside a list the 16-bit limit does not apply: 70000 passes here, although 32768 on its own
    // is refused.
    QTest::newRow("SMALLINT list of 32-bit values") << SqlType::SmallInt << "70000|1" << none << none << true;
    QTest::newRow("SMALLINT operator and blanks") << SqlType::SmallInt << ">= 5" << none << none << true;
    // SMALLINT is more lenient than INTEGER: an operator may follow the number or stand alone,
    // while "10>" is refused for INTEGER below.
    QTest::newRow("SMALLINT operator after number") << SqlType::SmallInt << "5>" << none << none << true;
    QTest::newRow("SMALLINT operators only") << SqlType::SmallInt << "<>" << none << none << true;
    QTest::newRow("SMALLINT fraction") << SqlType::SmallInt << "1.5" << none << none << false;
    QTest::newRow("SMALLINT word") << SqlType::SmallInt << "abc" << none << none << false;

    QTest::newRow("INTEGER operator in front") << SqlType::Integer << ">=10" << none << none << true;
    QTest::newRow("INTEGER less than") << SqlType::Integer << "<5" << none << none << true;
    QTest::newRow("INTEGER operator behind") << SqlType::Integer << "10>" << none << none << false;
    QTest::newRow("INTEGER less than behind") << SqlType::Integer << "5<" << none << none << false;
    QTest::newRow("INTEGER range") << SqlType::Integer << "1:9" << none << none << true;
    QTest::newRow("INTEGER list") << SqlType::Integer << "1|2|3" << none << none << true;
    QTest::newRow("INTEGER bad list") << SqlType::Integer << "1|two" << none << none << false;
    // The limit is that of a signed 32-bit number, so 2147483648 is one too many.
    QTest::newRow("INTEGER largest") << SqlType::Integer << "2147483647" << none << none << true;
    QTest::newRow("INTEGER too large") << SqlType::Integer << "2147483648" << none << none << false;
    QTest::newRow("INTEGER above SMALLINT") << SqlType::Integer << "70000" << none << none << true;
    QTest::newRow("INTEGER word") << SqlType::Integer << "x" << none << none << false;
    QTest::newRow("SERIAL number") << SqlType::Serial << "12" << none << none << true;
    QTest::newRow("SERIAL fraction") << SqlType::Serial << "1.5" << none << none << false;

    // With a comma in DBMONEY the roles swap: the point groups the thousands and the comma starts
    // the fraction, so this reads as 1234.56.
    QTest::newRow("DECIMAL comma decimal") << SqlType::Decimal << "1.234,56" << none << "," << true;
    QTest::newRow("DECIMAL word, comma decimal") << SqlType::Decimal << "abc" << none << "," << false;
    // With no DBMONEY value the comma groups and the point is the decimal sign.
    QTest::newRow("DECIMAL thousands") << SqlType::Decimal << "1,234.56" << none << none << true;
    QTest::newRow("DECIMAL negative") << SqlType::Decimal << "-.5" << none << none << true;
    QTest::newRow("DECIMAL blanks") << SqlType::Decimal << " 12.5 " << none << none << true;
    // Blanks around a number are ignored, and a text of nothing but blanks counts as empty, which
    // is valid.
    QTest::newRow("DECIMAL only blanks") << SqlType::Decimal << "   " << none << none << true;
    QTest::newRow("DECIMAL two points") << SqlType::Decimal << "1.2.3" << none << none << false;
    QTest::newRow("DECIMAL bare point") << SqlType::Decimal << "." << none << none << false;
    // This and the next two texts are accepted by the C library's strtod, so a check resting on
    // such a parser alone would let them through.
    QTest::newRow("DECIMAL infinity") << SqlType::Decimal << "inf" << none << none << false;
    QTest::newRow("DECIMAL not a number") << SqlType::Decimal << "nan" << none << none << false;
    QTest::newRow("DECIMAL hex") << SqlType::Decimal << "0x10" << none << none << false;
    QTest::newRow("FLOAT exponent") << SqlType::Float << "1.5e3" << none << none << true;
    QTest::newRow("FLOAT exponent without digits") << SqlType::Float << "1e" << none << none << false;
    QTest::newRow("SMALLFLOAT") << SqlType::SmallFloat << "-2.25" << none << none << true;
    QTest::newRow("MONEY") << SqlType::Money << "12.30" << none << none << true;
    // The currency sign is refused even for MONEY; only the number itself may be typed.
    QTest::newRow("MONEY currency sign") << SqlType::Money << "$12.30" << none << none << false;

    // February 2024 has 29 days, so the 31st fails while the 29th in the next row passes.
    QTest::newRow("DATE no leap day") << SqlType::Date << "31.02.2024" << none << none << false;
    QTest::newRow("DATE leap day") << SqlType::Date << "29.02.2024" << none << none << true;
    QTest::newRow("DATE blanks") << SqlType::Date << " 29.02.2024 " << none << none << true;
    // Eight digits are split in the order that DBDATE gives: 29, 02, 2024.
    QTest::newRow("DATE without separators") << SqlType::Date << "29022024" << none << none << true;
    // Unlike the integer types, a date does not accept a range, even when both ends are valid
    // dates.
    QTest::newRow("DATE range") << SqlType::Date << "01.01.2024:31.01.2024" << none << none << false;
    QTest::newRow("DATE word") << SqlType::Date << "today" << none << none << false;
    QTest::newRow("DATE with format") << SqlType::Date << "31.12.2024"
                                      << "dd.mm.yyyy" << none << true;
    // The format describes how the date is shown, not how it is typed: the DBDATE notation is
    // valid here, and text in the format's own notation is refused two rows below.
    QTest::newRow("DATE with month name") << SqlType::Date << "31.12.2024"
                                          << "dd mmm yyyy" << none << true;
    QTest::newRow("DATE invalid with format") << SqlType::Date << "32.12.2024"
                                              << "dd.mm.yyyy" << none << false;
    QTest::newRow("DATE typed in format, not DBDATE") << SqlType::Date << "31 Dec 2024"
                                                      << "dd mmm yyyy" << none << false;

    // Character and DATETIME columns, like unknown type codes, are not checked, so any text used
    // here passes.
    QTest::newRow("CHAR") << SqlType::Char << "anything: 1|2" << none << none << true;
    QTest::newRow("VARCHAR") << SqlType::VarChar << "<>" << none << none << true;
    QTest::newRow("DATETIME") << SqlType::DateTime << "no check" << none << none << true;
    QTest::newRow("unknown code") << 99 << "x" << none << none << true;
    // An empty value is valid even for types that are otherwise checked. The code is part of the
    // row name to keep the names apart.
    for (const int code : {SqlType::SmallInt, SqlType::Integer, SqlType::Decimal, SqlType::Date})
        QTest::addRow("empty value, type %d", code) << code << ""
                                                    << "dd.mm.yyyy" << none << true;
}

void TestFieldValidation::validity()
{
    QFETCH(int, typeCode);
    QFETCH(QString, value);
    QFETCH(QString, format);
    QFETCH(QString, dbmoney);
    QFETCH(bool, valid);
    // Day, month and four-digit year with points between them; the date rows depend on this
    // setting.
    NYX::setProgramEnvironmentValue(QStringLiteral("DBDATE"), QStringLiteral("DMY4."));
    NYX::setProgramEnvironmentValue(QStringLiteral("DBMONEY"), dbmoney);
    QCOMPARE(NYX::isValidFieldValue(typeCode, value, format), valid);
}

QTEST_GUILESS_MAIN(TestFieldValidation)
#include "tst_fieldvalidation.moc"
