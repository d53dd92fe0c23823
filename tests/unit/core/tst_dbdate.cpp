/*
 * Runs the functions that read and write dates by the DBDATE layout through tables of texts and
 * expected results. Each _data slot fills rows and the slot of the same name runs once for each of
 * them. The parsing, recognising and formatting functions take no layout argument, so their tests
 * first store DBDATE in the program environment, which cleanup() empties again. The two
 * conversions from a layout or a picture to a Qt date format get their text directly and need no
 * environment.
 */
#include "core/values/dbdate.h"
#include "core/values/programenvironment.h"

#include <QTest>

namespace {

// Six-digit dates take the century of the current year.
int thisCentury(int yearInCentury)
{
    // Integer division drops the year within the century before the new one is added: 2031 / 100 *
    // 100 + 24 is 2024. Working it out at run time keeps the six-digit rows valid when the century
    // changes.
    return QDate::currentDate().year() / 100 * 100 + yearInCentury;
}

} // namespace

class TestDbdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void dateFormat_data();
    void dateFormat();
    void looksLikeDate_data();
    void looksLikeDate();
    void parse_data();
    void parse();
    void reformat_data();
    void reformat();
    void usingPicture_data();
    void usingPicture();
    void formatUsing_data();
    void formatUsing();
    void formatUsingMatchesQDate_data();
    void formatUsingMatchesQDate();
    void readsDbdateAtEveryCall();
};

// Qt Test calls this after each data row, even one that failed. A failing QCOMPARE leaves its slot
// at once, so clearing at the end of the slots would let a DBDATE leak into the next row.
void TestDbdate::cleanup()
{
    NYX::clearProgramEnvironment();
}

void TestDbdate::dateFormat_data()
{
    QTest::addColumn<QString>("dbdate");
    QTest::addColumn<QChar>("separator");
    // The picture is a Qt date format, hence the upper-case MM: QDate reads M as the month and
    // gives lower-case m no meaning.
    QTest::addColumn<QString>("picture");

    QTest::newRow("DMY4.") << "DMY4." << QChar(u'.') << "dd.MM.yyyy";
    QTest::newRow("MDY4/") << "MDY4/" << QChar(u'/') << "MM/dd/yyyy";
    QTest::newRow("Y4MD-") << "Y4MD-" << QChar(u'-') << "yyyy-MM-dd";
    QTest::newRow("DMY2.") << "DMY2." << QChar(u'.') << "dd.MM.yy";
    QTest::newRow("Y2MD/") << "Y2MD/" << QChar(u'/') << "yy/MM/dd";
    // A 0 in the separator's place means that there is none. dbdateSeparator() still hands back
    // the character 0, so a caller has to treat it as a special value, while the picture runs its
    // parts together.
    QTest::newRow("no separator") << "DMY40" << QChar(u'0') << "ddMMyyyy";
    // A layout that ends after the year digits falls back to the slash, both as the reported
    // separator and inside the picture.
    QTest::newRow("separator missing: slash") << "DMY4" << QChar(u'/') << "dd/MM/yyyy";
    // A Y with no digit after it counts as a four-digit year, as Y4 would.
    QTest::newRow("year without digits") << "YMD." << QChar(u'.') << "yyyy.MM.dd";
    QTest::newRow("other characters skipped") << "DxMY4." << QChar(u'.') << "dd.MM.yyyy";
    QTest::newRow("empty") << "" << QChar(u'/') << "";
}

void TestDbdate::dateFormat()
{
    QFETCH(QString, dbdate);
    QFETCH(QChar, separator);
    QFETCH(QString, picture);
    QCOMPARE(NYX::dbdateSeparator(dbdate), separator);
    QCOMPARE(NYX::dbdateToDateFormat(dbdate), picture);
}

void TestDbdate::looksLikeDate_data()
{
    QTest::addColumn<QString>("dbdate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("looksLike");

    QTest::newRow("four-digit year") << "DMY4."
                                     << "31.12.2024" << true;
    QTest::newRow("two-digit year") << "DMY4."
                                    << "1.2.34" << true;
    // The year part must have two or four digits. 345 has three and fails, although each part is a
    // number and there are three of them.
    QTest::newRow("three-digit year") << "DMY4."
                                      << "1.2.345" << false;
    QTest::newRow("one-digit year") << "DMY4."
                                    << "1.2.3" << false;
    // The separator typed does not have to be the one DBDATE names; slashes and dashes split the
    // text as points do.
    QTest::newRow("other separator than DBDATE") << "DMY4."
                                                 << "31/12/2024" << true;
    QTest::newRow("surrounding blanks") << "DMY4."
                                        << " 31-12-24 " << true;
    QTest::newRow("two parts") << "DMY4."
                               << "31.12" << false;
    QTest::newRow("four parts") << "DMY4."
                                << "31.12.20.24" << false;
    QTest::newRow("empty part") << "DMY4."
                                << "31..2024" << false;
    QTest::newRow("part of five digits") << "DMY4."
                                         << "00031.12.2024" << false;
    QTest::newRow("letters") << "DMY4."
                             << "a.b.2024" << false;
    QTest::newRow("six digits") << "DMY4."
                                << "311224" << true;
    QTest::newRow("eight digits") << "DMY4."
                                  << "31122024" << true;
    QTest::newRow("seven digits") << "DMY4."
                                  << "3112202" << false;
    // Letters between the digits do not count against the text: 31x12x24 holds six digits, as
    // 311224 does. The row "letters" fails because a.b.2024 has only four.
    QTest::newRow("only digits are counted") << "DMY4."
                                             << "31x12x24" << true;
    // Which part must be the year follows from DBDATE. With Y4MD- it is the first, so 24-1-2
    // passes, while 2-1-24 fails on its one-digit 2 even though its last part would do as a year.
    QTest::newRow("year first, two digits") << "Y4MD-"
                                            << "24-1-2" << true;
    QTest::newRow("year first, one digit") << "Y4MD-"
                                           << "2-1-24" << false;
    QTest::newRow("no DBDATE") << ""
                               << "31.12.2024" << false;
}

void TestDbdate::looksLikeDate()
{
    QFETCH(QString, dbdate);
    QFETCH(QString, text);
    QFETCH(bool, looksLike);
    NYX::setProgramEnvironmentValue(QStringLiteral("DBDATE"), dbdate);
    QCOMPARE(NYX::looksLikeDbdate(text), looksLike);
}

void TestDbdate::parse_data()
{
    QTest::addColumn<QString>("dbdate");
    QTest::addColumn<QString>("text");
    // A null QDate in this column means that the text must be refused.
    QTest::addColumn<QDate>("date");

    // Day 31 cannot be a month, so a parser that swaps day and month gets an invalid date here and
    // fails visibly instead of returning another plausible day.
    const QDate newYearsEve(2024, 12, 31);
    QTest::newRow("DMY4. full") << "DMY4."
                                << "31.12.2024" << newYearsEve;
    QTest::newRow("DMY4. short year") << "DMY4."
                                      << "31.12.24" << newYearsEve;
    QTest::newRow("DMY4. eight digits") << "DMY4."
                                        << "31122024" << newYearsEve;
    QTest::newRow("DMY4. six digits") << "DMY4."
                                      << "311224" << QDate(thisCentury(24), 12, 31);
    // Both numbers could be a month, so this row shows that DMY4. really puts the day first:
    // 1.2.2024 is the first of February, not the second of January.
    QTest::newRow("DMY4. single digits") << "DMY4."
                                         << "1.2.2024" << QDate(2024, 2, 1);
    QTest::newRow("DMY4. slashes") << "DMY4."
                                   << "31/12/2024" << newYearsEve;
    QTest::newRow("DMY4. dashes") << "DMY4."
                                  << "31-12-2024" << newYearsEve;
    QTest::newRow("DMY4. blanks") << "DMY4."
                                  << "  31.12.2024 " << newYearsEve;
    QTest::newRow("MDY4/") << "MDY4/"
                           << "12/31/2024" << newYearsEve;
    QTest::newRow("MDY4/ eight digits") << "MDY4/"
                                        << "12312024" << newYearsEve;
    QTest::newRow("MDY4/ six digits") << "MDY4/"
                                      << "123124" << QDate(thisCentury(24), 12, 31);
    QTest::newRow("Y4MD-") << "Y4MD-"
                           << "2024-12-31" << newYearsEve;
    QTest::newRow("Y4MD- short year") << "Y4MD-"
                                      << "24-12-31" << newYearsEve;
    QTest::newRow("Y4MD- eight digits") << "Y4MD-"
                                        << "20241231" << newYearsEve;
    QTest::newRow("Y4MD- six digits") << "Y4MD-"
                                      << "241231" << QDate(thisCentury(24), 12, 31);
    QTest::newRow("DMY40") << "DMY40"
                           << "31122024" << newYearsEve;
    QTest::newRow("DMY40 with separators") << "DMY40"
                                           << "31.12.2024" << newYearsEve;
    // A two-digit year lies in this century also where DBDATE itself shows two digits.
    QTest::newRow("DMY2. short year") << "DMY2."
                                      << "31.12.24" << newYearsEve;
    // Year 00 must become 2000, which has a 29 February because it divides by 400. Read as 1900,
    // which was no leap year, the same text would give no date at all.
    QTest::newRow("DMY2. year 00") << "DMY2."
                                   << "29.02.00" << QDate(2000, 2, 29);
    QTest::newRow("DMY2. full year") << "DMY2."
                                     << "31.12.2024" << newYearsEve;
    QTest::newRow("DMY2. six digits") << "DMY2."
                                      << "311224" << QDate(thisCentury(24), 12, 31);

    QTest::newRow("leap day") << "DMY4."
                              << "29.02.2024" << QDate(2024, 2, 29);
    // A day the month does not have is refused, not carried over to the first of March.
    QTest::newRow("no leap day") << "DMY4."
                                 << "29.02.2023" << QDate();
    QTest::newRow("day 32") << "DMY4."
                            << "32.12.2024" << QDate();
    QTest::newRow("month 13") << "DMY4."
                              << "31.13.2024" << QDate();
    QTest::newRow("day 0") << "DMY4."
                           << "00.12.2024" << QDate();
    // Leading zeros are accepted only up to two digits: 01 would be a day, 001 is not.
    QTest::newRow("day of three digits") << "DMY4."
                                         << "001.12.2024" << QDate();
    // The text must be one date from end to end. A valid date at its start is not enough, so a
    // range cannot silently turn into its first day.
    QTest::newRow("range") << "DMY4."
                           << "31.12.2024:01.01.2025" << QDate();
    QTest::newRow("list") << "DMY4."
                          << "1|2" << QDate();
    QTest::newRow("three-digit year") << "DMY4."
                                      << "1.2.345" << QDate();
    QTest::newRow("seven digits") << "DMY4."
                                  << "3112202" << QDate();
    // Blanks are dropped around the text but not inside it. This text is as long as an eight-digit
    // date yet has only six digits, so it must not be taken for either form.
    QTest::newRow("eight characters, six digits") << "DMY4."
                                                  << "31 12 24" << QDate();
    QTest::newRow("words") << "DMY4."
                           << "tomorrow" << QDate();
    QTest::newRow("empty") << "DMY4."
                           << "" << QDate();
    // DMY gives the year no width. Eight digits without separators are then refused, although the
    // same digits are read under DMY4. and DMY40.
    QTest::newRow("eight digits, year last in DBDATE") << "DMY"
                                                       << "31122024" << QDate();
    QTest::newRow("no DBDATE") << ""
                               << "31.12.2024" << QDate();
}

void TestDbdate::parse()
{
    QFETCH(QString, dbdate);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    NYX::setProgramEnvironmentValue(QStringLiteral("DBDATE"), dbdate);
    const QDate parsed = NYX::parseDateByDbdate(text);
    QCOMPARE(parsed, date);
    QCOMPARE(parsed.isNull(), date.isNull());
}

// An empty third column means that the text was no valid date; the function reports this by an
// empty result and has no other sign of failure.
void TestDbdate::reformat_data()
{
    QTest::addColumn<QString>("dbdate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("formatted");

    // The year keeps the width in which it was typed: DMY4. asks for four digits, yet 24 is not
    // widened to 2024.
    QTest::newRow("two-digit year kept") << "DMY4."
                                         << "31.12.24"
                                         << "31.12.24";
    // Separators are put in, but the year stays short here too: 311224 splits into 31, 12 and 24.
    QTest::newRow("six digits") << "DMY4."
                                << "311224"
                                << "31.12.24";
    QTest::newRow("eight digits") << "DMY4."
                                  << "31122024"
                                  << "31.12.2024";
    QTest::newRow("padded") << "DMY4."
                            << "1.2.2024"
                            << "01.02.2024";
    QTest::newRow("separator of DBDATE") << "DMY4."
                                         << "31/12/2024"
                                         << "31.12.2024";
    QTest::newRow("blanks") << "DMY4."
                            << " 31.12.2024 "
                            << "31.12.2024";
    QTest::newRow("invalid date") << "DMY4."
                                  << "32.12.2024"
                                  << "";
    QTest::newRow("no date") << "DMY4."
                             << "abc"
                             << "";
    QTest::newRow("empty") << "DMY4."
                           << ""
                           << "";
    QTest::newRow("MDY4/ six digits") << "MDY4/"
                                      << "123124"
                                      << "12/31/24";
    QTest::newRow("MDY4/ padded") << "MDY4/"
                                  << "1/2/2024"
                                  << "01/02/2024";
    QTest::newRow("Y4MD- eight digits") << "Y4MD-"
                                        << "20241231"
                                        << "2024-12-31";
    // Three changes meet in one row: points become the dash of DBDATE, month and day are padded to
    // 01 and 02, and the short year stays short in first place.
    QTest::newRow("Y4MD- short year") << "Y4MD-"
                                      << "24.1.2"
                                      << "24-01-02";
    QTest::newRow("DMY40 separators dropped") << "DMY40"
                                              << "31.12.2024"
                                              << "31122024";
    QTest::newRow("DMY40 six digits") << "DMY40"
                                      << "311224"
                                      << "311224";
    // The reverse of the kept short year: a four-digit year is cut when DBDATE asks for two. Taken
    // together, the shorter of the typed and the configured width wins.
    QTest::newRow("DMY2. full year shortened") << "DMY2."
                                               << "31.12.2024"
                                               << "31.12.24";
}

void TestDbdate::reformat()
{
    QFETCH(QString, dbdate);
    QFETCH(QString, text);
    QFETCH(QString, formatted);
    NYX::setProgramEnvironmentValue(QStringLiteral("DBDATE"), dbdate);
    QCOMPARE(NYX::formatDateByDbdate(text), formatted);
}

// In these pictures lower-case m stands for the month, which Qt writes as M. Only runs of two or
// more are converted.
void TestDbdate::usingPicture_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("datePicture");

    QTest::newRow("month number") << "dd.mm.yyyy"
                                  << "dd.MM.yyyy";
    QTest::newRow("short month name") << "dd mmm yyyy"
                                      << "dd MMM yyyy";
    QTest::newRow("full month name") << "mmmm"
                                     << "MMMM";
    QTest::newRow("single m stays") << "m"
                                    << "m";
    // Runs are taken from the left in groups of up to four. Five m give one full group and a
    // single m, which stays as it is; six leave a pair and seven a group of three, and both of
    // those are converted.
    QTest::newRow("five m: one left over") << "mmmmm"
                                           << "MMMMm";
    QTest::newRow("six m: four and two") << "mmmmmm"
                                         << "MMMMMM";
    QTest::newRow("seven m: four and three") << "mmmmmmm"
                                             << "MMMMMMM";
    QTest::newRow("upper case unchanged") << "DD.MM.YYYY"
                                          << "DD.MM.YYYY";
}

void TestDbdate::usingPicture()
{
    QFETCH(QString, picture);
    QFETCH(QString, datePicture);
    QCOMPARE(NYX::dateUsingToDateFormat(picture), datePicture);
}

void TestDbdate::formatUsing_data()
{
    QTest::addColumn<QString>("dbdate");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("formatted");

    QTest::newRow("short month name") << "DMY4."
                                      << "dd mmm yyyy"
                                      << "31.12.2024"
                                      << "31 Dec 2024";
    QTest::newRow("full month name") << "DMY4."
                                     << "mmmm dd, yyyy"
                                     << "31.12.2024"
                                     << "December 31, 2024";
    QTest::newRow("month number") << "DMY4."
                                  << "dd/mm/yy"
                                  << "31.12.2024"
                                  << "31/12/24";
    QTest::newRow("day name") << "DMY4."
                              << "ddd dd.mm.yyyy"
                              << "31.12.2024"
                              << "Tue 31.12.2024";
    // DBDATE decides how 311224 is read and the picture how it is written. The six digits get the
    // current century, and yyyy then shows it, so the expected text has to be computed.
    QTest::newRow("other order than DBDATE") << "DMY4."
                                             << "yyyy-mm-dd"
                                             << "311224" << QString::number(thisCentury(24)) + "-12-31";
    // Without a picture the result takes the layout of DBDATE.
    QTest::newRow("empty picture: DBDATE layout") << "Y4MD/"
                                                  << ""
                                                  << "2024/12/31"
                                                  << "2024/12/31";
    // Only the DBDATE order makes this text valid: read by the picture, day first, it would have
    // month 31.
    QTest::newRow("text read by DBDATE") << "MDY4/"
                                         << "dd.mm.yyyy"
                                         << "12/31/2024"
                                         << "31.12.2024";
    QTest::newRow("invalid date") << "DMY4."
                                  << "dd.mm.yyyy"
                                  << "31.02.2024"
                                  << "";
    QTest::newRow("no date") << "DMY4."
                             << "dd.mm.yyyy"
                             << ""
                             << "";
}

void TestDbdate::formatUsing()
{
    QFETCH(QString, dbdate);
    QFETCH(QString, picture);
    QFETCH(QString, text);
    QFETCH(QString, formatted);
    NYX::setProgramEnvironmentValue(QStringLiteral("DBDATE"), dbdate);
    QCOMPARE(NYX::formatDateUsing(picture, text), formatted);
}

void TestDbdate::formatUsingMatchesQDate_data()
{
    QTest::addColumn<QString>("picture");

    // Runs such as yyy, yyyyy and ddddd have no exact Qt meaning of their own, and the quoted
    // word, the time part and the non-ASCII letter are not plain date fields. They probe where a
    // short cut could differ from QDate.
    for (const char *picture :
         {"dd.mm.yyyy", "yyyymmdd", "d.M.yy", "dd-MM-yy ddd", "yyy", "yyyyy", "ddddd", "dd 'de' mmmm yyyy",
          "dd.mm.yyyy hh:mm", "\u00e4 dd mm", "mmm", "dddd, d. mmmm yyyy", "ddd dddd mmm mmmm", "MMMMM", ""})
        QTest::newRow(picture) << QString::fromUtf8(picture);
}

// The pictures of the DBDATE layouts take a short cut; whatever the picture, the result must be the one
// of QDate::toString.
void TestDbdate::formatUsingMatchesQDate()
{
    QFETCH(QString, picture);
    NYX::setProgramEnvironmentValue(QStringLiteral("DBDATE"), QStringLiteral("DMY4."));
    // The expected format comes from the same conversion that usingPicture() checks, so this test
    // compares only the formatting step. For an empty picture it is the format DMY4. stands for.
    const QString datePicture =
        picture.isEmpty() ? QStringLiteral("dd.MM.yyyy") : NYX::dateUsingToDateFormat(picture);
    // Year 5 is written as 0005, so its text keeps a four-digit year and is not taken for 2005.
    // The other dates cover one-digit days and months and a year of another century.
    for (const QDate date : {QDate(2024, 12, 31), QDate(2005, 1, 2), QDate(5, 3, 4), QDate(1999, 10, 9)}) {
        const QString text = date.toString(QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(NYX::formatDateUsing(picture, text), date.toString(datePicture));
    }
}

void TestDbdate::readsDbdateAtEveryCall()
{
    // The text is valid in both orders, so the date read shows which layout was used: 1 February
    // under DMY4., 2 January under MDY4-. A layout remembered from the first call would fail the
    // second half.
    const QString typed = QStringLiteral("01.02.2024");
    NYX::setProgramEnvironmentValue(QStringLiteral("DBDATE"), QStringLiteral("DMY4."));
    QCOMPARE(NYX::parseDateByDbdate(typed), QDate(2024, 2, 1));
    QCOMPARE(NYX::formatDateByDbdate(typed), QStringLiteral("01.02.2024"));
    NYX::setProgramEnvironmentValue(QStringLiteral("DBDATE"), QStringLiteral("MDY4-"));
    QCOMPARE(NYX::parseDateByDbdate(typed), QDate(2024, 1, 2));
    // The digits come out unchanged because reading and writing use the same order; only the
    // separator shows the new layout.
    QCOMPARE(NYX::formatDateByDbdate(typed), QStringLiteral("01-02-2024"));
    NYX::clearProgramEnvironment();
    QVERIFY(NYX::parseDateByDbdate(typed).isNull());
}

QTEST_GUILESS_MAIN(TestDbdate)
#include "tst_dbdate.moc"
