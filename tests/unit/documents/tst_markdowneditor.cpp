/*
 * Drives a MarkdownEditor through its public calls and through key events, then checks what it
 * shows and what it sends. Where a controller is needed, the handler comes from
 * startedScreenProgram and a spy on fglFormResponse catches the save reply; helpSaveValues takes
 * that XML apart and fromBase64 decodes the two files in it. A page that is to exist already is
 * written to the exchange folder before openHelp is called.
 */
#include "documents/help/markdowneditor.h"
#include "protocol/dispatch/exchangefolder.h"
#include "screen/screenhandler.h"
#include "screenprogram.h"

#include <QAbstractButton>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

namespace {

// The values of a HELPSAVE reply by field name.
QMap<QString, QString> helpSaveValues(const QString &reply)
{
    QMap<QString, QString> values;
    QDomDocument document;
    // A reply that is not well-formed XML gives an empty map, so the caller's comparisons fail on
    // empty strings.
    if (!document.setContent(reply))
        return values;
    const QDomElement root = document.documentElement();
    // The message name is an attribute of the root element. It is stored beside the fields under
    // "ID", so a field with that FN would overwrite it.
    values.insert(u"ID"_s, root.attribute(u"ID"_s));
    const QDomNodeList svs = root.elementsByTagName(u"SV"_s);
    for (int i = 0; i < svs.size(); ++i)
        values.insert(svs.at(i).toElement().attribute(u"FN"_s), svs.at(i).toElement().text());
    return values;
}

QString fromBase64(const QString &text)
{
    // Base64 text is plain ASCII, so toLatin1 loses nothing; the UTF-8 decoding applies to the
    // bytes that come out.
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

} // namespace

class MarkdownEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newModulePageIsSentOnceWithBothFiles()
    {
        // The handler is created before the editor and so destroyed after it, which keeps the
        // pointer given to setScreenHandler valid for the editor's whole life.
        const auto handler = startedScreenProgram(3, 300);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        MarkdownEditor editor;
        editor.setScreenHandler(handler.get());
        // No A100.md has been written, so the editor starts from a template headed by the given
        // title. The language "D" leads to the folder md_de.
        editor.openHelp(u"D"_s, u"A100"_s, u"Kunden"_s, u"module"_s);
        QCOMPARE(editor.windowTitle(), u"Help Editor - Kunden [A100] (module)"_s);
        QVERIFY(!editor.isModified());
        QCOMPARE(editor.statusLabel()->text(), u"New file: $NHELP/md_de/A100.md"_s);
        QVERIFY(editor.sourceEditor()->toPlainText().startsWith(u"# Kunden\n\nDescription of the module."_s));
        QVERIFY(editor.preview()->toHtml().contains(u"Kunden"_s));

        editor.show();
        // Qt shortcuts fire only in an active window, so F12 must not be sent before that.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QTest::keyClick(&editor, Qt::Key_F12);
        QCOMPARE(sent.size(), 1);
        const QString reply = sent.at(0).at(0).toString();
        // The reply has to stay on one line; Base64 hides the line breaks of the page inside it.
        QVERIFY(!reply.contains(u'\n'));
        const auto values = helpSaveValues(reply);
        QCOMPARE(values.value(u"ID"_s), u"HELPSAVE"_s);
        QCOMPARE(values.value(u"MDPATH"_s), u"$NHELP/md_de/A100.md"_s);
        QCOMPARE(values.value(u"HTMLPATH"_s), u"$NHELP/html_de/A100.html"_s);
        const QString markdown = fromBase64(values.value(u"MDCONTENT"_s));
        // The comparison stops right after "updated: ", so the value behind it may differ from run
        // to run.
        QVERIFY(markdown.startsWith(u"---\nnr_hilfe: A100\nbez: Kunden\nsatzart: MODULE\nlang: de\nupdated: "_s));
        QVERIFY(markdown.contains(u"---\n\n# Kunden\n\nDescription of the module."_s));
        const QString html = fromBase64(values.value(u"HTMLCONTENT"_s));
        QVERIFY(html.contains(u"<h1>Kunden</h1>"_s));
        QVERIFY(html.contains(u"<meta charset=\"UTF-8\">"_s));
        QTRY_VERIFY(!editor.isVisible());
    }

    void existingPageLoadsItsFrontMatter()
    {
        QFile page(ExchangeFolder::filePath(u"F7.md"_s));
        QVERIFY(page.open(QIODevice::WriteOnly));
        // The bytes c3 a4 are ä in UTF-8. On loading, the front matter is cut off together with
        // the blank line after it and the final line break, which leaves only "# Menge ä" as
        // source.
        page.write("---\nnr_hilfe: F7\nbez: Menge\nkeywords: lager\n---\n\n# Menge \xc3\xa4\n");
        page.close();
        MarkdownEditor editor;
        editor.openHelp(u"e"_s, u"F7"_s, u"Request"_s, u"field"_s);
        QCOMPARE(editor.sourceEditor()->toPlainText(), u"# Menge ä"_s);
        // The bez of the file wins over the title "Request" passed to openHelp.
        QCOMPARE(editor.titleEdit()->text(), u"Menge"_s);
        QCOMPARE(editor.keywordsEdit()->text(), u"lager"_s);
        QCOMPARE(editor.statusLabel()->text(), u"Loaded: $NHELP/md_en/F7.md"_s);
    }

    void closingWithEditsAsksFirst()
    {
        const auto handler = startedScreenProgram(3, 300);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        MarkdownEditor editor;
        editor.setScreenHandler(handler.get());
        editor.openHelp(u"de"_s, u"B1"_s, u"Feld"_s, u"field"_s);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.sourceEditor()->appendPlainText(u"mehr"_s);
        QVERIFY(editor.isModified());
        // A field shows its number in round brackets, a module in square ones; the asterisk marks
        // unsaved edits.
        QCOMPARE(editor.windowTitle(), u"Help Editor - Feld (B1) *"_s);

        QSignalSpy asked(&editor, &MarkdownEditor::discardQuestionShown);
        // The question does not block: close() returns with the window still open, and the box
        // arrives as the signal's argument so that its buttons can be pressed here.
        editor.close();
        QCOMPARE(asked.size(), 1);
        QVERIFY(editor.isVisible());
        auto *box = qobject_cast<QMessageBox *>(asked.at(0).at(0).value<QWidget *>());
        QCOMPARE(box->windowTitle(), u"Unsaved Changes"_s);
        box->button(QMessageBox::No)->click();
        QVERIFY(editor.isVisible());

        // After No the edits are still unsaved, so a second close has to ask again and adds entry
        // 1 to the spy.
        editor.close();
        box = qobject_cast<QMessageBox *>(asked.at(1).at(0).value<QWidget *>());
        box->button(QMessageBox::Yes)->click();
        QTRY_VERIFY(!editor.isVisible());
        // Discarding closes the window without any reply to the program.
        QVERIFY(sent.isEmpty());
    }

    void insertionsWrapTheSelection()
    {
        MarkdownEditor editor;
        QPlainTextEdit *source = editor.sourceEditor();
        source->setPlainText(u"wort"_s);
        source->selectAll();
        editor.insertBold();
        QCOMPARE(source->toPlainText(), u"**wort**"_s);
        source->setPlainText(QString());
        // With nothing selected a placeholder word is inserted and left selected, so that typing
        // replaces it.
        editor.insertItalic();
        QCOMPARE(source->toPlainText(), u"*italic*"_s);
        QCOMPARE(source->textCursor().selectedText(), u"italic"_s);
        // A selection over two lines becomes a fenced block, with the fences on lines of their
        // own.
        source->setPlainText(u"a\nb"_s);
        source->selectAll();
        editor.insertCode();
        QCOMPARE(source->toPlainText(), u"```\na\nb\n```"_s);
        source->setPlainText(u"zeile"_s);
        editor.insertHeading();
        QCOMPARE(source->toPlainText(), u"## zeile"_s);
    }

    void noControllerKeepsTheEditsAndTheWindow()
    {
        // Without a call of setScreenHandler there is nobody to take the reply, so the save must
        // fail and leave the edits marked as unsaved.
        MarkdownEditor editor;
        editor.openHelp(u"de"_s, u"C1"_s, u"x"_s, u"field"_s);
        editor.show();
        editor.sourceEditor()->appendPlainText(u"y"_s);
        editor.saveAndClose();
        QVERIFY(editor.isModified());
        QVERIFY(editor.isVisible());
        // The message must be a child of the editor and still exist once saveAndClose has
        // returned.
        auto *box = editor.findChild<QMessageBox *>();
        QVERIFY(box);
        QCOMPARE(box->text(), u"Cannot save: No connection to server"_s);
    }
};

QTEST_MAIN(MarkdownEditorTest)
#include "tst_markdowneditor.moc"
