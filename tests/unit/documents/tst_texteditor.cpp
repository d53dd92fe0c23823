#include "documents/editor/texteditor.h"
#include "documents/editor/texteditorwidget.h"
#include "core/settings/localsettings.h"
#include "protocol/dispatch/exchangefolder.h"
#include "screen/screenhandler.h"
#include "screenprogram.h"
#include "spiedtexts.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

class TextEditorTest : public QObject
{
    Q_OBJECT

private:
    static void writeServerFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(ExchangeFolder::filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QByteArray serverFile(const QString &name)
    {
        QFile file(ExchangeFolder::filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Opens the editor as the controller does for a non-UTF-8 program.
    static std::unique_ptr<TextEditorWidget> openEditor(ScreenHandler *handler, const QString &name, int width)
    {
        auto editor = std::make_unique<TextEditorWidget>(handler);
        editor->setFileName(name);
        editor->setConvertCodePage(true);
        editor->loadServerFile();
        if (width > 0)
            editor->setColumnWidth(width);
        editor->show();
        editor->activateWindow();
        if (!QTest::qWaitForWindowActive(editor.get()))
            qWarning("the editor window did not become active");
        return editor;
    }

    // Types the text as key events, letters beyond ASCII included.
    static void type(QWidget *widget, const QString &text)
    {
        for (const QChar ch : text) {
            const int key = ch == u'\t' ? int(Qt::Key_Tab) : (ch == u' ' ? int(Qt::Key_Space) : 0);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &release);
        }
    }

private Q_SLOTS:
    void init() { NYX::removeLocalSetting(QString(), u"convertText"_s); }

    void closingUnchangedAnswersAtOnceAndKeepsTheBytes()
    {
        const QByteArray bytes("M\x81ller\tabc\r\n", 12);
        writeServerFile(u"notiz.txt"_s, bytes);
        const auto handler = startedScreenProgram(7, 700);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        const auto editor = openEditor(handler.get(), u"notiz.txt"_s, 10);
        QCOMPARE(editor->editor()->toPlainText().left(6), u"Müller"_s);
        QVERIFY(!editor->isModified());

        QTest::keyClick(editor->editor(), Qt::Key_Escape);
        QTRY_COMPARE(spiedTexts(sent), QStringList{TextEditorWidget::closeReply()});
        QCOMPARE(serverFile(u"notiz.txt"_s), bytes);
        QVERIFY(!editor->isVisible());
    }

    void typedTextIsSavedAsTypedInLatin1WithinTheWidth()
    {
        writeServerFile(u"notiz.txt"_s, QByteArray("Gr\x81\xdf\x65 aus dem Haus"));
        const auto handler = startedScreenProgram(7, 700);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        const auto editor = openEditor(handler.get(), u"notiz.txt"_s, 10);
        // "Grüße aus dem Haus" wrapped at 10 on load, without an undo step.
        QCOMPARE(editor->editor()->toPlainText(), u"Grüße aus\ndem Haus"_s);
        QVERIFY(!editor->editor()->document()->isUndoAvailable());

        editor->editor()->moveCursor(QTextCursor::End);
        type(editor->editor(), u" más\tx"_s);
        QVERIFY(editor->isModified());
        QCOMPARE(editor->windowTitle(), u"KORVEL - Text Editor - modified"_s);

        QTest::keyClick(editor->editor(), Qt::Key_F12);
        QTRY_COMPARE(spiedTexts(sent), QStringList{TextEditorWidget::closeReply()});
        const QByteArray saved = serverFile(u"notiz.txt"_s);
        QCOMPARE(saved, QByteArray("Gr\xfc\xdf\x65 aus\ndem Haus\nm\xe1s\tx"));
        for (const QByteArray &line : saved.split('\n'))
            QVERIFY2(line.size() <= 10, line.constData());
    }

    void rawLatin1WhenTheSettingSaysSo()
    {
        NYX::writeLocalSetting(QString(), u"convertText"_s, u"2"_s);
        writeServerFile(u"raw.txt"_s, QByteArray("a\x81\tb"));
        const auto editor = openEditor(nullptr, u"raw.txt"_s, 0);
        QCOMPARE(editor->editor()->toPlainText(), QString::fromLatin1("a\x81\tb"));
    }

    void closingWithEditsAsksAndEscapeDiscards()
    {
        writeServerFile(u"notiz.txt"_s, QByteArray("alt"));
        const auto handler = startedScreenProgram(7, 700);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        const auto editor = openEditor(handler.get(), u"notiz.txt"_s, 0);
        QSignalSpy question(editor.get(), &TextEditorWidget::closeQuestionShown);
        QTest::keyClicks(editor->editor(), u"neu "_s);
        editor->close();
        QCOMPARE(question.size(), 1);
        QVERIFY(sent.isEmpty());
        auto *dialog = question.at(0).at(0).value<QWidget *>();
        QCOMPARE(dialog->windowTitle(), u"File has been modified"_s);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_COMPARE(spiedTexts(sent), QStringList{TextEditorWidget::closeReply()});
        QCOMPARE(serverFile(u"notiz.txt"_s), QByteArray("alt"));
    }

    void typingPastTheWidthFlowsAndUndoesInOneStep()
    {
        writeServerFile(u"flow.txt"_s, QByteArray("abcd efgh\nijkl mnop\nqr\n\nnext"));
        const auto editor = openEditor(nullptr, u"flow.txt"_s, 10);
        QTextCursor cursor = editor->editor()->textCursor();
        cursor.setPosition(4);
        editor->editor()->setTextCursor(cursor);
        QTest::keyClicks(editor->editor(), u"xy"_s);
        QCOMPARE(editor->editor()->toPlainText(), u"abcdxy\nefgh ijkl\nmnop qr\n\nnext"_s);
        editor->editor()->undo();
        QCOMPARE(editor->editor()->toPlainText(), u"abcdx efgh\nijkl mnop\nqr\n\nnext"_s);
    }

    void shiftReturnBreaksTheLine()
    {
        TextEditor editor;
        QTest::keyClicks(&editor, u"ab"_s);
        QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&editor, u"cd"_s);
        QCOMPARE(editor.document()->blockCount(), 2);
        QCOMPARE(editor.toPlainText(), u"ab\ncd"_s);
    }

    void searchFindsWordsForwardAndPartsBackward()
    {
        TextEditorWidget editor(nullptr);
        editor.editor()->setPlainText(u"Haus Hausboot haus"_s);
        editor.searchTextChanged(u"haus"_s);
        QCOMPARE(editor.editor()->extraSelections().size(), 3);
        QCOMPARE(editor.editor()->textCursor().selectionStart(), 14);

        QTextCursor start = editor.editor()->textCursor();
        start.setPosition(0);
        editor.editor()->setTextCursor(start);
        editor.forwardBackwardSearch(u"forward"_s);
        QCOMPARE(editor.editor()->textCursor().selectionStart(), 0);
        editor.forwardBackwardSearch(u"forward"_s);
        QCOMPARE(editor.editor()->textCursor().selectionStart(), 14); // skips "Hausboot"
        editor.forwardBackwardSearch(u"backward"_s);
        QCOMPARE(editor.editor()->textCursor().selectionStart(), 5);  // inside "Hausboot"
    }

    void serverNamesStayInTheExchangeFolder()
    {
        TextEditorWidget editor(nullptr);
        editor.setFileName(u"../../etc/passwd"_s);
        QCOMPARE(editor.serverFilePath(), ExchangeFolder::filePath(u"passwd"_s));
        editor.setFileName(u".."_s);
        QVERIFY(editor.serverFilePath().isEmpty());
        QVERIFY(!editor.saveFile());
    }
};

QTEST_MAIN(TextEditorTest)
#include "tst_texteditor.moc"
