/*
 * Types text into an Edit key by key and compares what is left in it, for combinations of server
 * locale, SQL type and shift. The data rows hold the cases and typing() runs the same steps for
 * each: set the server locale, build a new field, give it its shift and then its SQL type,
 * optionally put in and clear a server value, then type. Each row sets the locale itself, so the
 * rows do not depend on their order.
 */
#include "core/text/serverlocale.h"
#include "typing.h"
#include "widgets/fields/edit.h"
#include "widgets/fields/fieldvalues.h"

#include <QTest>

namespace {

// Rows with this locale or the next expect CHAR(n) to limit bytes; rows with kLatin1Locale expect
// it to limit characters.
const QString kUtf8Locale = QStringLiteral("en_US.UTF8");
const QString kUtf8CodePage = QStringLiteral("de_DE.57372");
const QString kLatin1Locale = QStringLiteral("de_DE.8859-1");

} // namespace

// What typing leaves in a field of each SQL type, shift and server character set. The validators refuse
// keys whose result does not fit the type pattern or the field's byte limit.
class TestValidators : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typing_data();
    void typing();
};

// An empty shift means no case change, and an empty serverValue means the field is typed into
// without having held a value.
void TestValidators::typing_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QString>("serverValue");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // INTEGER and SMALLINT: digits and a minus sign.
    QTest::newRow("INTEGER: minus and digits") << kUtf8Locale << "INTEGER"
                                               << ""
                                               << ""
                                               << "-120"
                                               << "-120";
    // Keys are judged one at a time, and a refused one does not stop the next: 1 stays, a is
    // dropped, 2 stays, b is dropped.
    QTest::newRow("INTEGER: letters refused") << kUtf8Locale << "INTEGER"
                                              << ""
                                              << ""
                                              << "1a2b"
                                              << "12";
    QTest::newRow("SMALLINT: blank refused") << kUtf8Locale << "SMALLINT"
                                             << ""
                                             << ""
                                             << "1 2"
                                             << "12";
    // Unlike INTEGER, the minus is refused; the 7 typed after it still gets in.
    QTest::newRow("SERIAL: no minus") << kUtf8Locale << "SERIAL"
                                      << ""
                                      << ""
                                      << "-7"
                                      << "7";
    // DECIMAL has no typing pattern: the value check at the end of editing decides.
    QTest::newRow("DECIMAL: typed freely") << kUtf8Locale << "DECIMAL(8,2)"
                                           << ""
                                           << ""
                                           << "-1.5e"
                                           << "-1.5e";
    // INTEGER with a shift: the case validator does not apply the pattern.
    QTest::newRow("INTEGER up: letter shown in upper case") << kUtf8Locale << "INTEGER"
                                                            << "up"
                                                            << ""
                                                            << "1a"
                                                            << "1A";
    // Letters are converted, not refused, and this includes the umlaut.
    QTest::newRow("CHAR down") << kUtf8Locale << "CHAR(8)"
                               << "down"
                               << "" << QString::fromUtf8("AbÄ") << QString::fromUtf8("abä");
    // CHAR(n) on a UTF-8 server counts bytes.
    QTest::newRow("CHAR(5) UTF-8: three-byte letter after three")
        << kUtf8Locale << "CHAR(5)"
        << ""
        << "" << QString::fromUtf8("abc€d") << "abcd";
    // In UTF-8 ä and ö take 4 bytes, ü would make 6 and is refused, and a fills the field to
    // exactly 5. The limit is therefore checked per key, and a shorter letter can still fit after
    // a longer one was turned down.
    QTest::newRow("CHAR(5) UTF-8: two-byte letters")
        << kUtf8Locale << "CHAR(5)"
        << ""
        << "" << QString::fromUtf8("äöüa") << QString::fromUtf8("äöa");
    QTest::newRow("CHAR(5) code page 57372 counts bytes")
        << kUtf8CodePage << "CHAR(5)"
        << ""
        << "" << QString::fromUtf8("äöüa") << QString::fromUtf8("äöa");
    // Ä takes 2 bytes and B the third, so c no longer fits although only two characters are shown.
    QTest::newRow("CHAR(3) UTF-8 up") << kUtf8Locale << "CHAR(3)"
                                      << "up"
                                      << "" << QString::fromUtf8("äbc") << QString::fromUtf8("ÄB");
    // A longer server value widens the limit to its byte length.
    QTest::newRow("CHAR(4) UTF-8 after a server value of 8 bytes")
        << kUtf8Locale << "CHAR(4)"
        << "" << QString::fromUtf8("äöüß") << QString::fromUtf8("ääää") << QString::fromUtf8("ääää");
    // Other servers count characters only.
    QTest::newRow("CHAR(5) latin-1: characters")
        << kLatin1Locale << "CHAR(5)"
        << ""
        << "" << QString::fromUtf8("abc€de") << QString::fromUtf8("abc€d");
    // Three characters fit although Ä takes 2 bytes in UTF-8; compare the row "CHAR(3) UTF-8 up",
    // where the same letters stop after two.
    QTest::newRow("CHAR(3) latin-1 up") << kLatin1Locale << "CHAR(3)"
                                        << "up"
                                        << "" << QString::fromUtf8("äbcd") << QString::fromUtf8("ÄBC");
}

void TestValidators::typing()
{
    QFETCH(QString, locale);
    QFETCH(QString, sqlType);
    QFETCH(QString, shift);
    QFETCH(QString, serverValue);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    NYX::setServerLocale(locale);
    Edit edit;
    // A disabled widget ignores key events, and the field would stay empty.
    edit.setEnabled(true);
    edit.width = 10;
    edit.shift = shift;
    // Comes after the shift, so the field already knows its shift when the type is applied.
    edit.setSqlType(sqlType);
    // The value is put in and cleared again, so only the widened limit is left. "äöüß" has 8 bytes
    // in a CHAR(4), and after it "ääää", also 8 bytes, can be typed in full; with a limit of 4
    // bytes two letters would fit.
    if (!serverValue.isEmpty()) {
        setFieldText(&edit, serverValue);
        edit.clear();
    }
    typeText(&edit, typed);
    QCOMPARE(edit.text(), expected);
}

QTEST_MAIN(TestValidators)
#include "tst_validators.moc"
