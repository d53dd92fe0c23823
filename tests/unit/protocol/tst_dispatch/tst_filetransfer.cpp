/*
 * Dispatches FILE and REQUESTFILE commands and checks what they leave behind: files in the
 * exchange folder, calls on the recording controller, remembered client file names, the server
 * version and the replies. Small helpers build the commands, and parsePieces turns the replies
 * back into pieces whose base64 text is joined and compared with the original bytes. Where a
 * request must be refused, the tests first plant a real file at that place, so that refusal and
 * absence can be told apart. init empties the exchange folder and lifts a pending settings reset
 * before each run.
 */
#include "core/files/pickedfiles.h"
#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "core/serverinfo/clientfilenames.h"
#include "core/serverinfo/serverversion.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsdir.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/filerequestreply.h"

#include "dispatchcontroller.h"
#include "dispatchtesthost.h"
#include "dispatchtests.h"
#include "protocol/xml/xmlnode.h"
#include "protocol/xml/xmltree.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using DispatchTest::base64;
using DispatchTest::readFile;
using DispatchTest::writeFile;

// FILE and REQUESTFILE: received files and documents, the pieces a file is sent back in, and which files
// may leave the client at all.
class TestFileTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void largeFileRoundTrip();
    void pieceLengths_data();
    void pieceLengths();
    void requestAnsweredEmpty_data();
    void requestAnsweredEmpty();
    void requestSendsAllowedFiles_data();
    void requestSendsAllowedFiles();
    void requestWithoutFileIdSendsNothing();
    void fileIdIsEscaped();
    void receivedDocuments_data();
    void receivedDocuments();
    void settingsFile();
    void settingsFileRefusedWhileResetPending();
    void clientFileName_data();
    void clientFileName();
    void versionFile_data();
    void versionFile();
    void unwritableFileAsksForMessageBox();
    void requestOfSnapshotEndsTheUpload();

private:
    // Folder set up by init; the refusal test plants a file beside it, one level up.
    QString m_workingFolder;
};

namespace {

// One FILEREQUEST reply taken apart. The values stay text, so the tests compare exactly what was
// sent.
struct Piece
{
    QString fileId;
    // Counts base64 characters, not file bytes, and is negative when another piece follows.
    QString length;
    QByteArray base64;
};

// One bad reply makes the whole result empty, so the size checks in the callers fail instead of
// passing on a part of the replies.
QList<Piece> parsePieces(const QStringList &replies)
{
    QList<Piece> pieces;
    for (const QString &reply : replies) {
        XmlTree document;
        // A reply has to stay on one line, so a line feed inside is an error even where the XML
        // would parse.
        if (reply.contains(u'\n') || !document.setContent(reply)) {
            qWarning("not a one-line reply: %s", qPrintable(reply.left(200)));
            return {};
        }
        const XmlElement root = document.documentElement();
        if (root.tagName() != QLatin1String("TRIGGERED") ||
            root.attribute(QStringLiteral("ID")) != QLatin1String("FILEREQUEST")) {
            return {};
        }
        pieces.append({root.attribute(QStringLiteral("FILEID")), root.attribute(QStringLiteral("FILELEN")),
                       root.firstChildElement(QStringLiteral("SVS"))
                           .firstChildElement(QStringLiteral("SV"))
                           .text()
                           .toLatin1()});
    }
    return pieces;
}

// Joins first and decodes once. A full piece of 100000 characters is a multiple of four, so
// padding can occur only at the very end.
QByteArray joinedContent(const QList<Piece> &pieces)
{
    QByteArray base64Text;
    for (const Piece &piece : pieces) {
        base64Text += piece.base64;
    }
    return QByteArray::fromBase64(base64Text);
}

// The fixed seed makes the bytes the same in each run. Uninitialized storage is fine here because
// the loop writes each byte.
QByteArray randomBytes(qsizetype count)
{
    QRandomGenerator generator(20261221);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &byte : bytes) {
        byte = char(generator.bounded(256));
    }
    return bytes;
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The name goes in as it is, so one with markup characters must be escaped by the caller. The
// extra text follows directly after the closing quote and has to begin with a blank.
QString fileCommand(const QString &name, const QByteArray &content, const QString &extra = QString())
{
    return QStringLiteral("<FILE NAME=\"%1\"%2>%3</FILE>").arg(name, extra, base64(content));
}

// Escapes the id itself, unlike fileCommand, so callers pass the plain name.
QString requestCommand(const QString &fileId)
{
    return QStringLiteral("<REQUESTFILE FILEID=\"%1\"/>").arg(fileId.toHtmlEscaped());
}

// Takes subfolders along, because some slots create folders such as sub and blocked.txt in the
// exchange folder; removing files alone would leave them for the next run.
void clearFolder(const QString &path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

} // namespace

void TestFileTransfer::init()
{
    m_workingFolder = DispatchTest::enterFreshWorkingFolder(QStringLiteral("files"));
    clearFolder(ExchangeFolder::path());
    // The slot for a refused settings file sets this flag, and it is kept in the settings. Without
    // clearing it, later pushes of settings.ini would be refused too.
    NYX::clearScreenFormsReset();
}

void TestFileTransfer::largeFileRoundTrip()
{
    const QByteArray content = randomBytes(112500);
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);

    // Only the last part of the name is used, so the file arrives as blob.bin and no folder named
    // outside is made next to the exchange folder.
    host.dispatch(fileCommand(QStringLiteral("../outside/dir/blob.bin"), content));
    QCOMPARE(QDir(ExchangeFolder::path()).entryList(QDir::Files), QStringList{QStringLiteral("blob.bin")});
    QCOMPARE(sha256(readFile(ExchangeFolder::filePath(QStringLiteral("blob.bin")))), sha256(content));
    QVERIFY(!QDir(ExchangeFolder::path() + QStringLiteral("/../outside")).exists());
    QVERIFY(host.replies().isEmpty());

    host.dispatch(requestCommand(QStringLiteral("blob.bin")));
    const QList<Piece> pieces = parsePieces(host.replies());
    QCOMPARE(pieces.size(), 2);
    // 112500 bytes are 150000 base64 characters: a full piece of 100000, negative because more
    // follows, and a last one of 50000.
    QCOMPARE(pieces.at(0).length, QStringLiteral("-100000"));
    QCOMPARE(pieces.at(0).base64.size(), 100000);
    QCOMPARE(pieces.at(1).length, QStringLiteral("50000"));
    QCOMPARE(pieces.at(1).base64.size(), 50000);
    QCOMPARE(pieces.at(0).fileId, QStringLiteral("blob.bin"));
    QCOMPARE(sha256(joinedContent(pieces)), sha256(content));
}

void TestFileTransfer::pieceLengths_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QStringList>("lengths");
    // An empty file still gives one piece, since the program waits for an answer.
    QTest::newRow("empty file") << 0 << QStringList{QStringLiteral("0")};
    // 74997 bytes are 24999 groups of three and so 99996 characters, four short of a full piece;
    // one positive length is enough.
    QTest::newRow("just under one piece") << 74997 << QStringList{QStringLiteral("99996")};
    // 75000 bytes fill exactly 100000 characters. The full piece is marked as having a successor,
    // so an empty piece must follow to end the transfer.
    QTest::newRow("exactly one piece")
        << 75000 << QStringList{QStringLiteral("-100000"), QStringLiteral("0")};
    // 150003 bytes give 200004 characters: two full pieces and a last one of 4.
    QTest::newRow("two pieces and a bit")
        << 150003 << QStringList{QStringLiteral("-100000"), QStringLiteral("-100000"), QStringLiteral("4")};
}

void TestFileTransfer::pieceLengths()
{
    QFETCH(int, bytes);
    QFETCH(QStringList, lengths);
    const QByteArray content = randomBytes(bytes);
    // Calls the splitting directly, without host or file, so the sizes around the limit can be
    // tried on their own.
    const QList<Piece> pieces = parsePieces(FileRequestReply::forContent(QStringLiteral("f"), content));
    QStringList actual;
    for (const Piece &piece : pieces) {
        actual.append(piece.length);
        // The sign carries the mark for more pieces, while the amount has to match the characters
        // really sent.
        QCOMPARE(piece.base64.size(), qAbs(piece.length.toInt()));
    }
    QCOMPARE(actual, lengths);
    QCOMPARE(joinedContent(pieces), content);
}

void TestFileTransfer::requestAnsweredEmpty_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::newRow("missing file") << QStringLiteral("missing.txt");
    QTest::newRow("absolute path outside") << QStringLiteral("/etc/passwd");
    QTest::newRow("parent folder") << QStringLiteral("../x");
    // Worked out in the data function, which runs before init is called for the row, so the
    // exchange folder must keep its path across init.
    QTest::newRow("parent of the exchange folder") << ExchangeFolder::path() + QStringLiteral("/../x");
    // The link lies inside the exchange folder but leads to a file in the home folder, so the
    // place of the name alone is not enough to decide.
    QTest::newRow("link out of the exchange folder") << QStringLiteral("link.txt");
    // A folder exists at this path but has no content to send, so it is answered like a missing
    // file.
    QTest::newRow("folder") << QStringLiteral("sub");
    QTest::newRow("empty name") << QString();
}

void TestFileTransfer::requestAnsweredEmpty()
{
    QFETCH(QString, fileId);
    // Files a peer must not get: beside the working folder, beside the exchange folder, in the home.
    writeFile(m_workingFolder + QStringLiteral("/../x"), "secret");
    writeFile(ExchangeFolder::path() + QStringLiteral("/../x"), "secret");
    writeFile(QDir::homePath() + QStringLiteral("/secret.txt"), "secret");
    // The first argument is the target and the second the link. Creating it would fail if the name
    // were taken, so it relies on init having emptied the folder.
    QVERIFY(QFile::link(QDir::homePath() + QStringLiteral("/secret.txt"),
                        ExchangeFolder::filePath(QStringLiteral("link.txt"))));
    QVERIFY(QDir().mkpath(ExchangeFolder::filePath(QStringLiteral("sub"))));

    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(requestCommand(fileId));
    const QList<Piece> pieces = parsePieces(host.replies());
    // Refused and missing files get the same answer: one empty piece that repeats the requested
    // id, so the program can match it to its request.
    QCOMPARE(pieces.size(), 1);
    QCOMPARE(pieces.at(0).fileId, fileId);
    QCOMPARE(pieces.at(0).length, QStringLiteral("0"));
    QVERIFY(pieces.at(0).base64.isEmpty());
}

void TestFileTransfer::requestSendsAllowedFiles_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("exchange file by name") << QStringLiteral("report.odt") << QByteArray("exchange");
    QTest::newRow("exchange file by its path")
        << ExchangeFolder::filePath(QStringLiteral("report.odt")) << QByteArray("exchange");
    // The folder part is dropped for backslashes as well, which leaves report.odt in the exchange
    // folder.
    QTest::newRow("exchange file under a folder name")
        << QStringLiteral("C:\\docs\\report.odt") << QByteArray("exchange");
    // This file lies outside the exchange folder and may leave only because it was remembered as
    // picked.
    QTest::newRow("file the user picked")
        << QDir::homePath() + QStringLiteral("/picked.txt") << QByteArray("picked");
    // Served from the settings folder; no file of that name is put into the exchange folder.
    QTest::newRow("settings.ini") << QStringLiteral("settings.ini") << QByteArray("[General]\nk=v\n");
}

// All the files are laid out for each row, so the file id alone decides which content comes back.
void TestFileTransfer::requestSendsAllowedFiles()
{
    QFETCH(QString, fileId);
    QFETCH(QByteArray, content);
    writeFile(ExchangeFolder::filePath(QStringLiteral("report.odt")), "exchange");
    writeFile(QDir::homePath() + QStringLiteral("/picked.txt"), "picked");
    NYX::rememberPickedFile(QDir::homePath() + QStringLiteral("/picked.txt"));
    // The slot for received settings removes this folder, so it may have to be made again before
    // the file is written.
    QDir().mkpath(NYX::settingsDir());
    writeFile(NYX::settingsIniPath(), "[General]\nk=v\n");

    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(requestCommand(fileId));
    const QList<Piece> pieces = parsePieces(host.replies());
    QCOMPARE(pieces.size(), 1);
    QCOMPARE(joinedContent(pieces), content);
}

// A missing attribute differs from an empty one: FILEID="" gets an empty piece, while no FILEID at
// all gets no reply.
void TestFileTransfer::requestWithoutFileIdSendsNothing()
{
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(QStringLiteral("<REQUESTFILE/>"));
    QVERIFY(host.replies().isEmpty());
}

void TestFileTransfer::fileIdIsEscaped()
{
    // Holds the five characters that have a meaning in XML. If the reply carried the id without
    // escaping, parsePieces would fail to parse it and return nothing.
    const QString name = QStringLiteral("a\"b&c<d>'e.txt");
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(fileCommand(name.toHtmlEscaped(), "quoted"));
    QCOMPARE(readFile(ExchangeFolder::filePath(name)), QByteArray("quoted"));

    host.dispatch(requestCommand(name));
    const QList<Piece> pieces = parsePieces(host.replies());
    QCOMPARE(pieces.size(), 1);
    QCOMPARE(pieces.at(0).fileId, name);
    QCOMPARE(joinedContent(pieces), QByteArray("quoted"));
}

void TestFileTransfer::receivedDocuments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("deliveries");
    // False for a document that is handed to the controller but not written to the exchange
    // folder.
    QTest::addColumn<bool>("saved");

    // The controller gets the text without declaration and line feeds, while the saved file must
    // keep these bytes unchanged.
    const QByteArray styles("<?xml version=\"1.0\"?>\n<STYLES/>\n");
    QTest::newRow("style") << QStringLiteral("default.4st") << styles
                           << QStringList{QStringLiteral("handleXMLStyles(\"<STYLES/>\")")} << true;
    // Blanks are dropped both for choosing the handler and for the name under which the file is
    // saved.
    QTest::newRow("tool bar, name with blanks")
        << QStringLiteral(" default.4tb ") << QByteArray("<TB/>")
        << QStringList{QStringLiteral("handleXMLToolBar(\"<TB/>\")")} << true;
    QTest::newRow("actions") << QStringLiteral("nyx.4ad") << QByteArray("<AD/>")
                             << QStringList{QStringLiteral("handleXMLActions(\"<AD/>\")")} << true;
    QTest::newRow("colours") << QStringLiteral("nyx.4cf") << QByteArray("<FORMS/>")
                             << QStringList{QStringLiteral("handleXMLColors(\"<FORMS/>\")")} << true;
    // The start menu is the one document type among these rows that leaves no file behind.
    QTest::newRow("start menu, not saved")
        << QStringLiteral("main.4sm") << QByteArray("<SM/>")
        << QStringList{QStringLiteral("handleXMLStartMenu(\"<SM/>\")")} << false;
    // The old menu commands are cleared before the new icons are parsed; the other way round would
    // wipe out what was just read.
    QTest::newRow("icons of nyx4") << QStringLiteral("nyx4_de.4id") << QByteArray("<Icons><Icon/></Icons>")
                                   << QStringList{QStringLiteral("clearmenuCommands()"),
                                                  QStringLiteral("parseXmlFile(Icons, 1)")}
                                   << true;
    // The ending alone is not enough for icons: a name without nyx4 is saved and not passed on.
    QTest::newRow("icons without nyx4 only saved")
        << QStringLiteral("other.4id") << QByteArray("<Icons><Icon/></Icons>") << QStringList() << true;
    // The clearing call is missing too, so a broken file does not cost the user the menu commands
    // already loaded.
    QTest::newRow("unparsable nyx4 icons only saved")
        << QStringLiteral("nyx4.4id") << QByteArray("<Icons>") << QStringList() << true;
    QTest::newRow("ending in upper case only saved")
        << QStringLiteral("default.4ST") << QByteArray("<S/>") << QStringList() << true;
    QTest::newRow("any other file") << QStringLiteral("letter.odt") << QByteArray("PK\x03\x04")
                                    << QStringList() << true;
}

void TestFileTransfer::receivedDocuments()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, deliveries);
    QFETCH(bool, saved);
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(fileCommand(name, content));
    // The timer stop belongs to every row, so the rows list just what comes after it.
    QCOMPARE(controller.calls(), QStringList{QStringLiteral("stopProtocolTimer()")} + deliveries);
    const QString path = ExchangeFolder::filePath(name.trimmed());
    QCOMPARE(QFile::exists(path), saved);
    if (saved) {
        QCOMPARE(readFile(path), content);
    }
    QVERIFY(host.messageBoxes().isEmpty());
}

void TestFileTransfer::settingsFile()
{
    // Starts without the folder, so the received file can be stored only if the dispatcher creates
    // the folder first.
    QDir(NYX::settingsDir()).removeRecursively();
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(fileCommand(QStringLiteral("server/settings.ini"), "[General]\nfrom=server\n"));
    QCOMPARE(readFile(NYX::settingsIniPath()), QByteArray("[General]\nfrom=server\n"));
    // settings.ini is recognised by the last part of its name and goes to the settings folder
    // instead of the exchange folder.
    QVERIFY(!QFile::exists(ExchangeFolder::filePath(QStringLiteral("settings.ini"))));
}

void TestFileTransfer::settingsFileRefusedWhileResetPending()
{
    QDir().mkpath(NYX::settingsDir());
    writeFile(NYX::settingsIniPath(), "[General]\nlocal=1\n");
    // While this flag is set, the client's own settings have to survive, and a settings file from
    // the server is turned away.
    NYX::writeLocalSetting(QString(), QStringLiteral("screenFormsReset"), QStringLiteral("1"));
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(fileCommand(QStringLiteral("settings.ini"), "[General]\nfrom=server\n",
                              QStringLiteral(" BASENAME=\"refused.ini\"")));
    QCOMPARE(readFile(NYX::settingsIniPath()), QByteArray("[General]\nlocal=1\n"));
    // A refused push must not leave a trace in the name list either: the lookup returns the
    // server's name and not refused.ini.
    QCOMPARE(NYX::lookupClientFileName(QStringLiteral("settings.ini")), QStringLiteral("settings.ini"));
    // The refusal is not shown to the user; the start-up log is where it can be seen.
    QVERIFY(host.messageBoxes().isEmpty());
    NYX::flushDiagnosticLogs();
    const QByteArray startupLog = readFile(NYX::writableTmpDir() + QStringLiteral("/startup.log"));
    QVERIFY(startupLog.contains("STARTUP settings.ini file push blocked by screenFormsReset"));
}

void TestFileTransfer::clientFileName_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("clientName");
    // BASENAME goes before CLIENTNAME and loses the blanks around it.
    QTest::newRow("BASENAME") << QStringLiteral(" BASENAME=\" Brief.odt \" CLIENTNAME=\"other\"")
                              << QStringLiteral("Brief.odt");
    // An empty BASENAME counts as not given, so CLIENTNAME is used.
    QTest::newRow("empty BASENAME, CLIENTNAME")
        << QStringLiteral(" BASENAME=\"\" CLIENTNAME=\"Angebot.odt\"") << QStringLiteral("Angebot.odt");
    QTest::newRow("neither: the server's name") << QString() << QString();
}

void TestFileTransfer::clientFileName()
{
    QFETCH(QString, attributes);
    QFETCH(QString, clientName);
    // Remembered names outlast the host and stay for later rows. A new server name per row,
    // f1.odt, f2.odt and f3.odt, keeps the last row from finding an earlier entry.
    static int round = 0;
    const QString serverName = QStringLiteral("f%1.odt").arg(++round);
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(fileCommand(QStringLiteral("srv/") + serverName, "x", attributes));
    // The lookup goes by the last part of the path, so a folder that was not in the command makes
    // no difference.
    QCOMPARE(NYX::lookupClientFileName(QStringLiteral("/any/folder/") + serverName),
             clientName.isEmpty() ? serverName : clientName);
}

void TestFileTransfer::versionFile_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("number");
    // The summary has its own order: the KORVEL number comes first although the file lists it
    // second. DB_AENDERUNG appears as DB#812, and GENERATED is left out.
    QTest::newRow("all values")
        << QByteArray("<VERSION><A4GL_VERSION>7.51</A4GL_VERSION><KORVEL_VERSIONSNR>24.1</KORVEL_VERSIONSNR>"
                      "<PACKAGE_DATE>2026-11-30</PACKAGE_DATE><DB_AENDERUNG>812</DB_AENDERUNG>"
                      "<GENERATED>today</GENERATED></VERSION>")
        << QStringLiteral("KORVEL 24.1, A4GL 7.51, 2026-11-30, DB#812") << QStringLiteral("24.1");
    // Missing values leave no empty place between the commas. The number becomes empty and does
    // not keep its previous value.
    QTest::newRow("without number and database change")
        << QByteArray(
               "<VERSION><A4GL_VERSION>7.51</A4GL_VERSION><PACKAGE_DATE>2026-11-30</PACKAGE_DATE></VERSION>")
        << QStringLiteral("A4GL 7.51, 2026-11-30") << QString();
    QTest::newRow("unparsable file keeps the values")
        << QByteArray("<VERSION>") << QStringLiteral("kept") << QStringLiteral("kept-number");
}

void TestFileTransfer::versionFile()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, summary);
    QFETCH(QString, number);
    // Values set beforehand show whether a row overwrote them or left them alone; without them the
    // unparsable row could not be told from an empty result.
    NYX::ServerVersion before;
    before.summary = QStringLiteral("kept");
    before.number = QStringLiteral("kept-number");
    NYX::setServerVersion(before);
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(fileCommand(QStringLiteral("etc/version.xml"), xml));
    QCOMPARE(NYX::serverVersionSummary(), summary);
    QCOMPARE(NYX::serverVersionNumber(), number);
}

void TestFileTransfer::unwritableFileAsksForMessageBox()
{
    // A folder where the file should go cannot be replaced by the file.
    QVERIFY(QDir().mkpath(ExchangeFolder::filePath(QStringLiteral("blocked.txt"))));
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatch(
        fileCommand(QStringLiteral("blocked.txt"), "x", QStringLiteral(" CLIENTNAME=\"Blocked.txt\"")));
    // The parts of the message box request are joined with bars. The full path in the exchange
    // folder is filled in here, because the text names the place where saving failed.
    QCOMPARE(host.messageBoxes(),
             QStringList{QStringLiteral("Save File Error|Filename: %1|Warning|Ok|Ok|0")
                             .arg(ExchangeFolder::filePath(QStringLiteral("blocked.txt")))});
    // The client name is remembered even though saving failed, unlike with the refused settings
    // file.
    QCOMPARE(NYX::lookupClientFileName(QStringLiteral("blocked.txt")), QStringLiteral("Blocked.txt"));
    QVERIFY(host.replies().isEmpty());
}

void TestFileTransfer::requestOfSnapshotEndsTheUpload()
{
    const QString snapshot = QStringLiteral("nyx5_upload_1_2.dat");
    writeFile(ExchangeFolder::filePath(snapshot), "[General]\nk=v\n");
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    // A reference into the host's own dispatcher, so what is set here is what the dispatched
    // requests below see and change.
    SettingsUploadState &upload = host.dispatcher().settingsUpload();
    upload.setSnapshotName(snapshot);
    upload.setUploadBusy(true);
    // The static query must see the busy mark set on this one object; code without access to the
    // dispatcher can ask it the same way.
    QVERIFY(SettingsUploadState::uploadInProgress());

    // A request for another file does not end the upload. No such file exists, so it adds one
    // empty reply to the host's list.
    host.dispatch(requestCommand(QStringLiteral("other.dat")));
    QVERIFY(upload.uploadBusy());

    host.dispatch(requestCommand(snapshot));
    // Replies pile up in the host, so the first one, for other.dat, is skipped before the content
    // is joined.
    QCOMPARE(joinedContent(parsePieces(host.replies().mid(1))), QByteArray("[General]\nk=v\n"));
    // The snapshot is for a single transfer: after it has been sent, the file is removed, its name
    // forgotten and the busy mark taken back.
    QVERIFY(!QFile::exists(ExchangeFolder::filePath(snapshot)));
    QVERIFY(upload.snapshotName().isEmpty());
    QVERIFY(!SettingsUploadState::uploadInProgress());
}

// Returns qExec's result, 0 when all tests pass, for the caller to combine with the other suites.
int runFileTransferTests(int argc, char *argv[])
{
    TestFileTransfer suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_filetransfer.moc"
