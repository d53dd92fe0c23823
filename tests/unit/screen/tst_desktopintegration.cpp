// nyx-test: x11
#include "core/settings/localsettings.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/frontcallreply.h"
#include "screen/desktop/desktopintegration.h"
#include "screen/desktop/mailcommand.h"
#include "screen/desktop/officechoicewindow.h"
#include "screen/screenhandler.h"
#include "filedialoganswer.h"
#include "screenprogram.h"
#include "spiedtexts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A file that is missing or can't be opened reads as empty. The polling comparisons rely on this:
// a log whose script has not run yet simply does not match, so the poll goes on.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folders above the path, replaces old content, and answers true only if all the bytes
// were taken and, for a script, the permission change worked.
bool writeAll(const QString &path, const QByteArray &text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    // Closing flushes the buffered bytes, so a script is complete on disk before it becomes
    // executable.
    file.close();
    // Adds the owner's execute bit to the permissions the file already has; plain files skip this
    // step and count as done.
    return !executable || file.setPermissions(file.permissions() | QFile::ExeOwner);
}

} // namespace

// Mail, file hand-over, the Office choice, sounds and the clipboard on a desktop whose handlers are
// recording scripts in the test's own XDG folders.
class DesktopIntegrationTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run, so what one test function writes is still there for the
    // next. The handler list in config/mimeapps.list grows this way from function to function.
    QTemporaryDir m_root;

    QString path(const QString &relative) const { return m_root.filePath(relative); }

    // A desktop entry "<id>.desktop" for the types whose program writes each argument on a line of the
    // log; it becomes the default of the types.
    QString installRecorder(const QString &id, const QStringList &types, const QByteArray &execArguments)
    {
        // The log's absolute path is written into the script, because the script may be started
        // from any working directory. The caller reads this file to learn what was launched.
        const QString log = path(id + u".log"_s);
        const QString script = path(u"bin/"_s + id);
        // The quoted "$@" keeps the argument boundaries: two arguments give two lines, and one
        // argument with blanks stays on one line. Because of the >> a second launch adds to the
        // log instead of replacing it.
        writeAll(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + log.toUtf8() + "'; done\n", true);
        // The execArguments end up behind the script's path in Exec. With "--compose %u" the
        // launcher replaces %u by the address and passes --compose as an argument of its own.
        writeAll(path(u"data/applications/"_s + id + u".desktop"_s),
                 "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + script.toUtf8() + " " +
                     execArguments + "\nMimeType=" + types.join(u';').toUtf8() + ";\n");
        // Opening a file does not create its folder, so the folder has to come first.
        QDir().mkpath(path(u"config"_s));
        QFile list(path(u"config/mimeapps.list"_s));
        // This must be asked before the open, since opening for append creates the file and it
        // would then always seem to exist.
        const bool fresh = !list.exists();
        list.open(QIODevice::Append);
        if (fresh)
            list.write("[Default Applications]\n");
        // A type gives a line such as x-scheme-handler/tic=recording-tobit.desktop. The group
        // header is written once only, so later calls add to the same group. The list is flushed
        // and closed when the function returns, before a caller launches anything.
        for (const QString &type : types)
            list.write(type.toUtf8() + "=" + id.toUtf8() + ".desktop\n");
        return log;
    }

    // Puts a file where the code under test looks for exchanged files, and returns its full path
    // for use as a copy source.
    QString exchangeFile(const QString &name, const QByteArray &text)
    {
        const QString file = ExchangeFolder::filePath(name);
        writeAll(file, text);
        return file;
    }

private Q_SLOTS:
    // Runs once before the other functions; if a check fails here, Qt Test skips them. The
    // variables are set before the first handler is started, and child processes inherit them, so
    // the desktop tools see the same folders as the test.
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // A missing tool is reported here by name instead of showing up later as a comparison that
        // times out.
        QVERIFY2(!QStandardPaths::findExecutable(u"xdg-mime"_s).isEmpty(), "xdg-utils is not installed");
        QVERIFY2(!QStandardPaths::findExecutable(u"xclip"_s).isEmpty(), "xclip is not installed");
        qputenv("XDG_DATA_HOME", path(u"data"_s).toUtf8());
        // The system's MIME types, none of its programs.
        QDir().mkpath(path(u"system"_s));
        // Only the mime folder is linked into the system folder. An applications folder is absent
        // there, so the handlers found come from the entries the tests write.
        QVERIFY(QFile::link(u"/usr/share/mime"_s, path(u"system/mime"_s)));
        qputenv("XDG_DATA_DIRS", path(u"system"_s).toUtf8());
        qputenv("XDG_CONFIG_HOME", path(u"config"_s).toUtf8());
        // This name makes the xdg tools take their generic path, whatever desktop the test is run
        // on.
        qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
        QDir().mkpath(ExchangeFolder::path());
    }

    // The folder is /x in each row. Accepted rows expect the text with that folder put before the
    // attachment names; refused rows expect an empty text, not a partly rewritten one.
    void attachmentsMustBeBareNamesOfTheExchangeFolder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("rewritten");
        QTest::newRow("one") << u"to=a@b.test,attachment=a.pdf"_s << true << u"to=a@b.test,attachment=/x/a.pdf"_s;
        // A name ends at & or at a comma, not at a blank: "b c.ods" becomes "/x/b c.ods", and the
        // field behind the comma stays as it is.
        QTest::newRow("two") << u"attachment=a.pdf&attachment=b c.ods,to=c"_s << true
                             << u"attachment=/x/a.pdf&attachment=/x/b c.ods,to=c"_s;
        QTest::newRow("none") << u"to=a@b.test"_s << true << u"to=a@b.test"_s;
        QTest::newRow("up") << u"to=a,attachment=../a.pdf"_s << false << QString();
        QTest::newRow("deep") << u"attachment=../../etc/passwd"_s << false << QString();
        QTest::newRow("absolute") << u"attachment=/etc/passwd"_s << false << QString();
        // A backslash counts as a folder separator here, although it is an ordinary character in a
        // Linux file name.
        QTest::newRow("backslash") << u"attachment=..\\a.pdf"_s << false << QString();
        // An attachment without a name is refused too; putting the folder before it would yield
        // just the folder.
        QTest::newRow("empty") << u"to=a,attachment=,subject=x"_s << false << QString();
    }
    void attachmentsMustBeBareNamesOfTheExchangeFolder()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, rewritten);
        // Starting from false, the accepted rows also prove that the call sets the flag.
        bool ok = false;
        QCOMPARE(MailCommand::withAttachmentPaths(text, u"/x"_s, &ok), rewritten);
        QCOMPARE(ok, accepted);
    }

    // The mail text sits at index 4 of the handler's arguments, and that index is passed along
    // with the text.
    void outlookGetsItsOwnArguments()
    {
        const QStringList handler{u"C:/Office/OUTLOOK.EXE"_s, u"-c"_s, u"IPM.Note"_s, u"/mailto"_s,
                                  u"to=a@b.test,c@d.test,subject=&body=&attachment=r.pdf"_s};
        // The program is recognised although it comes with a path, in capitals and with an
        // extension.
        QVERIFY(MailCommand::isOutlook(handler));
        QVERIFY(!MailCommand::isOutlook({u"thunderbird"_s, u"-compose"_s}));
        // Traced through: /mailto becomes /m, the two recipients split by a comma come out each
        // followed by &, the empty subject and body vanish, and attachment=r.pdf becomes the pair
        // /a and /x/r.pdf.
        QCOMPARE(MailCommand::outlookCommand(handler, 4, handler.at(4), u"/x"_s),
                 (QStringList{u"C:/Office/OUTLOOK.EXE"_s, u"-c"_s, u"IPM.Note"_s, u"/m"_s, u"a@b.test&c@d.test&"_s,
                              u"/a"_s, u"/x/r.pdf"_s}));
    }

    void mailAndTobitReachTheirHandlersAsOneArgument()
    {
        const QString mail = installRecorder(u"recording-mail"_s, {u"x-scheme-handler/mailto"_s}, "--compose %u");
        const QString tobit = installRecorder(u"recording-tobit"_s, {u"x-scheme-handler/tic"_s}, "%u");
        const auto handler = startedScreenProgram(5, 500);
        const QString folder = ExchangeFolder::path();

        // A quote in the text stays inside the one argument.
        handler->openEmailWithAttach(u"to=a@b.test,subject=x\" --evil,attachment=a.pdf"_s);
        // The handler is a separate process, so its log appears some time after the call and has
        // to be polled. Two lines mean two arguments: the quote in the subject did not split off
        // --evil.
        QTRY_COMPARE(readAll(mail), "--compose\nto=a@b.test,subject=x\" --evil,attachment=" + folder.toUtf8() + "/a.pdf\n");

        // Without the old log, the next comparison covers only what is launched from here on.
        QFile::remove(mail);
        // An announced message that never comes fails the test, so these lines also demand that
        // the refusal is logged. They have to precede the call that logs.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^openEmailWithAttach: refused"_s));
        handler->openEmailWithAttach(u"to=a@b.test,attachment=../a.pdf"_s);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^openEmail: refused"_s));
        // The word mailto: somewhere inside a web address is not enough.
        handler->openEmail(u"http://example.invalid/mailto:a@b.test"_s);
        handler->openEmail(u"mailto:a@b.test?subject=Hallo"_s);
        // Two refused calls went before the accepted one. Had either launched the handler, its
        // lines would be in this log as well.
        QTRY_COMPARE(readAll(mail), QByteArray("--compose\nmailto:a@b.test?subject=Hallo\n"));

        handler->openEmailWithTobit(u"tic://send?to=a@b.test&attachment=a.pdf"_s);
        // The attachment inside a tic address is rewritten in the same way, and the whole address
        // arrives as one line.
        QTRY_COMPARE(readAll(tobit), "tic://send?to=a@b.test&attachment=" + folder.toUtf8() + "/a.pdf\n");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^openEmailWithTobit: refused"_s));
        handler->openEmailWithTobit(u"tic://send?to=a@b.test&attachment=../../etc/passwd"_s);

        // Names that climb up and names that go down into a subfolder are refused alike; each pass
        // needs its own announced message.
        for (const QString &name : {u"../a.pdf"_s, u"../../etc/passwd"_s, u"sub/a.pdf"_s}) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^openLocalFile: refused"_s));
            handler->openLocalFile(name);
        }
        // Nothing refused started late.
        QTest::qWait(300);
        // The polls above stop at the first match and can't see a launch that comes later, hence
        // the wait before this second look.
        QCOMPARE(readAll(mail), QByteArray("--compose\nmailto:a@b.test?subject=Hallo\n"));
        // One launch with one argument writes one line, so a count of 1 means that only the
        // accepted address got through.
        QCOMPARE(readAll(tobit).count('\n'), 1);
    }

    void theOpenWithProgramFollowsTheDefaultHandler()
    {
        writeAll(path(u"data/applications/libreoffice-calc.desktop"_s),
                 "[Desktop Entry]\nType=Application\nName=Calc\nExec=libreoffice --calc %U\n");
        writeAll(path(u"data/applications/other-sheet.desktop"_s),
                 "[Desktop Entry]\nType=Application\nName=Sheet\nExec=/opt/sheet/bin/sheet %f\n");
        // The lines appended here bring no group header. They join the [Default Applications]
        // group begun by installRecorder in the mail test, which runs earlier because Qt Test
        // calls the slots in the order of their declaration.
        QFile list(path(u"config/mimeapps.list"_s));
        QVERIFY(list.open(QIODevice::Append));
        list.write("application/vnd.oasis.opendocument.spreadsheet=libreoffice-calc.desktop\n"
                   "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet=other-sheet.desktop\n");
        // Flushes the list; the lookups below would otherwise miss the new defaults.
        list.close();

        QCOMPARE(DesktopIntegration::openWithProgram(u"ods"_s), u"libreoffice"_s);
        // An extension is accepted with or without its leading dot.
        QCOMPARE(DesktopIntegration::openWithProgram(u".ods"_s), u"libreoffice"_s);
        // This type does have a handler, but it is not LibreOffice, so the answer is the same as
        // for no handler.
        QCOMPARE(DesktopIntegration::openWithProgram(u"xlsx"_s), u"other"_s);
        QCOMPARE(DesktopIntegration::openWithProgram(u"odt"_s), u"other"_s); // no handler at all
        QCOMPARE(DesktopIntegration::openWithProgram(u"zzqq"_s), u"other"_s); // no such type

        const auto handler = startedScreenProgram(5, 500);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        handler->getOpenWithProgram(u"ods"_s);
        // The same lookup through the screen handler sends exactly one reply, already there when
        // the call returns.
        QCOMPARE(spiedTexts(sent), QStringList{FrontcallReply::build({u"libreoffice"_s})});
    }

    void savingAnExchangeFile()
    {
        const QString source = exchangeFile(u"liste.ods"_s, "new content");
        const QString target = path(u"out/liste.ods"_s);
        // The target exists beforehand, so the first save has to replace content and not merely
        // create a file.
        QVERIFY(writeAll(target, "old"));

        DesktopIntegration::SaveResult result = DesktopIntegration::saveExchangeFile(source, target);
        QCOMPARE(result.code, 0);
        QCOMPARE(result.message, QString());
        QCOMPARE(readAll(target), QByteArray("new content"));

        // An empty target stands for a dialog the user cancelled; it has a code of its own,
        // distinct from a failed copy.
        result = DesktopIntegration::saveExchangeFile(source, QString());
        QCOMPARE(result.code, 2);
        QCOMPARE(result.message, u"Save was aborted."_s);

        QTest::ignoreMessage(QtDebugMsg, "cannot find file");
        // The source is missing while the target still holds the first save; the check below shows
        // that a failed save does not empty it.
        result = DesktopIntegration::saveExchangeFile(ExchangeFolder::filePath(u"missing.ods"_s), target);
        QCOMPARE(result.code, 404);
        QCOMPARE(result.message, u"File not found on the Client."_s);
        QCOMPARE(readAll(target), QByteArray("new content"));

        // Refused or failed copies answer 1 and leave the target as it was.
        const QString readOnly = path(u"out/readonly.ods"_s);
        QVERIFY(writeAll(readOnly, "keep"));
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner));
        QDir().mkpath(path(u"out/folder.ods"_s));
        // Four ways to fail: the source onto itself, a write-protected file, a folder, and a path
        // whose parent folder does not exist. All share code 1 and one text.
        for (const QString &bad : {source, readOnly, path(u"out/folder.ods"_s), path(u"missing/dir/x.ods"_s)}) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Failed to copy file: "_s));
            result = DesktopIntegration::saveExchangeFile(source, bad);
            QCOMPARE(result.code, 1);
            QCOMPARE(result.message, u"Failed to copy file."_s);
        }
        // A copy onto itself that emptied the target first would have destroyed the source.
        QCOMPARE(readAll(source), QByteArray("new content"));
        QCOMPARE(readAll(readOnly), QByteArray("keep"));
    }

    void fileDialogsAnswerThePicks()
    {
        // The program's id, 17, comes back as the ENVELOPEID of the replies below.
        const auto handler = startedScreenProgram(17, 500);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        // The name holds &, < and >, which have to be escaped to fit into the XML reply.
        const QString picked = path(u"picks/a&b <1>.txt"_s);
        QVERIFY(writeAll(picked, "x"));

        // The answer is arranged before the call that opens the dialog. An empty answer stands for
        // cancelling.
        answerNextFileDialog(picked);
        handler->fileBrowser(u"openfile"_s, path(u"picks"_s), u"Text"_s, u"*.txt"_s, QString());
        answerNextFileDialog(QString());
        handler->fileBrowser(u"savefile"_s, path(u"picks"_s), u"Text"_s, u"*.txt"_s, u"Wohin?"_s);
        // A cancelled dialog still answers, with an empty value, so the waiting program gets a
        // reply either way.
        QCOMPARE(spiedTexts(sent),
                 (QStringList{u"<TRIGGERED ID=\"RETURN\" ENVELOPEID=\"17\"><SVS><SV>"_s + path(u"picks/a&amp;b &lt;1&gt;.txt"_s) +
                                  u"</SV></SVS></TRIGGERED>"_s,
                              u"<TRIGGERED ID=\"RETURN\" ENVELOPEID=\"17\"><SVS><SV></SV></SVS></TRIGGERED>"_s}));
        QCOMPARE(handler->lastDisarm(), u"sendBeforeEvents"_s);

        // The file of the exchange folder goes where the user saves it; a name with a folder part is
        // never read.
        sent.clear();
        exchangeFile(u"bericht.pdf"_s, "%PDF");
        const QString target = path(u"picks/bericht.pdf"_s);
        answerNextFileDialog(target);
        handler->getFileBrowser(u"savefile"_s, u"bericht.pdf"_s);
        // A target is prepared even for the refused name, so a wrongly made copy would have
        // somewhere to go; the last check of this function looks for it.
        answerNextFileDialog(path(u"picks/other.pdf"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^getFileBrowser: refused"_s));
        QTest::ignoreMessage(QtDebugMsg, "cannot find file");
        handler->getFileBrowser(u"savefile"_s, u"../bericht.pdf"_s);
        answerNextFileDialog(QString());
        handler->getFileBrowser(u"openfile"_s, QString());
        handler->getFileBrowser(u"rename"_s, u"bericht.pdf"_s);
        // Four calls give three replies: the save, the refused name answered like a missing file,
        // and one for the last two calls together.
        QCOMPARE(spiedTexts(sent), (QStringList{FrontcallReply::build({u"0"_s, QString()}),
                                             FrontcallReply::build({u"404"_s, u"File not found on the Client."_s}),
                                             FrontcallReply::build({u"0"_s, QString()})}));
        QCOMPARE(readAll(target), QByteArray("%PDF"));
        QVERIFY(!QFile::exists(path(u"picks/other.pdf"_s)));
    }

    void theOfficeChoiceIsStoredOnApplyOnly()
    {
        // Stored choices from an earlier run would change the starting index, which is expected to
        // be 0 below.
        NYX::removeLocalSetting(QString(), u"stdTableProg"_s);
        NYX::removeLocalSetting(QString(), u"stdDocumentProg"_s);
        const auto handler = startedScreenProgram(5, 500);
        DesktopIntegration &desktop = handler->desktopIntegration();

        handler->createStdProgWindow();
        // A QPointer turns null when its window is deleted, which is how this function sees that a
        // window has gone.
        QPointer<OfficeChoiceWindow> first = desktop.officeWindow();
        QVERIFY(first);
        QCOMPARE(first->tableChooser()->currentIndex(), 0);
        handler->createStdProgWindow();
        QPointer<OfficeChoiceWindow> second = desktop.officeWindow();
        // A second call opens another window instead of raising the first, and officeWindow() then
        // returns the newer one.
        QVERIFY(second && second != first);
        QVERIFY(QTest::qWaitForWindowExposed(second));
        second->activateWindow();
        // The window must really be active before the key is sent, so that the key meets the state
        // a user would have.
        QVERIFY(QTest::qWaitForWindowActive(second));
        second->documentChooser()->setCurrentIndex(1);
        second->tableChooser()->setCurrentIndex(2);
        QTest::keyClick(second, Qt::Key_F12);
        // The deletion happens in the event loop, not inside the key press, so it is polled.
        QTRY_VERIFY(!second);
        // The choice is stored as the index written as text: entry 2 becomes "2".
        QCOMPARE(NYX::readLocalSetting(QString(), u"stdTableProg"_s), u"2"_s);
        QCOMPARE(NYX::readLocalSetting(QString(), u"stdDocumentProg"_s), u"1"_s);

        // The earlier window is still open; Escape closes it without storing its choice.
        QVERIFY(first);
        // Set to 0 while 2 is stored: if Escape stored the choice, the value read below would
        // change.
        first->tableChooser()->setCurrentIndex(0);
        first->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(first));
        QTest::keyClick(first, Qt::Key_Escape);
        QTRY_VERIFY(!first);
        QCOMPARE(NYX::readLocalSetting(QString(), u"stdTableProg"_s), u"2"_s);

        // A new window starts at the stored choice.
        handler->createStdProgWindow();
        QCOMPARE(desktop.officeWindow()->tableChooser()->currentIndex(), 2);
        QCOMPARE(desktop.officeWindow()->documentChooser()->currentIndex(), 1);
        desktop.officeWindow()->close();
    }

    void soundsAndTheClipboard()
    {
        const auto handler = startedScreenProgram(5, 500);
        QSignalSpy sent(handler.get(), &ScreenHandler::fglFormResponse);
        const QString sound = DesktopIntegration::mediaFolder() + u"/nyx-test-%1.wav"_s.arg(QCoreApplication::applicationPid());
        // A short silent PCM file.
        QByteArray wav("RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00"
                       "\x02\x00\x10\x00" "data\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 52);
        // The header is 44 bytes and the samples 8, hence 52. The length is given explicitly
        // because the text holds zero bytes. The literal is split before "data" since d and a are
        // hex digits and would be drawn into the escape before them.
        QVERIFY(writeAll(sound, wav));
        handler->playSound(QFileInfo(sound).fileName());
        QFile::remove(sound);
        handler->playSound(u"missing.wav"_s);
        // The replies are "1" for the sound that exists and "0" for the missing one.
        QCOMPARE(spiedTexts(sent), (QStringList{FrontcallReply::build({u"1"_s}), FrontcallReply::build({u"0"_s})}));

        // A playable sound elsewhere, named with a folder part: answered like a missing file.
        const QString elsewhere =
            QDir::tempPath() + u"/nyx-elsewhere-%1.wav"_s.arg(QCoreApplication::applicationPid());
        QVERIFY(writeAll(elsewhere, wav));
        QVERIFY(QDir().mkpath(DesktopIntegration::mediaFolder() + u"/sub"_s));
        const QString inSubfolder = DesktopIntegration::mediaFolder() + u"/sub/nyx-test.wav"_s;
        QVERIFY(writeAll(inSubfolder, wav));
        const QStringList withFolderPart{QDir(DesktopIntegration::mediaFolder()).relativeFilePath(elsewhere),
                                         elsewhere, u"sub/nyx-test.wav"_s, u"sub\\nyx-test.wav"_s, u".."_s};
        // Makes sure that the first name really climbs out of the media folder; otherwise that
        // case would test nothing.
        QVERIFY(withFolderPart.first().startsWith(u"../"_s));
        sent.clear();
        for (const QString &name : withFolderPart)
            handler->playSound(name);
        QFile::remove(elsewhere);
        QFile::remove(inSubfolder);
        // Removes the subfolder only if it is empty, so files that others put there survive.
        QDir().rmdir(DesktopIntegration::mediaFolder() + u"/sub"_s);
        // Expects one "0" per name, five in all, though three of the names lead to a playable
        // file.
        QCOMPARE(spiedTexts(sent), QStringList(withFolderPart.size(), FrontcallReply::build({u"0"_s})));

        handler->setClipboard(u"Auftrag 4711 ä"_s);
        QProcess xclip;
        // The spy is connected before the start, so even a very quick exit is counted.
        QSignalSpy finished(&xclip, &QProcess::finished);
        xclip.start(u"xclip"_s, {u"-o"_s, u"-selection"_s, u"clipboard"_s});
        // The event loop must run to serve the clipboard to xclip.
        QTRY_COMPARE(finished.count(), 1);
        // The umlaut shows that the text survives the way through the clipboard as UTF-8.
        QCOMPARE(QString::fromUtf8(xclip.readAllStandardOutput()), u"Auftrag 4711 ä"_s);
    }
};

QTEST_MAIN(DesktopIntegrationTest)
#include "tst_desktopintegration.moc"
