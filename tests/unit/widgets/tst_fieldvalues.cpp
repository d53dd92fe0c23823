/*
 * Checks how values get into form fields and back out. A test builds a field, hands it a value
 * with setFieldText or setDefaultFieldText, and reads back both what the widget shows and what
 * fieldText would send. What happens in between depends on the widget: limits and number formats
 * for edits, stored values for check and combo boxes, pictures and PDFs for labels, addresses for
 * the web view. The server locale, the program environment and the theme flag belong to the whole
 * process and are reset before each test and each row. The temp folder plays the exchange folder,
 * so tests put their files there before they set the value that names them.
 */
#include "core/text/serverlocale.h"
#include "core/values/programenvironment.h"
#include "webengineenvironment.h"
#include "widgets/fields/checkbox.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/edit.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/fields/label.h"
#include "widgets/fields/textedit.h"
#include "widgets/fields/utf8limits.h"
#include "widgets/fields/webpage.h"
#include "widgets/fields/webview.h"
#include "widgets/fields/webviewvalue.h"
#include "appearance/theme/themeflag.h"

#include "support/stderrcapture.h"
#include "typing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMovie>
#include <QPainter>
#include <QPdfView>
#include <QPdfWriter>
#include <QTest>
#include <QWebEngineSettings>

namespace {

// Initialised at namespace scope, so it runs before main creates the application object. Moving
// the call into initTestCase would make it run only after that; initTestCase just checks the
// result.
const bool kWebEngineReady = prepareWebEngineForTests();

const QString kUtf8Locale = QStringLiteral("de_DE.utf8");
const QString kLatin1Locale = QStringLiteral("de_DE.8859-1");

QString repeated(const QString &text, int times)
{
    QString result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// An enabled, shown CHAR field of a form.
std::unique_ptr<Edit> charField(const QString &sqlType)
{
    // Runs under whatever server locale is set at the time, so a test that wants another one has
    // to switch before calling this. The caller owns the field.
    auto edit = std::make_unique<Edit>();
    edit->setSqlType(sqlType);
    edit->setEnabled(true);
    edit->show();
    edit->setFocus();
    return edit;
}

QString exchangePath(const QString &name)
{
    // A bare file name given to a field as its value is looked up in this folder, so a file
    // written here is found under its name alone.
    return QDir::tempPath() + QLatin1Char('/') + name;
}

bool copyFixture(const QString &fixture, const QString &target)
{
    // QFile::copy does not overwrite an existing file, so a leftover of an earlier run has to go
    // first. The result is ignored because usually there is none.
    QFile::remove(target);
    return QFile::copy(QStringLiteral(NYX_TEST_FIXTURES_DIR "/widgets/") + fixture, target);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The comparison also catches a partial write. The file is closed when the function returns,
    // so the content is complete before a field reads it.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestFieldValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void byteLimit_data();
    void byteLimit();
    void utf8FieldHoldsTenUmlautsButNotEleven();
    void fieldTextCutsAtACharacterBoundary();
    void latin1ServerGetsNoCharacterAboveLatin1();
    void passwordFieldHasNoLimit();
    void truncateToUtf8Bytes_data();
    void truncateToUtf8Bytes();
    void textEditLimits();
    void lineEditServerValues();
    void checkBoxValues_data();
    void checkBoxValues();
    void comboBoxValueAndText();
    void defaults();
    void labelText();
    void labelPictureFromTheExchangeFolder();
    void labelPictureFromItsPath_data();
    void labelPictureFromItsPath();
    void labelGifStartsOneMovie();
    void labelPdf();
    void webViewValue_data();
    void webViewValue();
    void webViewFieldText();
    void unsupportedObject();
};

void TestFieldValues::initTestCase()
{
    QVERIFY(kWebEngineReady);
}

void TestFieldValues::init()
{
    // Tests change all three of these: the locale, DBMONEY and the dark flag. Without the reset
    // the result would depend on which test ran before.
    NYX::setServerLocale(kUtf8Locale);
    NYX::clearProgramEnvironment();
    setThemeDarkFlag(false);
}

// A limit of 0 means that the field has none.
void TestFieldValues::byteLimit_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<QString>("serverValue");
    QTest::addColumn<bool>("password");
    QTest::addColumn<int>("limit");

    const QString threeUmlauts = QStringLiteral("äöü");
    // "äöü" takes six bytes, more than the four of the type, so the limit rises to six and the
    // server's own value stays valid.
    QTest::newRow("utf8: the larger of n and the server value")
        << kUtf8Locale << "CHAR(4)" << threeUmlauts << false << 6;
    QTest::newRow("utf8: n when the value is short") << kUtf8Locale << "CHAR(4)"
                                                     << "ab" << false << 4;
    // The code set may also be given by number. This row has to behave exactly like the one with
    // the utf8 name.
    QTest::newRow("57372 is UTF-8") << "en_US.57372"
                                    << "CHAR(4)" << threeUmlauts << false << 6;
    QTest::newRow("VARCHAR counts") << kUtf8Locale << "VARCHAR(4)"
                                    << "ab" << false << 4;
    // A single-byte server needs no byte limit, because one character is one byte there.
    QTest::newRow("latin1: none") << kLatin1Locale << "CHAR(4)" << threeUmlauts << false << 0;
    QTest::newRow("no CHAR length: none") << kUtf8Locale << "INTEGER"
                                          << "12" << false << 0;
    QTest::newRow("password: none") << kUtf8Locale << "CHAR(4)" << threeUmlauts << true << 0;
}

void TestFieldValues::byteLimit()
{
    QFETCH(QString, locale);
    QFETCH(QString, sqlType);
    QFETCH(QString, serverValue);
    QFETCH(bool, password);
    QFETCH(int, limit);

    NYX::setServerLocale(locale);
    Edit edit;
    edit.setSqlType(sqlType);
    if (password)
        edit.setEchoMode(QLineEdit::Password);
    // Has to come after the type and the echo mode, since the limit is worked out from those two
    // and from the bytes of the value set here.
    setFieldText(&edit, serverValue);
    // The value is shown whole even when it has more bytes than the type's n.
    QCOMPARE(edit.text(), serverValue);
    QCOMPARE(edit.utf8ByteLimit(), limit);
}

void TestFieldValues::utf8FieldHoldsTenUmlautsButNotEleven()
{
    const QString ten = repeated(QStringLiteral("ä"), 10);
    auto edit = charField(QStringLiteral("CHAR(10)"));

    setFieldText(edit.get(), ten);
    // Ten "ä" are twenty bytes, twice what CHAR(10) allows by itself, so the server value has
    // raised the limit.
    QCOMPARE(edit->utf8ByteLimit(), 20);
    QCOMPARE(fieldText(edit.get()), ten);

    // Moves to the end without selecting, so that the typed letter would be added. All twenty
    // bytes are taken, so it has to be refused.
    edit->end(false);
    typeText(edit.get(), QStringLiteral("ä"));
    QCOMPARE(edit->text(), ten);

    // Typed from scratch the field keeps to the twenty bytes the server value gave it.
    edit->clear();
    typeText(edit.get(), repeated(QStringLiteral("ä"), 11));
    QCOMPARE(edit->text(), ten);
    QCOMPARE(fieldText(edit.get()), ten);

    // A field the server never filled counts ten bytes: five two-byte letters.
    auto fresh = charField(QStringLiteral("CHAR(10)"));
    typeText(fresh.get(), repeated(QStringLiteral("ä"), 6));
    QCOMPARE(fresh->text(), repeated(QStringLiteral("ä"), 5));
    // Five "ä" use all ten bytes, so even a letter of a single byte finds no room.
    typeText(fresh.get(), QStringLiteral("b"));
    QCOMPARE(fresh->text(), repeated(QStringLiteral("ä"), 5));
}

void TestFieldValues::fieldTextCutsAtACharacterBoundary()
{
    Edit edit;
    edit.setSqlType(QStringLiteral("CHAR(10)"));
    setFieldText(&edit, repeated(QStringLiteral("ä"), 10));
    // This text has 1 + 20 = 21 bytes while the limit from the server value is 20. The tenth "ä"
    // would start at byte 20 and end at 21, so fieldText leaves it out and returns 19 bytes.
    setTextAndGrow(&edit, QStringLiteral("x") + repeated(QStringLiteral("ä"), 10));
    QCOMPARE(fieldText(&edit), QStringLiteral("x") + repeated(QStringLiteral("ä"), 9));
}

void TestFieldValues::latin1ServerGetsNoCharacterAboveLatin1()
{
    NYX::setServerLocale(kLatin1Locale);
    // Mixes letters Latin-1 has, such as "ó" and "ä", with ones it lacks: "Ł", "ź", "€", "Ω" and
    // the curly quotes.
    const QString typed = QStringLiteral("Łódź 5€ Ωmega ä“x”");

    Edit edit;
    edit.setSqlType(QStringLiteral("CHAR(30)"));
    edit.setText(typed);
    TextEdit text;
    text.setSqlType(QStringLiteral("CHAR(30)"));
    text.setPlainText(typed);

    // fieldText takes a QObject and finds out the kind of field itself. The casts give the list
    // one element type, so both widgets run through the same checks.
    for (QObject *field : {static_cast<QObject *>(&edit), static_cast<QObject *>(&text)}) {
        const QString sent = fieldText(field);
        QVERIFY2(!sent.isEmpty(), field->metaObject()->className());
        // Code points up to 0xFF are exactly those of Latin-1. Characters above it have to be
        // replaced, not sent on.
        for (const QChar c : sent)
            QVERIFY2(c.unicode() <= 0xFF, qPrintable(sent));
        // What the server can take stays unchanged, and the euro sign becomes letters instead of
        // being dropped.
        QVERIFY(sent.contains(QStringLiteral("ä")));
        QVERIFY(sent.contains(QStringLiteral("EUR")));
    }
}

void TestFieldValues::passwordFieldHasNoLimit()
{
    auto edit = charField(QStringLiteral("CHAR(4)"));
    edit->setEchoMode(QLineEdit::Password);
    edit->clear();
    // Eight bytes for a CHAR(4): a visible field would stop after two letters, but the password
    // has to arrive complete.
    typeText(edit.get(), QStringLiteral("ääää"));
    QCOMPARE(edit->text(), QStringLiteral("ääää"));
    QCOMPARE(fieldText(edit.get()), QStringLiteral("ääää"));
}

void TestFieldValues::truncateToUtf8Bytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("expected");

    const QString mixed = QStringLiteral("aä€\U0001F600b"); // 1 + 2 + 3 + 4 + 1 bytes
    QTest::newRow("nothing fits") << mixed << 0 << "";
    QTest::newRow("ascii") << mixed << 1 << "a";
    // After "a" one byte is left and "ä" needs two, so the cut falls before it and the result is
    // shorter than allowed.
    QTest::newRow("not half a two-byte letter") << mixed << 2 << "a";
    QTest::newRow("two-byte letter") << mixed << 3 << "aä";
    QTest::newRow("three-byte letter") << mixed << 6 << "aä€";
    // "aä€" takes six bytes and leaves three. The next character needs four and is a surrogate
    // pair in a QString, so a cut in its middle would leave an invalid half.
    QTest::newRow("never half a pair") << mixed << 9 << "aä€";
    QTest::newRow("pair") << mixed << 10 << QStringLiteral("aä€\U0001F600");
    QTest::newRow("all") << mixed << 11 << mixed;
}

void TestFieldValues::truncateToUtf8Bytes()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, expected);

    // The leading colons are needed: this test method has the same name and would hide the global
    // function.
    const QString cut = ::truncateToUtf8Bytes(text, maxBytes);
    QCOMPARE(cut, expected);
    QVERIFY(utf8Length(cut) <= maxBytes);
    // The two functions treat 0 differently. limitToBytes takes it as "no limit" and returns the
    // text unchanged, whereas truncateToUtf8Bytes returns nothing.
    QCOMPARE(limitToBytes(text, 0), text);
}

void TestFieldValues::textEditLimits()
{
    TextEdit chars;
    chars.setSqlType(QStringLiteral("CHAR(5)"));
    chars.setEnabled(true);
    chars.setPlainText(QStringLiteral("abcde"));
    chars.moveCursor(QTextCursor::End);
    // Text inserted by the program is held to the limit just like typed text, so the sixth letter
    // is dropped.
    chars.insertPlainText(QStringLiteral("f"));
    QCOMPARE(chars.toPlainText(), QStringLiteral("abcde"));

    // Bytes on a UTF-8 server: a CHAR(4) text takes two two-byte letters.
    TextEdit bytes;
    bytes.setSqlType(QStringLiteral("CHAR(4)"));
    // Six bytes for a limit of four: "ü" no longer fits and is cut.
    bytes.insertPlainText(QStringLiteral("äöü"));
    QCOMPARE(bytes.toPlainText(), QStringLiteral("äö"));
    QCOMPARE(fieldText(&bytes), QStringLiteral("äö"));

    TextEdit unlimited;
    unlimited.setSqlType(QStringLiteral("INTEGER"));
    // INTEGER has no CHAR length, so all 300 letters are sent although they are 600 bytes.
    unlimited.setPlainText(repeated(QStringLiteral("ä"), 300));
    QCOMPARE(fieldText(&unlimited).size(), 300);

    // A server value shows whole and raises the byte limit.
    setFieldText(&bytes, QStringLiteral("öö"));
    QCOMPARE(bytes.toPlainText(), QStringLiteral("öö"));
    // Two "ö" are four bytes, no more than the type allows, so the limit is 4 either way.
    QCOMPARE(bytes.utf8ByteLimit(), 4);
}

void TestFieldValues::lineEditServerValues()
{
    Edit edit;
    edit.setSqlType(QStringLiteral("CHAR(3)"));
    // The blanks around the value are dropped. The six letters that remain exceed CHAR(3), so the
    // maximum length grows to six instead of cutting the value.
    setFieldText(&edit, QStringLiteral("  abcdef  "));
    QCOMPARE(edit.text(), QStringLiteral("abcdef"));
    QCOMPARE(edit.maxLength(), 6);
    QCOMPARE(edit.cursorPosition(), 0);

    edit.setEnabled(true);
    edit.setCursorPosition(3);
    // Setting the text the field already has must not move the cursor, or a refresh from the
    // server would disturb someone who is typing.
    setFieldText(&edit, QStringLiteral("abcdef"));
    QCOMPARE(edit.cursorPosition(), 3);
    setFieldText(&edit, QStringLiteral("xyz"));
    QCOMPARE(edit.text(), QStringLiteral("xyz"));

    // Numbers come back in the plain form the program reads.
    NYX::setProgramEnvironmentValue(QStringLiteral("DBMONEY"), QStringLiteral(","));
    // Makes the comma the decimal separator, so the thousands are grouped with points. It has to
    // be set before the amount is formatted, and init removes it again.
    Edit amount;
    amount.setSqlType(QStringLiteral("DECIMAL(10,2)"));
    amount.format = QStringLiteral("-,---,--&.&&");
    setFieldText(&amount, QStringLiteral("1234.5"));
    QCOMPARE(amount.text(), QStringLiteral("1.234,50"));
    QCOMPARE(amount.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The grouping and the comma exist only on the screen. The program gets a decimal point and
    // the two places of the type: "1234.5" is shown as "1.234,50" and sent as "1234.50".
    QCOMPARE(fieldText(&amount), QStringLiteral("1234.50"));
}

void TestFieldValues::checkBoxValues_data()
{
    QTest::addColumn<bool>("tristate");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("sent");

    QTest::newRow("checked value with blanks") << true << " J " << int(Qt::Checked) << "J";
    QTest::newRow("unchecked value") << true << "N" << int(Qt::Unchecked) << "N";
    // A value that matches neither side leaves the state open, and an open state is sent as an
    // empty text.
    QTest::newRow("neither: partial") << true << "x" << int(Qt::PartiallyChecked) << "";
    // Without the third state there is no "open", so the box falls back to unchecked and sends
    // "N", not the "x" it was given.
    QTest::newRow("neither on two states: unchecked") << false << "x" << int(Qt::Unchecked) << "N";
    QTest::newRow("empty: partial") << true << "" << int(Qt::PartiallyChecked) << "";
}

void TestFieldValues::checkBoxValues()
{
    QFETCH(bool, tristate);
    QFETCH(QString, value);
    QFETCH(int, state);
    QFETCH(QString, sent);

    CheckBox box;
    // Even before any value is assigned the box is partial and sends nothing.
    QCOMPARE(box.checkState(), Qt::PartiallyChecked);
    QCOMPARE(fieldText(&box), QString());
    box.setCheckedValue(QStringLiteral("J"));
    box.setUncheckedValue(QStringLiteral("N"));
    box.setTristate(tristate);
    // Starts from checked, so the rows that expect another state show that the value really
    // changed the box.
    box.setCheckState(Qt::Checked);

    setFieldText(&box, value);
    QCOMPARE(int(box.checkState()), state);
    QCOMPARE(fieldText(&box), sent);
}

void TestFieldValues::comboBoxValueAndText()
{
    ComboBox combo;
    // The first argument is the text shown, the second the value that goes to and from the server.
    combo.addItem(QStringLiteral("A"), QStringLiteral("Alpha"));
    combo.addItem(QStringLiteral("B"), QStringLiteral("Beta"));
    combo.setProperty("touched", false);

    // The value is trimmed and then matched against the stored values, so the box shows "B" while
    // fieldText returns "Beta".
    setFieldText(&combo, QStringLiteral(" Beta "));
    QCOMPARE(combo.currentText(), QStringLiteral("B"));
    QCOMPARE(fieldText(&combo), QStringLiteral("Beta"));
    // Setting a value has to mark the box as touched, which is why the property was set to false
    // beforehand.
    QVERIFY(combo.property("touched").toBool());

    // An empty value keeps the current choice; it does not clear the box.
    setFieldText(&combo, QString());
    QCOMPARE(combo.currentIndex(), 1);

    // The match is case-sensitive. An unknown value, unlike an empty one, removes the choice, and
    // fieldText is then empty.
    setFieldText(&combo, QStringLiteral("beta"));
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(fieldText(&combo), QString());
}

void TestFieldValues::defaults()
{
    Edit edit;
    edit.setSqlType(QStringLiteral("CHAR(10)"));
    edit.defaultValue = QStringLiteral("ääääää");
    setDefaultFieldText(&edit);
    QCOMPARE(edit.text(), edit.defaultValue);
    // The six letters of the default take twelve bytes, so a default raises the limit of ten just
    // as a server value does.
    QCOMPARE(edit.utf8ByteLimit(), 12);

    ComboBox combo;
    combo.addItem(QStringLiteral("A"), QStringLiteral("Alpha"));
    combo.addItem(QStringLiteral("B"), QStringLiteral("Beta"));
    // A default names the entry by the text shown, whereas a server value names it by the stored
    // one.
    combo.defaultValue = QStringLiteral("B");
    setDefaultFieldText(&combo);
    QCOMPARE(fieldText(&combo), QStringLiteral("Beta"));

    TextEdit text;
    // The text looks like markup but has to go in and come back literally, tags included.
    text.defaultValue = QStringLiteral("<b>fett</b>");
    setDefaultFieldText(&text);
    QCOMPARE(fieldText(&text), text.defaultValue);
}

void TestFieldValues::labelText()
{
    Label label;
    setFieldText(&label, QStringLiteral("Kunde"));
    QCOMPARE(label.text(), QStringLiteral("Kunde"));
    QCOMPARE(fieldText(&label), QStringLiteral("Kunde"));

    Label image;
    image.setImage(true);
    image.show();
    // A picture field with a blank value has nothing to show and hides itself, although it was
    // visible before.
    setFieldText(&image, QStringLiteral("  "));
    QVERIFY(image.isHidden());
}

void TestFieldValues::labelPictureFromTheExchangeFolder()
{
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QVERIFY(picture.save(exchangePath(QStringLiteral("artikel.png"))));

    Label image;
    image.setImage(true);
    // Hidden first, so that the check below proves that setting a picture shows the field again.
    image.hide();
    setFieldText(&image, QStringLiteral("artikel.png"));
    QVERIFY(!image.pixmap().isNull());
    QCOMPARE(image.pixmap().size(), QSize(4, 2));
    QVERIFY(!image.isHidden());
    QCOMPARE(image.currentFile(), QStringLiteral("artikel.png"));

    // In the dark theme a transparent picture is put on white.
    setThemeDarkFlag(true);
    // The same file once more: the background has to follow the theme even though the value has
    // not changed.
    setFieldText(&image, QStringLiteral("artikel.png"));
    QCOMPARE(image.styleSheet(), QStringLiteral("background-color: #ffffff;"));
}

void TestFieldValues::labelPictureFromItsPath_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("shown");

    // Folders outside the exchange folder that the server's values name.
    const QString outside = QDir::homePath() + QStringLiteral("/srv/bilder/artikel");
    QTest::newRow("absolute path") << outside + QStringLiteral("/4711.png")
                                   << outside + QStringLiteral("/4711.png") << true;
    QTest::newRow("relative path") << "pics-4712/x.png"
                                   << QDir::currentPath() + QStringLiteral("/pics-4712/x.png") << true;
    QTest::newRow("sub-folder of the exchange folder")
        << "sub/4713.png" << QDir::tempPath() + QStringLiteral("/sub/4713.png") << true;
    // The empty file column tells the test to create nothing, so the value points at a picture
    // that does not exist.
    QTest::newRow("no such file anywhere") << outside + QStringLiteral("/fehlt.png") << QString() << false;
}

void TestFieldValues::labelPictureFromItsPath()
{
    QFETCH(QString, value);
    QFETCH(QString, file);
    QFETCH(bool, shown);

    if (!file.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        // A plain red square, so that one pixel from its middle is enough to recognise the right
        // file.
        QImage picture(3, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(file));
    }

    Label image;
    image.setImage(true);
    image.show();
    setFieldText(&image, value);
    QCOMPARE(!image.isHidden(), shown);
    QCOMPARE(image.pixmap().isNull(), !shown);
    if (shown)
        QCOMPARE(image.pixmap().toImage().pixelColor(1, 1), QColor(Qt::red));
    // Removes the whole folder, not just the picture. A new row therefore needs a folder of its
    // own; a file placed directly in the temp or home folder would take that folder with it.
    if (!file.isEmpty())
        QDir(QFileInfo(file).absolutePath()).removeRecursively();
}

void TestFieldValues::labelGifStartsOneMovie()
{
    QVERIFY(copyFixture(QStringLiteral("red.gif"), exchangePath(QStringLiteral("red.gif"))));
    QVERIFY(copyFixture(QStringLiteral("blue.gif"), exchangePath(QStringLiteral("blue.gif"))));

    Label image;
    image.setImage(true);
    setFieldText(&image, QStringLiteral("red.gif"));
    QMovie *first = image.movie();
    QVERIFY(first);
    QVERIFY(first->isValid());
    QCOMPARE(first->state(), QMovie::Running);
    QVERIFY(!image.isHidden());

    setFieldText(&image, QStringLiteral("red.gif"));
    // The same value again has to keep the running movie, or the animation would start over with
    // each refresh.
    QCOMPARE(image.movie(), first);
    QCOMPARE(image.findChildren<QMovie *>().size(), 1);

    setFieldText(&image, QStringLiteral("blue.gif"));
    QVERIFY(image.movie());
    QCOMPARE(image.movie()->fileName(), exchangePath(QStringLiteral("blue.gif")));
    // The label owns its movie, and the old one has to be gone as soon as another is set;
    // otherwise movies would pile up with each new value.
    QCOMPARE(image.findChildren<QMovie *>().size(), 1);
}

void TestFieldValues::labelPdf()
{
    QVERIFY(copyFixture(QStringLiteral("one-page.pdf"), exchangePath(QStringLiteral("rechnung.pdf"))));
    // Has the right extension but no PDF content, so only opening it can show that it is unusable.
    QVERIFY(writeFile(exchangePath(QStringLiteral("kaputt.pdf")), "no pdf at all"));

    Label image;
    image.setImage(true);
    image.resize(200, 100);
    image.closePdf(); // never showed one: nothing happens
    QVERIFY(!image.pdfView());

    setFieldText(&image, QStringLiteral(" rechnung.pdf "));
    QVERIFY(image.isShowingPdf());
    QVERIFY(!image.isHidden());
    // For a PDF currentFile holds the full path, whereas a picture from the exchange folder is
    // remembered by its bare name.
    QCOMPARE(image.currentFile(), exchangePath(QStringLiteral("rechnung.pdf")));
    // The view inside the label must not take the keyboard focus away from the form's fields.
    QCOMPARE(image.pdfView()->focusPolicy(), Qt::NoFocus);

    // Any other value closes the document again.
    setFieldText(&image, QStringLiteral("Kein Beleg"));
    QVERIFY(!image.isShowingPdf());
    QCOMPARE(image.text(), QStringLiteral("Kein Beleg"));

    // Started only now, so that exactly one message, the one for the broken file, is counted.
    StderrCapture capture;
    setFieldText(&image, QStringLiteral("kaputt.pdf"));
    QVERIFY(image.isHidden());
    QVERIFY(!image.isShowingPdf());
    QCOMPARE(capture.linesContaining(">>> Image: PDF not readable: ").size(), 1);

    // A PDF named by its own path is shown from there: its red page is drawn into the field.
    const QString belege = QDir::homePath() + QStringLiteral("/srv/belege");
    // The extension is in capitals, so the test also covers that it is recognised regardless of
    // case.
    const QString path = belege + QStringLiteral("/re-4711.PDF");
    QVERIFY(QDir().mkpath(belege));
    const QColor red(0xd0, 0x10, 0x10);
    {
        // The inner scope matters: the painter ends before the writer, and the file is finished
        // once both are gone, before the label opens it.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, writer.width(), writer.height()), red);
    }
    QWidget window;
    window.resize(300, 300);
    Label shown(&window);
    shown.setImage(true);
    shown.setGeometry(10, 10, 160, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    setFieldText(&shown, path);
    QVERIFY(shown.isShowingPdf());
    QVERIFY(!shown.isHidden());
    QCOMPARE(shown.currentFile(), path);
    // Counts the pixels of the drawn label that are within 3 of the page colour in each channel,
    // which allows for small shifts in rendering. Each comparison adds 0 or 1.
    const auto redPixels = [&shown, &red] {
        const QImage picture = shown.grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                count += qAbs(pixel.red() - red.red()) <= 3 && qAbs(pixel.green() - red.green()) <= 3 &&
                         qAbs(pixel.blue() - red.blue()) <= 3;
            }
        }
        return count;
    };
    // The page may be drawn some time after the value is set, hence the wait of up to five
    // seconds. The label has 160 * 200 pixels and half of them must be red, which leaves room for
    // margins around the page.
    QTRY_VERIFY_WITH_TIMEOUT(redPixels() > 160 * 100, 5000);
    QFile::remove(path);
}

// A refused value goes with an empty address. Bare names lead into the exchange folder and web
// addresses pass unchanged, while other ways of naming a local file are turned down.
void TestFieldValues::webViewValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("googleApi");

    const QUrl page = QUrl::fromLocalFile(exchangePath(QStringLiteral("seite.html")));
    QUrl pageWithQuery = page;
    // The query has to end up in the query part of the address. Taken as part of the file name, it
    // would point to a file that does not exist.
    pageWithQuery.setQuery(QStringLiteral("kunde=4711&x=1"));
    const QUrl google = QUrl::fromLocalFile(exchangePath(QStringLiteral("nyx_google_api.html")));

    QTest::newRow("file of the exchange folder") << "seite.html" << page << false << false;
    QTest::newRow("with a query") << "seite.html?kunde=4711&x=1" << pageWithQuery << false << false;
    QTest::newRow("google api page") << "nyx_google_api.html" << google << false << true;
    QTest::newRow("web address") << "https://example.org/a?b=1"
                                 << QUrl(QStringLiteral("https://example.org/a?b=1")) << false << false;
    QTest::newRow("parent folder") << "../seite.html" << QUrl() << true << false;
    QTest::newRow("absolute path") << "/etc/passwd" << QUrl() << true << false;
    QTest::newRow("file address") << "file:///etc/passwd" << QUrl() << true << false;
    // Backslashes must count as folder separators too, or this would pass as an odd but harmless
    // file name.
    QTest::newRow("backslash parent") << "..\\seite.html" << QUrl() << true << false;
    QTest::newRow("drive") << "C:/Windows/win.ini" << QUrl() << true << false;
}

void TestFieldValues::webViewValue()
{
    QFETCH(QString, value);
    QFETCH(QUrl, url);
    QFETCH(bool, refused);
    QFETCH(bool, googleApi);

    // Both pages are written before the value is resolved, so the rows that name them refer to
    // files that really exist.
    QVERIFY(writeFile(exchangePath(QStringLiteral("seite.html")), "<html></html>"));
    QVERIFY(writeFile(exchangePath(QStringLiteral("nyx_google_api.html")), "<html></html>"));

    const WebViewValue resolved = resolveWebViewValue(value);
    QCOMPARE(resolved.url, url);
    QCOMPARE(resolved.refused, refused);
    QCOMPARE(resolved.googleApiPage, googleApi);
}

void TestFieldValues::webViewFieldText()
{
    QVERIFY(writeFile(exchangePath(QStringLiteral("nyx_google_api.html")), "<html></html>"));
    WebView view;
    QVERIFY(isFieldWidget(&view));

    setFieldText(&view, QStringLiteral("nyx_google_api.html"));
    QCOMPARE(fieldText(&view),
             QUrl::fromLocalFile(exchangePath(QStringLiteral("nyx_google_api.html"))).toString());
    auto *page = qobject_cast<WebPage *>(view.page());
    QVERIFY(page);
    // This page may load from the web but must not read other local files. The two settings are
    // separate, so both are checked.
    QVERIFY(page->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
    QVERIFY(!page->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));

    // Has to be announced before the call that warns. It also makes the warning mandatory: the
    // test fails if it does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    setFieldText(&view, QStringLiteral("/etc/passwd"));
    // A refused value changes nothing, so the view still reports the page loaded before.
    QCOMPARE(fieldText(&view),
             QUrl::fromLocalFile(exchangePath(QStringLiteral("nyx_google_api.html"))).toString());
}

void TestFieldValues::unsupportedObject()
{
    QObject plain;
    // An object that is no field and a null pointer both give this fixed text, so a caller can
    // tell them from an empty field.
    QCOMPARE(fieldText(&plain), QStringLiteral("Widget not found"));
    QCOMPARE(fieldText(nullptr), QStringLiteral("Widget not found"));
    // There is nothing to compare here: the two calls only have to return without touching the
    // object or following the null pointer.
    setFieldText(&plain, QStringLiteral("x"));
    setDefaultFieldText(nullptr);
}

QTEST_MAIN(TestFieldValues)

#include "tst_fieldvalues.moc"
