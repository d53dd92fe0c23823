/*
 * Tests the text editor's loading, typing, wrapping, searching, saving and closing, mostly against
 * real files in the exchange folder. writeServerFile puts the input there, openEditor loads it
 * into a shown window, key events change it, and serverFile reads back the bytes on disk. Where a
 * program waits for the editor, a spy on fglFormResponse shows whether closeReply has been sent.
 * The convertText setting outlives a single test, so init removes it before each one.
 */
#include "documents/editor/texteditor.h"
#include "documents/editor/texteditorwidget.h"
#include "core/settings/localsettings.h"
#include "protocol/dispatch/exchangefolder.h"
#include "screen/screenhandler.h"
#include "filedialoganswer.h"
#include "screenprogram.h"
#include "spiedtexts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Makes a folder refuse new entries while it lives, for root as for a normal user: permission bits do not
// stop root, so root marks the folder immutable instead.
class ReadOnlyFolder
{
public:
    // m_done records whether the folder was really changed; if not, the destructor leaves it
    // alone. A normal user keeps the rights to read and enter (mode 0500), so files in the folder
    // can still be opened.
    explicit ReadOnlyFolder(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        if (geteuid() == 0)
            m_done = setImmutable(true);
        else
            m_done = ::chmod(m_path.constData(), S_IRUSR | S_IXUSR) == 0;
    }
    // Runs also when a failed QVERIFY leaves the test early, so the folder does not stay closed
    // for the tests that follow.
    ~ReadOnlyFolder()
    {
        if (!m_done)
            return;
        if (geteuid() == 0)
            setImmutable(false);
        else
            ::chmod(m_path.constData(), S_IRWXU);
    }
    // A copy would open the folder again at its own end while the first object still needs it
    // closed.
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Whether a new file really cannot be made in the folder.
    bool refusesNewFiles() const
    {
        // Tries it out instead of relying on m_done, because the flag or the mode could be set
        // without having the effect. A probe that could be made is removed again.
        QFile probe(QFile::decodeName(m_path) + u"/probe"_s);
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    bool setImmutable(bool on) const
    {
        // The flags are read and set through an open descriptor; O_DIRECTORY makes the open fail
        // for anything but a folder.
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // FS_IOC_SETFLAGS replaces the whole set, so just the one bit is changed and the other
        // flags go back as they were read.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // If reading the flags failed, the && keeps this call from running, so the initial 0 is
        // not written over the real flags.
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QByteArray m_path;
    bool m_done = false;
};

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// expected contents fails in both cases.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TextEditorTest : public QObject
{
    Q_OBJECT

private:
    // A failed QVERIFY marks the running test as failed but returns only from this helper.
    static void writeServerFile(const QString &name, const QByteArray &bytes)
    {
        // The file object closes at the end of the function, which writes the buffered bytes out
        // before an editor loads them.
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
        // The file name has to be set before loadServerFile. A width of 0 means that no column
        // width is set, so lines are left as they are.
        auto editor = std::make_unique<TextEditorWidget>(handler);
        editor->setFileName(name);
        editor->setConvertCodePage(true);
        editor->loadServerFile();
        if (width > 0)
            editor->setColumnWidth(width);
        editor->show();
        editor->activateWindow();
        // Only a warning, because QVERIFY returns without a value and does not fit into a function
        // that returns a pointer.
        if (!QTest::qWaitForWindowActive(editor.get()))
            qWarning("the editor window did not become active");
        return editor;
    }

    // Types the text as key events, letters beyond ASCII included.
    static void type(QWidget *widget, const QString &text)
    {
        for (const QChar ch : text) {
            // Tab and space get their real key codes; other characters carry 0 and reach the
            // editor through the text of the event alone.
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
        // The length 12 counts the bytes without the closing zero. 0x81 is ü in the DOS code pages
        // 437 and 850. A save would write it as the Latin-1 byte 0xFC, so unchanged bytes show
        // that closing without edits saves nothing.
        const QByteArray bytes("M\x81ller\tabc\r\n", 12);
        writeServerFile(u"notiz.txt"_s, bytes);
        const auto handler = startedScreenProgram(7, 700);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        const auto editor = openEditor(handler.get(), u"notiz.txt"_s, 10);
        QCOMPARE(editor->editor()->toPlainText().left(6), u"Müller"_s);
        QVERIFY(!editor->isModified());

        QTest::keyClick(editor->editor(), Qt::Key_Escape);
        // The list has exactly one entry, so a second reply arriving by then would not match.
        QTRY_COMPARE(spiedTexts(sent), QStringList{TextEditorWidget::closeReply()});
        QCOMPARE(serverFile(u"notiz.txt"_s), bytes);
        QVERIFY(!editor->isVisible());
    }

    void typedTextIsSavedAsTypedInLatin1WithinTheWidth()
    {
        // The input mixes two encodings: 0x81 is the DOS ü, 0xDF the Latin-1 ß, and both must
        // arrive as letters. The e is written as \x65 because a plain e after \xdf would be read
        // as part of that escape.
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
        // "dem Haus" has 8 characters and " más" would make 12, so the word moves to a line of its
        // own and the space at the break is dropped. The ü comes back as 0xFC, not as the 0x81
        // that was loaded.
        QCOMPARE(saved, QByteArray("Gr\xfc\xdf\x65 aus\ndem Haus\nm\xe1s\tx"));
        // Latin-1 uses one byte per character, so the byte count is the character count; a tab
        // counts as one.
        for (const QByteArray &line : saved.split('\n'))
            QVERIFY2(line.size() <= 10, line.constData());
    }

    void failedSaveKeepsTheOldFileAndTheEdits()
    {
        const QByteArray old("alter Text\n");
        writeServerFile(u"notiz.txt"_s, old);
        const auto handler = startedScreenProgram(7, 700);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        const auto editor = openEditor(handler.get(), u"notiz.txt"_s, 0);
        QSignalSpy failed(editor.get(), &TextEditorWidget::saveFailed);
        // The text ends with a line break, so the end is the empty second line and "neu" lands
        // there.
        editor->editor()->moveCursor(QTextCursor::End);
        type(editor->editor(), u"neu"_s);
        {
            // The folder is closed only within these braces. It refuses new entries but would
            // still let the existing file be overwritten in place; the old bytes compared below
            // show that this did not happen.
            const ReadOnlyFolder readOnly(QFileInfo(editor->serverFilePath()).path());
            QVERIFY(readOnly.refusesNewFiles());
            QVERIFY(!editor->saveFile());
            QCOMPARE(failed.size(), 1);
            // The message is still open after saveFile has returned, so it can be read and closed
            // here.
            auto *message = qobject_cast<QMessageBox *>(failed.at(0).at(0).value<QWidget *>());
            QVERIFY(message);
            QCOMPARE(message->text(),
                     u"The file could not be saved. Your changes are still in the editor."_s);
            message->close();
            // Ok (F12) saves and closes: the save fails, so the window stays open and the program waits.
            editor->closeOnAccept();
            QCOMPARE(failed.size(), 2);
            QCOMPARE(serverFile(u"notiz.txt"_s), old);
        }
        QVERIFY(editor->isVisible());
        QVERIFY(editor->isModified());
        QCOMPARE(editor->windowTitle(), u"KORVEL - Text Editor - modified"_s);
        // A reply would tell the program that editing is over although nothing was saved.
        QVERIFY(sent.isEmpty());
        QCOMPARE(editor->editor()->toPlainText(), u"alter Text\nneu"_s);

        // Once the folder takes files again, the same edits are saved whole.
        QVERIFY(editor->saveFile());
        QCOMPARE(serverFile(u"notiz.txt"_s), QByteArray("alter Text\nneu"));
        QVERIFY(!editor->isModified());
    }

    void saveAsWritesPagesInTheirDeclaredCharsetAndTextInLatin1()
    {
        writeServerFile(u"gruss.txt"_s, QByteArray("Gr\xfc\xdf\x65"));
        // With this value the bytes are taken as Latin-1, where 0xFC is ü; init removes it again
        // before the next test.
        NYX::writeLocalSetting(QString(), u"convertText"_s, u"2"_s);
        const auto editor = openEditor(nullptr, u"gruss.txt"_s, 0);
        QCOMPARE(editor->editor()->toPlainText(), u"Grüße"_s);

        const QString page = QDir::temp().filePath(u"seite.html"_s);
        // The answer is arranged first, because saveAsFile does not return until the file dialog
        // is done.
        answerNextFileDialog(page);
        editor->saveAsFile();
        const QByteArray html = fileBytes(page);
        QVERIFY2(html.contains("<meta charset=\"utf-8\""), html.left(300).constData());
        // Stateless makes a sequence cut off at the end an error too, instead of keeping it for a
        // next call. A Latin-1 ü left in the page, the byte 0xFC, would also set hasError.
        QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = strict.decode(html);
        QVERIFY(!strict.hasError());
        QVERIFY(decoded.contains(u"Grüße"_s));

        const QString text = QDir::temp().filePath(u"kopie.txt"_s);
        answerNextFileDialog(text);
        editor->saveAsFile();
        // The same text goes out as Latin-1 here, one byte for each letter, since the target is no
        // HTML page.
        QCOMPARE(fileBytes(text), QByteArray("Gr\xfc\xdf\x65"));
        QVERIFY(!editor->isModified());
    }

    void rawLatin1WhenTheSettingSaysSo()
    {
        NYX::writeLocalSetting(QString(), u"convertText"_s, u"2"_s);
        writeServerFile(u"raw.txt"_s, QByteArray("a\x81\tb"));
        const auto editor = openEditor(nullptr, u"raw.txt"_s, 0);
        // The setting wins over the conversion that openEditor asks for: 0x81 stays the character
        // U+0081 and does not become ü.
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
        // close() returns with the question still open, and the program must not get its reply
        // before that is answered.
        editor->close();
        QCOMPARE(question.size(), 1);
        QVERIFY(sent.isEmpty());
        auto *dialog = question.at(0).at(0).value<QWidget *>();
        QCOMPARE(dialog->windowTitle(), u"File has been modified"_s);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Escape in the question discards the edits: the window's reply goes out and the file
        // keeps "alt".
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_COMPARE(spiedTexts(sent), QStringList{TextEditorWidget::closeReply()});
        QCOMPARE(serverFile(u"notiz.txt"_s), QByteArray("alt"));
    }

    void typingPastTheWidthFlowsAndUndoesInOneStep()
    {
        // Three lines form the first paragraph; the empty line ends it, so "next" must not be
        // drawn into the flow.
        writeServerFile(u"flow.txt"_s, QByteArray("abcd efgh\nijkl mnop\nqr\n\nnext"));
        const auto editor = openEditor(nullptr, u"flow.txt"_s, 10);
        QTextCursor cursor = editor->editor()->textCursor();
        cursor.setPosition(4);
        editor->editor()->setTextCursor(cursor);
        // The x makes "abcdx efgh", exactly 10 characters, which still fits. The y makes 11, so
        // "efgh" moves down to give "efgh ijkl" with 9, and that pushes "mnop" on to "qr".
        QTest::keyClicks(editor->editor(), u"xy"_s);
        QCOMPARE(editor->editor()->toPlainText(), u"abcdxy\nefgh ijkl\nmnop qr\n\nnext"_s);
        // One undo takes back the y together with the whole reflow it caused, but leaves the x.
        editor->editor()->undo();
        QCOMPARE(editor->editor()->toPlainText(), u"abcdx efgh\nijkl mnop\nqr\n\nnext"_s);
    }

    void shiftReturnBreaksTheLine()
    {
        TextEditor editor;
        QTest::keyClicks(&editor, u"ab"_s);
        QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&editor, u"cd"_s);
        // By default Shift+Return puts a line separator inside the same block, and toPlainText
        // returns that as a line break too. Only the block count tells the two apart.
        QCOMPARE(editor.document()->blockCount(), 2);
        QCOMPARE(editor.toPlainText(), u"ab\ncd"_s);
    }

    void searchFindsWordsForwardAndPartsBackward()
    {
        TextEditorWidget editor(nullptr);
        // The three hits start at 0, 5 and 14. The highlighting ignores case and includes the part
        // of "Hausboot", and the last hit is the one selected.
        editor.editor()->setPlainText(u"Haus Hausboot haus"_s);
        editor.searchTextChanged(u"haus"_s);
        QCOMPARE(editor.editor()->extraSelections().size(), 3);
        QCOMPARE(editor.editor()->textCursor().selectionStart(), 14);

        // Moves the cursor back without a selection, so the forward search begins at the first
        // word.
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
        // Only the last part of the path is used, so the name cannot lead out of the folder.
        editor.setFileName(u"../../etc/passwd"_s);
        QCOMPARE(editor.serverFilePath(), ExchangeFolder::filePath(u"passwd"_s));
        // ".." leaves no usable file name: the path stays empty and saving is refused.
        editor.setFileName(u".."_s);
        QVERIFY(editor.serverFilePath().isEmpty());
        QVERIFY(!editor.saveFile());
    }
};

QTEST_MAIN(TextEditorTest)
#include "tst_texteditor.moc"
