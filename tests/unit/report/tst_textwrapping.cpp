/*
 * Checks three text helpers: wrapToColumn breaks a plain string at a column, reflowParagraphs does
 * so inside a QTextDocument, and convertDosText repairs wrongly decoded characters. The string
 * helpers run from data tables of input and expected output. The reflow tests edit a document
 * first and then call reflowParagraphs, so its undo and redo stack is part of what they check,
 * along with the text.
 */
#include "documents/text/dostextconversion.h"
#include "documents/text/textwrapping.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace NYX;

class TextWrappingTest : public QObject
{
    Q_OBJECT

private:
    // Block breaks come out as line feeds, so expected wraps can be written as \n.
    static QString lines(const QTextDocument &document) { return document.toPlainText(); }

private Q_SLOTS:
    void wrapToColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("wrapped");
        QTest::newRow("no width") << "abcd efgh" << 0 << "abcd efgh";
        QTest::newRow("negative width") << "abcd efgh" << -3 << "abcd efgh";
        // Adding ijkl to the first nine characters would make 14, so the break replaces the blank
        // before it.
        QTest::newRow("four words in ten") << "abcd efgh ijkl mnop" << 10 << "abcd efgh\nijkl mnop";
        QTest::newRow("exactly the width") << "abcdefghij" << 10 << "abcdefghij";
        QTest::newRow("long word cut") << "abcdefghijklmnopqrstuvw" << 10 << "abcdefghij\nklmnopqrst\nuvw";
        QTest::newRow("empty lines kept") << "ab\n\nabcd efgh ijkl" << 10 << "ab\n\nabcd efgh\nijkl";
        // The break uses up one blank only; the other leads the next line, which is then exactly
        // four wide.
        QTest::newRow("two blanks at a cut") << "aaaa  bbb" << 4 << "aaaa\n bbb";
        QTest::newRow("tab is whitespace") << "abcd\tefgh" << 5 << "abcd\nefgh";
    }

    void wrapToColumn()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, wrapped);
        // The qualifier is needed because the test method of the same name hides the free
        // function.
        QCOMPARE(NYX::wrapToColumn(text, width), wrapped);
    }

    void firstReflowWrapsWithoutPullingUp()
    {
        QTextDocument document(QStringLiteral("abcd efgh ijkl mnop\nqrst"));
        bool reflowing = false;
        // With undo off the first wrap leaves no step behind, so a user could not undo it.
        document.setUndoRedoEnabled(false);
        reflowParagraphs(&document, 10, false, reflowing);
        document.setUndoRedoEnabled(true);
        QCOMPARE(lines(document), QStringLiteral("abcd efgh\nijkl mnop\nqrst"));
        QVERIFY(!reflowing);
        QVERIFY(!document.isUndoAvailable());
    }

    void typingPushesTheLastWordAndTheParagraphFlowsUp()
    {
        QTextDocument document(QStringLiteral("abcd efgh\nijkl mnop\nqr\n\nnext para"));
        bool reflowing = false;
        QTextCursor cursor(&document);
        cursor.setPosition(4);
        cursor.insertText(QStringLiteral("x")); // "abcdx efgh" is 10: still fits
        reflowParagraphs(&document, 10, document.isUndoAvailable(), reflowing);
        QCOMPARE(lines(document), QStringLiteral("abcdx efgh\nijkl mnop\nqr\n\nnext para"));

        // Typing arrives as one edit block per key, as in the editor.
        cursor.setPosition(5);
        // Without the block, this letter could merge with the x before it into one undo step, and
        // the undo below would remove both.
        cursor.beginEditBlock();
        cursor.insertText(QStringLiteral("y")); // "abcdxy efgh" is 11
        cursor.endEditBlock();
        reflowParagraphs(&document, 10, document.isUndoAvailable(), reflowing);
        // At 11 characters efgh moves down, ijkl joins it for 9, and mnop takes in qr. The empty
        // line ends the paragraph, so the text after it stays put.
        QCOMPARE(lines(document), QStringLiteral("abcdxy\nefgh ijkl\nmnop qr\n\nnext para"));

        // The typed letter and the wrap it caused go in one undo step.
        document.undo();
        QCOMPARE(lines(document), QStringLiteral("abcdx efgh\nijkl mnop\nqr\n\nnext para"));
    }

    void documentWithRedoStepIsLeftAlone()
    {
        QTextDocument document(QStringLiteral("short"));
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral(" and a long tail"));
        document.undo();
        QVERIFY(document.isRedoAvailable());
        const QString before = lines(document);
        bool reflowing = false;
        // Width 3 would cut the five letters of "short", but any edit would discard the redo step,
        // so the text must stay as it is.
        reflowParagraphs(&document, 3, true, reflowing);
        QCOMPARE(lines(document), before);
    }

    void convertDosText_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("dos umlauts") << QStringLiteral("M\u0081ller \u0084\u0094 \u008E\u0099\u009A \u00E1")
                                     << QStringLiteral("Müller äö ÄÖÜ ß");
        QTest::newRow("unmapped stay") << QStringLiteral("\u008F\u0090\u0097\u0098")
                                       << QStringLiteral("\u008F\u0090\u0097\u0098");
        // Each pair is one UTF-8 letter shown as two characters: ß is C3 9F, and cp1252 shows 9F
        // as U+0178.
        QTest::newRow("utf-8 read as cp1252") << QStringLiteral("\u00C3\u00A4\u00C3\u00B6\u00C3\u00BC\u00C3\u0178\u00C3\u2013\u00C3\u0153")
                                              << QStringLiteral("äöüßÖÜ");
        // The result can be longer than the input: the euro sign becomes three letters and the tab
        // three blanks.
        QTest::newRow("euro, quotes, tab") << QStringLiteral("5 \u20AC \u201Eja\u201C\tx")
                                           << QStringLiteral("5 EUR \"ja\"   x");
        QTest::newRow("plain text unchanged") << QStringLiteral("Plain text 123") << QStringLiteral("Plain text 123");
    }

    void convertDosText()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(NYX::convertDosText(in), out);
    }
};

QTEST_GUILESS_MAIN(TextWrappingTest)
#include "tst_textwrapping.moc"
