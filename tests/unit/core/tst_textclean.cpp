/*
 * Tests the functions that fit text to what the server can store, along with two helpers, one
 * copying a file under a plain name and one appending UTF-8. Most tests are tables with an input
 * and its expected output. The server locale is shared state: the cleaning test sets it before
 * each call because it selects the UTF-8 or the single-byte behaviour, and cleanup() clears it
 * again.
 */
#include "core/text/codeset.h"
#include "core/text/plainfilecopy.h"
#include "core/text/serverlocale.h"
#include "core/text/textcleaning.h"
#include "core/text/utf8append.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Lies outside the BMP, so it takes two UTF-16 units in a QString. The rows using it check that
// the pair is treated as one character.
const QString kEmoji = QString::fromUcs4(U"\U0001F600");

} // namespace

class TestTextClean : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after each data row, even a failed one. Without it, a locale set by one
    // test would still apply in the next.
    void cleanup() { NYX::setServerLocale(QString()); }

    void codeSetRule_data();
    void codeSetRule();
    void cleanForServer_data();
    void cleanForServer();
    void asciiFallback_data();
    void asciiFallback();
    void unsupportedUnicodeIsStripped_data();
    void unsupportedUnicodeIsStripped();
    void mimeTextIsCleanedAndImagesDropped();
    void plainCopyKeepsSuffixAndFallsBackOnFailure();
    void utf8Append_data();
    void utf8Append();
};

// The code set is the text after the last dot, cut at "@", or the whole text if there is no dot:
// "a.utf8.8859-1" gives "8859-1" and is not UTF-8. The number 57372 counts as UTF-8 as well.
void TestTextClean::codeSetRule_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("lower utf8") << u"de_de.utf8"_s << true;
    QTest::newRow("upper UTF8") << u"DE_DE.UTF8"_s << true;
    QTest::newRow("utf-8 with dash") << u"en_us.UTF-8"_s << true;
    QTest::newRow("informix number with modifier") << u"de_de.57372@euro"_s << true;
    QTest::newRow("no dot, whole text") << u"utf8"_s << true;
    QTest::newRow("last dot counts") << u"a.utf8.8859-1"_s << false;
    QTest::newRow("latin1") << u"de_de.8859-1"_s << false;
    QTest::newRow("modifier is cut") << u"de_de.utf8@euro"_s << true;
    QTest::newRow("utf16 is not utf8") << u"de_de.utf16"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestTextClean::codeSetRule()
{
    QFETCH(QString, locale);
    QFETCH(bool, utf8);
    QCOMPARE(NYX::isUtf8CodeSet(locale), utf8);
    // The stored locale has to lead to the same answer as the direct call above, and it must be
    // returned unaltered.
    NYX::setServerLocale(locale);
    QCOMPARE(NYX::serverLocale(), locale);
    QCOMPARE(NYX::serverUsesUtf8(), utf8);
}

void TestTextClean::cleanForServer_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("mapToAscii");
    QTest::addColumn<bool>("lineFeeds");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const QString latin1 = u"de_de.8859-1"_s;
    const QString utf8 = u"de_de.utf8"_s;
    QTest::newRow("tab, CR, LF stay") << latin1 << true << false << u"a\tb\rc\nd"_s << u"a\tb\rc\nd"_s;
    QTest::newRow("form feed to blank") << latin1 << true << false << u"a\fb"_s << u"a b"_s;
    QTest::newRow("form feed to line feed") << latin1 << true << true << u"a\fb"_s << u"a\nb"_s;
    QTest::newRow("vertical tab and separators")
        << latin1 << false << true << u"a\vb\u2028c\u2029d"_s << u"a\nb\nc\nd"_s;
    // The literal is split before the "b" because "b" is a hex digit: written together, "\x1bb"
    // would be read as one escape.
    QTest::newRow("other C0 controls dropped") << latin1 << false << false
                                               << u"a\x01\x1f\x1b"
                                                  "b"_s
                                               << u"ab"_s;
    QTest::newRow("DEL and C1 dropped") << latin1 << false << false << u"a\x7f\u0085\u009fb"_s << u"ab"_s;
    QTest::newRow("invisible characters vanish")
        << latin1 << false << false << u"\ufeffa\u200bb\u200fc\ufffd"_s << u"abc"_s;
    QTest::newRow("lone surrogates dropped")
        << latin1 << false << false << (u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00)) << u"ab"_s;
    // ASCII mapping is switched on here but has no effect on a UTF-8 server: the euro stays, and
    // the emoji is removed instead of becoming "?".
    QTest::newRow("utf8 server: emoji goes, euro stays")
        << utf8 << true << false << (u"x\u20ac"_s + kEmoji) << u"x\u20ac"_s;
    QTest::newRow("informix utf8 number") << u"de_de.57372@euro"_s << true << false << kEmoji << QString();
    // Here the mapping applies: the euro grows to "EUR" and the ellipsis to three dots, the umlaut
    // is below 256 and stays, and the emoji's two units become a single "?".
    QTest::newRow("latin1 server, ascii on")
        << latin1 << true << false << (u"\u20ac \u2026 \u2019 \u00e4 "_s + kEmoji) << u"EUR ... ' \u00e4 ?"_s;
    QTest::newRow("latin1 server, ascii off keeps emoji") << latin1 << false << false << kEmoji << kEmoji;
    QTest::newRow("empty locale is not utf8") << QString() << true << false << u"\u20ac"_s << u"EUR"_s;
    QTest::newRow("empty text") << utf8 << true << true << QString() << QString();
}

void TestTextClean::cleanForServer()
{
    QFETCH(QString, locale);
    QFETCH(bool, mapToAscii);
    QFETCH(bool, lineFeeds);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    NYX::setServerLocale(locale);
    QCOMPARE(NYX::cleanTextForServer(input, mapToAscii, lineFeeds), expected);
}

// Despite the name, the output may hold Latin-1, because everything below 256 passes through. It
// can also be longer than the input: the trademark sign becomes the four characters "(TM)".
void TestTextClean::asciiFallback_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("below 256 unchanged") << u"Gr\u00fc\u00dfe \u00ff"_s << u"Gr\u00fc\u00dfe \u00ff"_s;
    QTest::newRow("spaces") << u"a\u2002b\u200ac\u202fd\u205fe\u3000f"_s << u"a b c d e f"_s;
    QTest::newRow("dashes and minus") << u"\u2010\u2013\u2015\u2212"_s << u"----"_s;
    QTest::newRow("single quotes and primes") << u"\u2018\u201b\u2032\u2035"_s << u"''''"_s;
    QTest::newRow("double quotes") << u"\u201c\u201f\u2033\u2036"_s << u"\"\"\"\""_s;
    QTest::newRow("bullets") << u"\u2022\u2023\u2043\u2219\u25cf\u25e6"_s << u"******"_s;
    QTest::newRow("angle quotes, TM") << u"\u2039x\u203a\u2122"_s << u"<x>(TM)"_s;
    QTest::newRow("other wide characters") << u"\u0100\u4e2d"_s << u"??"_s;
    // Four UTF-16 units go in and two question marks come out; replacing unit by unit would give
    // four.
    QTest::newRow("pair is one character") << (kEmoji + kEmoji) << u"??"_s;
    QTest::newRow("unpaired surrogate") << QString(QChar(0xDC01)) << u"?"_s;
}

void TestTextClean::asciiFallback()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(NYX::toAsciiFallback(input), expected);
}

void TestTextClean::unsupportedUnicodeIsStripped_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain text unchanged") << u"Hello \u00e4\u20ac\u2026"_s << u"Hello \u00e4\u20ac\u2026"_s;
    QTest::newRow("outside the BMP") << (u"a"_s + kEmoji + u"b"_s) << u"ab"_s;
    QTest::newRow("private use") << u"a\ue000b"_s << u"ab"_s;
    QTest::newRow("noncharacter") << u"a\ufdd0b"_s << u"ab"_s;
    // U+20B9 (Indian rupee sign) came with Unicode 6.0, U+20AC (euro) with 2.1.
    QTest::newRow("added after 3.0") << u"\u20ac\u20b9"_s << u"\u20ac"_s;
    QTest::newRow("unassigned") << u"a\u0378b"_s << u"ab"_s;
}

void TestTextClean::unsupportedUnicodeIsStripped()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(NYX::stripUnsupportedUnicode(input), expected);
}

void TestTextClean::mimeTextIsCleanedAndImagesDropped()
{
    QMimeData image;
    image.setImageData(QImage(4, 4, QImage::Format_RGB32));
    // With no text to carry over the result is null, the same as for a null source.
    QVERIFY(!NYX::cleanMimeText(&image));
    QVERIFY(!NYX::cleanMimeText(nullptr));

    NYX::setServerLocale(u"de_de.8859-1"_s);
    QMimeData source;
    source.setText(u"a\fb\u200b\u20ac"_s);
    source.setHtml(u"<b>rich</b>"_s);
    // The returned object is a new one that the caller has to delete; the source is left as it was
    // and lives on the stack.
    const std::unique_ptr<QMimeData> cleaned(NYX::cleanMimeText(&source));
    QVERIFY(cleaned);
    // Line feeds on, no ASCII mapping: the euro sign stays, the form feed becomes a line feed.
    QCOMPARE(cleaned->text(), u"a\nb\u20ac"_s);
    // Only the plain text is carried over, so formatted content cannot bypass the cleaning.
    QVERIFY(!cleaned->hasHtml());
}

void TestTextClean::plainCopyKeepsSuffixAndFallsBackOnFailure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(u"Übersicht März.tar.gz"_s);
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("payload");
    // Closing flushes the buffered payload, so that the copy made next finds it on disk.
    file.close();

    const QString copy = NYX::removeUmlauts(source);
    const QFileInfo info(copy);
    QCOMPARE(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QCOMPARE(info.suffix(), u"gz"_s);
    // The copy is named by a number plus the last suffix only, such as "12345.gz". If ".tar" were
    // kept, the base name would be "12345.tar", toInt() would give 0 and the range check would
    // fail.
    const int number = info.completeBaseName().toInt();
    QVERIFY2(number >= 10000 && number < 99999, qPrintable(copy));
    QFile copied(copy);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("payload"));
    // The copy lies directly in the system's temp folder, outside the QTemporaryDir, so nothing
    // else here cleans it up.
    QFile::remove(copy);

    const QString missing = dir.filePath(u"gone.txt"_s);
    // When no copy can be made, the given path comes back unchanged instead of an empty one; an
    // empty path stays empty.
    QCOMPARE(NYX::removeUmlauts(missing), missing);
    QCOMPARE(NYX::removeUmlauts(QString()), QString());
}

void TestTextClean::utf8Append_data()
{
    QTest::addColumn<QString>("text");
    // The rows vary where the first non-ASCII character stands: nowhere, inside, at the very
    // start, and at the end as a surrogate pair that has to become one four-byte sequence.
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << u"artnr|bez"_s;
    QTest::newRow("umlaut inside") << u"Größe der Spalte"_s;
    QTest::newRow("starts outside ascii") << u"€ 12"_s;
    QTest::newRow("emoji at the end") << (u"ok "_s + kEmoji);
}

void TestTextClean::utf8Append()
{
    QFETCH(QString, text);
    // Appended behind bytes already there, the bytes equal those of toUtf8.
    QByteArray out("head|");
    NYX::appendUtf8(out, text);
    QCOMPARE(out, QByteArray("head|") + text.toUtf8());
}

QTEST_GUILESS_MAIN(TestTextClean)
#include "tst_textclean.moc"
