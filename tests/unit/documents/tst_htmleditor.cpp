/*
 * Tests the help page editor against real files in the exchange folder. A typical test writes a
 * page there, gives the editor its name, loads it, edits through the inner text widget and then
 * reads the folder again. The editor counts as finished only after its page was saved or its edits
 * were discarded; a failed save or an open question leaves it waiting. The folder is shared by the
 * tests, so they use different page names to keep out of each other's way.
 */
#include "documents/help/htmleditor.h"
#include "protocol/dispatch/exchangefolder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

// A failed QVERIFY leaves only this helper: the test is marked as failed, but its remaining lines
// still run.
void writeExchangeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(ExchangeFolder::filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing file and an empty one both give an empty array.
QByteArray exchangeFile(const QString &name)
{
    QFile file(ExchangeFolder::filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

class HtmlEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markupMap_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("converted");
        // A closing tag alone must not be turned into the end of a paragraph that was never
        // opened.
        QTest::newRow("closing h2 without opening") << "a</h2>" << "a</h2>";
        QTest::newRow("h2 pair") << "<h2>T</h2>"
                                 << "<p style=\"font-size:20px; color:#224488; font-family:'Open Sans'; margin-top:20;\">T</p>";
        // The span with the class is what switches the replacement on; after that the same class
        // is replaced on the b element too. The next row has only the b element and stays as it
        // was.
        QTest::newRow("class on any element once marked")
            << "<span class=\"rot\">a</span><b class=\"rot\">b</b>"
            << "<span style=\"color:#FF0000;\">a</span><b style=\"color:#FF0000;\">b</b>";
        QTest::newRow("class without marker") << "<b class=\"rot\">b</b>" << "<b class=\"rot\">b</b>";
        // A bare item gets a list around it, which it needs to be valid HTML.
        QTest::newRow("list items") << "<li>x</li>" << "<ul><li>x</li></ul>";
        QTest::newRow("hint box") << "<div id=\"hinweis\">h</div>"
                                  << "<div style=\"color:#335599; font-size:18px; font-weight:500; font-style:italic;\">h</div>";
    }

    void markupMap()
    {
        QFETCH(QString, page);
        QFETCH(QString, converted);
        QCOMPARE(HtmlEditor::convertHelpMarkup(page), converted);
    }

    void savedPageIsUtf8AndFinishes()
    {
        // The e of "Grüße" is written as \x65 because a hex escape takes in as many hex digits as
        // follow: "\x9fe" would be read as one number too large for a char.
        writeExchangeFile(u"hilfe.html"_s, "<html><body><p>Gr\xc3\xbc\xc3\x9f\x65</p></body></html>");
        HtmlEditor editor;
        editor.setFileName(u"hilfe.html"_s);
        editor.loadFile();
        QCOMPARE(editor.windowTitle(), u"hilfe.html - NYX HTML Editor"_s);
        // Filling the text widget while loading must not count as an edit, or each untouched page
        // would ask to be saved.
        QVERIFY(!editor.isModified());
        QVERIFY(editor.textEditor()->toPlainText().contains(u"Grüße"_s));
        editor.show();
        // The typed text and the F12 key below need an active window.
        QVERIFY(QTest::qWaitForWindowActive(&editor));

        // Puts the typed text directly behind the last word, which the search for "Grüße neu" in
        // the saved bytes depends on.
        editor.textEditor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor.textEditor(), u" neu"_s);
        QVERIFY(editor.isModified());
        QVERIFY(editor.windowTitle().endsWith(u" - Modified"_s));
        QVERIFY(!editor.isFinished());

        // F12 saves and closes in one step, so the editor is finished and hidden as soon as the
        // key event returns.
        QTest::keyClick(editor.textEditor(), Qt::Key_F12);
        QVERIFY(editor.isFinished());
        QVERIFY(!editor.isVisible());
        const QByteArray saved = exchangeFile(u"hilfe.html"_s);
        QVERIFY(isValidUtf8(saved));
        QVERIFY(saved.contains("Gr\xc3\xbc\xc3\x9f\x65 neu"));
        // The page must also declare its encoding. Lower case makes the check independent of how
        // the writer spells it.
        QVERIFY(saved.toLower().contains("charset=\"utf-8\""));
    }

    void failedSaveKeepsTheEditorWaiting()
    {
        writeExchangeFile(u"weg.html"_s, "<p>x</p>");
        HtmlEditor editor;
        editor.setFileName(u"weg.html"_s);
        editor.loadFile();
        editor.show();
        editor.textEditor()->append(u"y"_s);
        // The page's path became a folder.
        QFile::remove(ExchangeFolder::filePath(u"weg.html"_s));
        // A folder under the page's name makes opening the file for writing fail on any platform.
        QVERIFY(QDir(ExchangeFolder::path()).mkdir(u"weg.html"_s));
        QSignalSpy failed(&editor, &HtmlEditor::saveFailed);
        editor.closeEditor();
        QCOMPARE(failed.size(), 1);
        // After a failed save the edits exist only in the editor, so it stays open, modified and
        // unfinished.
        QVERIFY(!editor.isFinished());
        QVERIFY(editor.isModified());
        QVERIFY(editor.isVisible());

        // Leaving without saving is the way out when the page cannot be written.
        editor.closeEditorWithoutSave();
        QVERIFY(editor.isFinished());
        QVERIFY(!editor.isVisible());
    }

    void closingWithEditsAsksAndCancelKeepsWaiting()
    {
        writeExchangeFile(u"frage.html"_s, "<p>x</p>");
        HtmlEditor editor;
        editor.setFileName(u"frage.html"_s);
        editor.loadFile();
        editor.show();
        editor.textEditor()->append(u"z"_s);
        QSignalSpy asked(&editor, &HtmlEditor::closeQuestionShown);
        editor.close();
        // The count is checked right after close(), so the question must not block: close() is
        // refused, the dialog opens and control returns.
        QCOMPARE(asked.size(), 1);
        QVERIFY(editor.isVisible());
        QVERIFY(!editor.isFinished());
        // The signal carries the dialog as its first argument, which lets the test send it a key.
        auto *dialog = asked.at(0).at(0).value<QWidget *>();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTest::keyClick(dialog, Qt::Key_Escape); // Discard
        QTRY_VERIFY(editor.isFinished());
        QVERIFY(!editor.isVisible());
        // The added z was thrown away and the file still has its original bytes.
        QCOMPARE(exchangeFile(u"frage.html"_s), QByteArray("<p>x</p>"));
    }

    void picturesAreNumberedAfterThePage()
    {
        const QString picture = QDir::tempPath() + u"/source.gif"_s;
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the signature of a GIF, without any image data: numbering and copying must not
        // depend on a picture that can be decoded.
        file.write("GIF89a");
        file.close();
        HtmlEditor editor;
        editor.setFileName(u"a.b.html"_s);
        // The name is cut at the first dot, so a.b.html gives a, not a.b. The ending is png even
        // though the source is a gif.
        QCOMPARE(editor.pictureName(1), u"a-1.png"_s);
        editor.insertPicture(picture);
        // Inserting the same source again gives a second file instead of reusing the first.
        editor.insertPicture(picture);
        QVERIFY(QFile::exists(ExchangeFolder::filePath(u"a-1.png"_s)));
        QVERIFY(QFile::exists(ExchangeFolder::filePath(u"a-2.png"_s)));
        QVERIFY(editor.textEditor()->toHtml().contains(u"a-2.png"_s));
    }

    // An inserted picture is drawn in the editor, not the missing-image mark; a later session of the
    // same page, and a page of the same base name, give their pictures new names, so each keeps its bytes.
    void picturesShowAndKeepTheirBytes()
    {
        // Returns the path, or an empty string if the picture could not be written. PNG is
        // lossless, so the colour can be compared exactly later.
        const auto writePicture = [](const QString &name, const QColor &color) {
            QImage image(40, 40, QImage::Format_RGB32);
            image.fill(color);
            const QString path = QDir::tempPath() + u"/"_s + name;
            return image.save(path, "PNG") ? path : QString();
        };
        const QString red = writePicture(u"rot.png"_s, Qt::red);
        const QString blue = writePicture(u"blau.png"_s, Qt::blue);
        QVERIFY(!red.isEmpty() && !blue.isEmpty());
        writeExchangeFile(u"sitzung.html"_s, "<html><body><p>Seite</p></body></html>");

        // Plays one complete editing session and returns the file name given to the picture, or an
        // empty string if it was not drawn.
        const auto sessionShows = [](const QString &page, const QString &picture, const QColor &color) {
            HtmlEditor editor;
            editor.setFileName(page);
            editor.loadFile();
            editor.textEditor()->moveCursor(QTextCursor::End);
            editor.insertPicture(picture);
            editor.resize(400, 300);
            editor.show();
            if (!QTest::qWaitForWindowExposed(&editor))
                return QString();
            const QImage shot = editor.textEditor()->viewport()->grab().toImage();
            int matching = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    matching += QColor(shot.pixel(x, y)) == color ? 1 : 0;
            // The page on disk never mentions the picture, so the next session cannot learn from
            // the page text which names are taken.
            editor.closeEditorWithoutSave();
            // The name of the picture this session inserted.
            static const QRegularExpression source(u"<img src=\"([^\"]+)\""_s);
            // The loaded page has no picture of its own, so the first match is the one just
            // inserted.
            const QString name = source.match(editor.textEditor()->toHtml()).captured(1);
            // The picture covers 40 x 40 = 1600 pixels. 900 matching ones leave room for a clipped
            // edge but are far more than a missing-image mark would give.
            return matching >= 30 * 30 ? name : QString();
        };
        const QString first = sessionShows(u"sitzung.html"_s, red, Qt::red);
        QVERIFY2(!first.isEmpty(), "the first picture is not drawn");
        const QString second = sessionShows(u"sitzung.html"_s, blue, Qt::blue);
        QVERIFY2(!second.isEmpty(), "the second session's picture is not drawn");
        QVERIFY(first != second);
        // sitzung.b.html is cut to the same base name as sitzung.html, so both pages compete for
        // the same picture names.
        const QString other = sessionShows(u"sitzung.b.html"_s, red, Qt::red);
        QVERIFY(!other.isEmpty() && other != first && other != second);
        // Read only after all sessions have run, so a later picture written over an earlier one
        // would show up as the wrong colour.
        QCOMPARE(QImage(ExchangeFolder::filePath(first)).pixelColor(5, 5), QColor(Qt::red));
        QCOMPARE(QImage(ExchangeFolder::filePath(second)).pixelColor(5, 5), QColor(Qt::blue));
    }

    void headingAndBold()
    {
        HtmlEditor editor;
        editor.textEditor()->setPlainText(u"Titel"_s);
        editor.textEditor()->selectAll();
        // The box counts from 0, so index 2 selects heading level 3.
        editor.headingBox()->setCurrentIndex(2);
        QCOMPARE(editor.textEditor()->document()->firstBlock().blockFormat().headingLevel(), 3);

        // A new editor, so that the heading format above cannot influence the font weight.
        HtmlEditor plain;
        plain.textEditor()->setPlainText(u"fett"_s);
        plain.textEditor()->selectAll();
        plain.boldClicked();
        QCOMPARE(plain.textEditor()->textCursor().charFormat().fontWeight(), 700);
        // The second click on the same selection takes the bold off again: 700 goes back to the
        // normal 400.
        plain.boldClicked();
        QCOMPARE(plain.textEditor()->textCursor().charFormat().fontWeight(), 400);
    }

    void previewFramesTheBody()
    {
        // Header and footer are found in the exchange folder under these fixed names. The picture
        // path has a folder in front to show that the preview removes it.
        writeExchangeFile(u"kopf.html"_s, "<div>KOPF <img src=\"images/k.png\"></div>\n");
        writeExchangeFile(u"fuss.html"_s, "<div>FUSS</div>");
        HtmlEditor editor;
        editor.setFileName(u"seite.html"_s);
        editor.textEditor()->setHtml(u"<p>Mitte</p>"_s);
        const QString page = editor.previewPage();
        QVERIFY(page.indexOf(u"KOPF"_s) < page.indexOf(u"Mitte"_s));
        QVERIFY(page.indexOf(u"Mitte"_s) < page.indexOf(u"FUSS"_s));
        QVERIFY(!page.contains(u"images/"_s));
        // The parts are joined as fragments, so the body tag that the text widget writes must be
        // gone.
        QVERIFY(!page.contains(u"<body"_s));

        // When the header itself is being edited, the preview does not put the footer under it.
        editor.setFileName(u"kopf.html"_s);
        QVERIFY(!editor.previewPage().contains(u"FUSS"_s));
    }

    void serverNamesStayBare()
    {
        HtmlEditor editor;
        // A name that points out of the exchange folder is refused and gives an empty path, while
        // a bare name resolves inside the folder.
        editor.setFileName(u"../x.html"_s);
        QVERIFY(editor.pagePath().isEmpty());
        editor.setFileName(u"x.html"_s);
        QCOMPARE(editor.pagePath(), ExchangeFolder::filePath(u"x.html"_s));
    }
};

QTEST_MAIN(HtmlEditorTest)
#include "tst_htmleditor.moc"
