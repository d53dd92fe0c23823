/*
 * Sends the sub-actions of one frontcall through the whole dispatcher and compares the answered
 * values as string lists. action() builds the command, has the host run it and decodes the single
 * reply it must cause. The tests share files on disk: settings.ini, the exchange folder, the
 * incident folder and the startup log. init() clears all of these but the exchange folder and
 * creates a new host, so each test writes its settings before its first action. Sub-actions that
 * belong together must run on the same host, because the upload state lives in its dispatcher.
 */
#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsdir.h"
#include "core/settings/settingsini.h"
#include "protocol/dispatch/exchangefolder.h"
#include "protocol/dispatch/settingstext.h"
#include "protocol/dispatch/settingsuploadstate.h"
#include "support/stderrcapture.h"

#include "dispatchcontroller.h"
#include "dispatchtesthost.h"
#include "dispatchtests.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

using DispatchTest::internalFrontcall;
using DispatchTest::readFile;
using DispatchTest::replyValues;
using DispatchTest::writeFile;

namespace {

const QString actionName = QStringLiteral("ui.nyx.action");

// A screen controller as the action frontcall sees it: it takes the company and database, and its current
// window reports the cells it was given.
class CellController : public QObject
{
    Q_OBJECT

public:
    // A test fills these three lists before it sends a command; an empty list stands for a window
    // with nothing to report.
    QStringList cell;
    QStringList tableDrop;
    QStringList ganttDrop;
    QString context;

    // The host hands the controller out as a plain QObject, so the method has to be invokable by
    // name. The two values are joined for an easy comparison: 01 and prod give "01/prod".
    Q_INVOKABLE void setFirmaAndDatabase(const QString &firma, const QString &database)
    {
        context = firma + u'/' + database;
    }
    Q_INVOKABLE QStringList currentCellReference() const { return cell; }
    Q_INVOKABLE QStringList lastTableDrop() const { return tableDrop; }
    Q_INVOKABLE QStringList lastGanttDrop() const { return ganttDrop; }

public slots:
    // There is no timer here to stop; the slot exists because the dispatcher calls slots by name.
    void stopProtocolTimer() {}
};

// Gives an empty text when settings.ini does not exist.
QString settingsText()
{
    return QString::fromUtf8(readFile(NYX::settingsIniPath()));
}

// The folder is created first because writeFile() ends the whole run when the file cannot be
// opened.
void writeSettings(const QString &text)
{
    QDir().mkpath(NYX::settingsDir());
    writeFile(NYX::settingsIniPath(), text.toUtf8());
}

QString startupLog()
{
    // Lines still waiting to be written must reach the file before it is read.
    NYX::flushDiagnosticLogs();
    return QString::fromUtf8(readFile(NYX::writableTmpDir() + QStringLiteral("/startup.log")));
}

// The texts of the incidents of that kind filed so far.
QStringList incidents(const QString &kind)
{
    QStringList texts;
    const QDir folder(NYX::pendingIncidentDir());
    // The kind and an underscore begin the file name. The texts come in name order, which need not
    // be the order of filing.
    for (const QString &name : folder.entryList({kind + QStringLiteral("_*")}, QDir::Files))
        texts.append(QString::fromUtf8(readFile(folder.filePath(name))));
    return texts;
}

// Settings whose upload form is the given one: its key lines behind an empty section that the upload
// drops, with real line ends.
QString settingsForUpload(const QString &upload)
{
    QString lines = upload;
    lines.replace(QLatin1String("|NL|"), QStringLiteral("\n"));
    return QStringLiteral("[empty]\nno key here\n\n") + lines;
}

// An upload form of exactly length characters: one section of key lines of 1000 characters each with
// their line marker (the last one shorter).
QString uploadOfLength(int length)
{
    // The header takes 9 characters. A full line is a 6-character key such as "k0000=", 990 filler
    // characters and the 4-character marker, 1000 in all.
    QString upload = QStringLiteral("[big]|NL|");
    for (int line = 0; upload.size() < length; ++line) {
        const QString key = QStringLiteral("k%1=").arg(line, 4, 10, QLatin1Char('0'));
        // The last line takes what is left: for a length of 30000, 29 full lines follow the header
        // and 991 characters remain, 981 of them filler. At least 10 characters must remain for
        // it, the size of key and marker, or the text would become longer than asked.
        const qsizetype room = qMin<qsizetype>(1000, length - upload.size()) - key.size() - 4;
        upload += key + QString(room, u'a') + QStringLiteral("|NL|");
    }
    return upload;
}

} // namespace

// "ui.nyx.action": settings.ini to the server in chunks and as a snapshot, back in chunks and as a file,
// the whole-file forms and the hash, and the sub-actions of context, cells, version and VPN agent.
class TestActionFrontcalls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void uploadForm_data();
    void uploadForm();
    void uploadInChunks_data();
    void uploadInChunks();
    void nextBeforeStartIsDone();
    void corruptSettingsRewrittenAndReported();
    void snapshotFileForTheServer();
    void snapshotNeverWritesThroughALeftover();
    void uploadWithoutSettingsFails();
    void downloadInChunksMerges();
    void downloadBlockedWhileResetPending();
    void downloadAsFile();
    void hash();
    void wholeFileForms();
    void wholeFileWriteFailureKeepsTheAnswerHonest();
    void setContextWaitsForTheController();
    void formCells_data();
    void formCells();
    void simpleAnswers_data();
    void simpleAnswers();
    void vpnSetupOnlyForTheLoginsSession_data();
    void vpnSetupOnlyForTheLoginsSession();

private:
    QStringList action(const QStringList &parameters);

    // One controller serves all tests of the suite and init() does not reset its fields, so a test
    // sets or clears those it depends on.
    CellController m_controller;
    // Points to the host that m_hostOwner holds; init() replaces it, so a pointer kept from an
    // earlier test is dangling.
    DispatchTestHost *m_host = nullptr;
    std::unique_ptr<DispatchTestHost> m_hostOwner;
};

void TestActionFrontcalls::init()
{
    // QtTest calls init() before each test function and each data row, so a new dispatcher without
    // upload state serves every one of them.
    m_hostOwner = std::make_unique<DispatchTestHost>();
    m_host = m_hostOwner.get();
    m_host->setController(&m_controller);
    // The tests rely on both numbers: 77 is part of the snapshot's file name, and 4711 is the pid
    // in the SETCONTEXT log line.
    m_host->setEnvelope(77, 4711);
    QFile::remove(NYX::settingsIniPath());
    // One test puts a folder in the place of settings.ini, which QFile::remove() does not delete.
    QDir(NYX::settingsIniPath()).removeRecursively();
    // A reset flag left by an earlier test would block the downloads of the next one.
    NYX::clearScreenFormsReset();
    QDir(NYX::pendingIncidentDir()).removeRecursively();
    // Flushed before the file is removed; a line still waiting would otherwise turn up in the log
    // of the next test.
    NYX::flushDiagnosticLogs();
    QFile::remove(NYX::writableTmpDir() + QStringLiteral("/startup.log"));
}

// Compares the number of replies before and after, so both a missing and a second reply give "<no
// reply>" instead of the values of an older answer.
QStringList TestActionFrontcalls::action(const QStringList &parameters)
{
    const qsizetype before = m_host->replies().size();
    m_host->dispatch(internalFrontcall(actionName, 1, parameters));
    if (m_host->replies().size() != before + 1)
        return {QStringLiteral("<no reply>")};
    return replyValues(m_host->replies().last());
}

void TestActionFrontcalls::uploadForm_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("upload");

    QTest::newRow("keys before the first header") << "top=1\n[s]\na=\"x y\"\n"
                                                  << "top=1|NL|[s]|NL|a=\"x y\"|NL|";
    // "no key" holds no "=", so [empty] has no key line and its header goes as well.
    QTest::newRow("section without key lines dropped") << "[empty]\n\nno key\n[s]\nk=v\n"
                                                       << "[s]|NL|k=v|NL|";
    // "j=" stays although its value is empty, for the "=" alone makes a key line; "; note" and
    // "plain" have none.
    QTest::newRow("empty lines and lines without = dropped inside a section")
        << "[s]\n\nk=v\n; note\nplain\nj=\n"
        << "[s]|NL|k=v|NL|j=|NL|";
    // The last line has no line end in the settings and still gets its marker.
    QTest::newRow("header written once") << "[s]\na=1\nb=2\n[t]\nc=3"
                                         << "[s]|NL|a=1|NL|b=2|NL|[t]|NL|c=3|NL|";
}

void TestActionFrontcalls::uploadForm()
{
    QFETCH(QString, settings);
    QTEST(SettingsText::uploadText(settings), "upload");
}

void TestActionFrontcalls::uploadInChunks_data()
{
    QTest::addColumn<QString>("upload");
    // Per sub-action (START, then NEXT): status, chunk length, upload-busy flag afterwards.
    QTest::addColumn<QStringList>("steps");

    // 65000 is sent as 30000 + 30000 + 5000. The chunk that empties the text already says DONE and
    // ends the busy state; one more NEXT gets DONE with nothing.
    QTest::newRow("65000 characters")
        << uploadOfLength(65000)
        << QStringList{"MORE 30000 busy", "MORE 30000 busy", "DONE 5000 idle", "DONE 0 idle"};
    // A text of exactly one full chunk is DONE at once, without an empty chunk to follow.
    QTest::newRow("30000 characters")
        << uploadOfLength(30000) << QStringList{"DONE 30000 idle", "DONE 0 idle"};

    // A chunk never ends between the two halves of a surrogate pair.
    QString split = uploadOfLength(40000);
    // The pair takes positions 29999 and 30000, so a cut after 30000 characters would separate its
    // halves. The first chunk therefore stops at 29999 and leaves 10001. Two filler characters are
    // replaced by two, so the length stays 40000.
    split.replace(29999, 2, QStringLiteral("\U0001F600"));
    QTest::newRow("surrogate pair at the chunk end")
        << split << QStringList{"MORE 29999 busy", "DONE 10001 idle", "DONE 0 idle"};
}

void TestActionFrontcalls::uploadInChunks()
{
    QFETCH(QString, upload);
    QFETCH(QStringList, steps);
    // The file differs from the expected upload: its empty section must be gone and its line ends
    // must be markers. The chunk lengths count the upload form, not the file.
    writeSettings(settingsForUpload(upload));

    QString joined;
    for (int step = 0; step < steps.size(); ++step) {
        const QStringList values =
            action({step == 0 ? QStringLiteral("GETSETTINGS_START") : QStringLiteral("GETSETTINGS_NEXT")});
        QCOMPARE(values.size(), 2);
        const QString seen = QStringLiteral("%1 %2 %3")
                                 .arg(values.at(0))
                                 .arg(values.at(1).size())
                                 .arg(m_host->dispatcher().settingsUpload().uploadBusy() ? "busy" : "idle");
        QCOMPARE(seen, steps.at(step));
        // The static query has to agree with this dispatcher's own flag after each step.
        QCOMPARE(SettingsUploadState::uploadInProgress(), seen.endsWith(QLatin1String("busy")));
        joined += values.at(1);
    }
    // The joined chunks show that no character is lost or sent twice where one ends and the next
    // begins.
    QCOMPARE(joined, upload);
}

void TestActionFrontcalls::nextBeforeStartIsDone()
{
    // Without a START there is nothing to send, which is answered as a finished upload and not as
    // an error.
    QCOMPARE(action({QStringLiteral("GETSETTINGS_NEXT")}), (QStringList{QStringLiteral("DONE"), QString()}));
    QVERIFY(!m_host->dispatcher().settingsUpload().uploadBusy());
}

void TestActionFrontcalls::corruptSettingsRewrittenAndReported()
{
    writeSettings(QStringLiteral("[w_kunde]\nwidth=800\n[w_bad--2.2250738585072014E-308]\nheight=1\n"));
    // Has to exist before the action, or the message about the rewriting would be missed.
    StderrCapture stderrCapture;

    const QStringList values = action({QStringLiteral("GETSETTINGS_START")});

    // The damaged section is missing from the answer together with its height line, while the
    // intact one is sent as usual.
    QCOMPARE(values, (QStringList{QStringLiteral("DONE"), QStringLiteral("[w_kunde]|NL|width=800|NL|")}));
    // The file itself is rewritten too, here without a line end after its last line.
    QCOMPARE(settingsText(), QStringLiteral("[w_kunde]\nwidth=800"));
    QVERIFY(!stderrCapture
                 .linesContaining(">>> GETSETTINGS_START: Corruption detected, rewriting clean "
                                  "settings.ini")
                 .isEmpty());
    const QStringList reports = incidents(QStringLiteral("settingsfail"));
    QCOMPARE(reports.size(), 1);
    QVERIFY2(
        reports.first().contains(QStringLiteral("settings.ini CORRUPTION detected and auto-rewritten clean\n"
                                                "path: ") +
                                 NYX::settingsIniPath()),
        qPrintable(reports.first()));
    QVERIFY(
        reports.first().contains(QStringLiteral("action: GETSETTINGS_START (logout sync read)\nremoved (1):\n"
                                                "section [w_bad--2.2250738585072014E-308]")));
}

void TestActionFrontcalls::snapshotFileForTheServer()
{
    // The snapshot keeps the empty line and drops "broken line", which has no "=". The chunked
    // upload would drop the empty line as well.
    writeSettings(QStringLiteral("[w_kunde]\nwidth=800\n\nbroken line\n"));
    NYX::writeLocalSetting(QString(), QStringLiteral("screenFormsReset"), QStringLiteral("1"));

    // The name is built from the process id and the envelope id, 77 from init().
    const QString name = QStringLiteral("nyx5_upload_%1_77.dat").arg(QCoreApplication::applicationPid());
    QCOMPARE(action({QStringLiteral("GETSETTINGS_FILE")}), (QStringList{QStringLiteral("0"), name}));
    QCOMPARE(QString::fromUtf8(readFile(ExchangeFolder::filePath(name))),
             QStringLiteral("[w_kunde]\nwidth=800\n\n"));
    // Writing the snapshot does not finish the upload; it stays busy until the server has fetched
    // the file.
    QVERIFY(m_host->dispatcher().settingsUpload().uploadBusy());
    // The emptied settings are on their way: the reset is over.
    QVERIFY(!NYX::screenFormsResetPending());
    QVERIFY(
        startupLog().contains(QStringLiteral("LOGOUT reset settings uploaded, screenFormsReset cleared")));

    // A second logoff before the server fetched the first snapshot leaves only the new one.
    m_host->setEnvelope(78, 4711);
    // The new envelope id gives the second snapshot another name, so the removal of the first one
    // can be seen.
    const QString next = QStringLiteral("nyx5_upload_%1_78.dat").arg(QCoreApplication::applicationPid());
    QCOMPARE(action({QStringLiteral("GETSETTINGS_FILE")}), (QStringList{QStringLiteral("0"), next}));
    QVERIFY(!QFile::exists(ExchangeFolder::filePath(name)));

    // Fetching the file deletes it and ends the busy state.
    m_host->dispatch(QStringLiteral("<REQUESTFILE FILEID=\"%1\"/>").arg(next));
    QVERIFY(!QFile::exists(ExchangeFolder::filePath(next)));
    QVERIFY(!m_host->dispatcher().settingsUpload().uploadBusy());
}

void TestActionFrontcalls::snapshotNeverWritesThroughALeftover()
{
    writeSettings(QStringLiteral("[a]\nb=1\n"));
    const QString outside = QDir::homePath() + QStringLiteral("/outside.txt");
    writeFile(outside, "keep me");
    // Worked out in advance, so that a link can wait under the very name the snapshot will get.
    const QString name = QStringLiteral("nyx5_upload_%1_77.dat").arg(QCoreApplication::applicationPid());
    // QFile::link() fails when the name is already taken.
    QFile::remove(ExchangeFolder::filePath(name));
    QVERIFY(QFile::link(outside, ExchangeFolder::filePath(name)));

    QCOMPARE(action({QStringLiteral("GETSETTINGS_FILE")}), (QStringList{QStringLiteral("0"), name}));
    // Had the snapshot been written through the link, this file would now hold the settings. The
    // link has to be replaced by a regular file.
    QCOMPARE(readFile(outside), QByteArray("keep me"));
    QVERIFY(!QFileInfo(ExchangeFolder::filePath(name)).isSymLink());
    QCOMPARE(readFile(ExchangeFolder::filePath(name)), QByteArray("[a]\nb=1\n"));
    // No REQUESTFILE fetches this snapshot and init() does not clear the exchange folder, so the
    // test removes it.
    QFile::remove(ExchangeFolder::filePath(name));
}

void TestActionFrontcalls::uploadWithoutSettingsFails()
{
    // The same failure has two forms: the chunked upload answers ERROR with an empty text, the
    // snapshot a status of 1 with a message. Each files its own incident, hence two reports below.
    QCOMPARE(action({QStringLiteral("GETSETTINGS_START")}),
             (QStringList{QStringLiteral("ERROR"), QString()}));
    QCOMPARE(action({QStringLiteral("GETSETTINGS_FILE")}),
             (QStringList{QStringLiteral("1"), QStringLiteral("Cannot read settings.ini")}));
    QVERIFY(!m_host->dispatcher().settingsUpload().uploadBusy());
    QVERIFY(m_host->dispatcher().settingsUpload().snapshotName().isEmpty());
    const QStringList reports = incidents(QStringLiteral("settingsfail"));
    QCOMPARE(reports.size(), 2);
    for (const QString &report : reports)
        QVERIFY(report.contains(QStringLiteral("settings.ini READ FAILED (logout sync)\npath: ")));
}

void TestActionFrontcalls::downloadInChunksMerges()
{
    writeSettings(QStringLiteral("[w_kunde]\nwidth=800\n"));
    // Expected further down in settings.ini as a4gl_version, although it is not part of the
    // downloaded text.
    m_host->setStartupEnvironmentValue(QStringLiteral("A4GL_VERSION"), QStringLiteral("7.51"));

    QCOMPARE(action({QStringLiteral("SETSETTINGS_START")}),
             (QStringList{QStringLiteral("0"), QStringLiteral("OK")}));
    // The pieces split a line marker and a key whose value holds the quote and percent markers.
    const QString first = QStringLiteral("[w_kunde]|NL|width=640|NL|height=480|N");
    // Begins with "L|", which completes the marker that the first piece ends in, so markers can
    // only be decoded once the pieces are joined.
    const QString second = QStringLiteral("L|label=|QT|50|PC| off|QT||NL|columnId=3|NL|");
    QCOMPARE(action({QStringLiteral("SETSETTINGS_CHUNK"), first}),
             (QStringList{QStringLiteral("0"), QString::number(first.size())}));
    // The answer is the number of characters received since START, not the length of this piece.
    QCOMPARE(action({QStringLiteral("SETSETTINGS_CHUNK"), second}),
             (QStringList{QStringLiteral("0"), QString::number(first.size() + second.size())}));

    // The received text with its markers decoded: |QT| is a double quote and |PC| a percent sign.
    // Its length of 58 is what END answers, whatever the merge then keeps of it.
    const QString incoming =
        QStringLiteral("[w_kunde]\nwidth=640\nheight=480\nlabel=\"50% off\"\ncolumnId=3\n");
    QCOMPARE(action({QStringLiteral("SETSETTINGS_END")}),
             (QStringList{QStringLiteral("0"), QString::number(incoming.size())}));

    QSettings merged(NYX::settingsIniPath(), QSettings::IniFormat);
    QCOMPARE(merged.value(QStringLiteral("w_kunde/width")).toString(), QStringLiteral("800")); // local kept
    // The local file has no height, so the server's value is taken over; width exists locally and
    // keeps its 800.
    QCOMPARE(merged.value(QStringLiteral("w_kunde/height")).toString(), QStringLiteral("480"));
    QCOMPARE(merged.value(QStringLiteral("w_kunde/label")).toString(), QStringLiteral("50% off"));
    // columnId is left out of the merge even though the local file has no such key.
    QVERIFY(!merged.contains(QStringLiteral("w_kunde/columnId")));
    QCOMPARE(merged.value(QStringLiteral("a4gl_version")).toString(), QStringLiteral("7.51"));
    // The merge must not leave its .incoming file beside settings.ini.
    QVERIFY(!QFile::exists(NYX::settingsIniPath() + QStringLiteral(".incoming")));
}

void TestActionFrontcalls::downloadBlockedWhileResetPending()
{
    writeSettings(QStringLiteral("[w_kunde]\nwidth=800\n"));
    m_host->setStartupEnvironmentValue(QStringLiteral("XML_VERSION"), QStringLiteral("2"));
    NYX::writeLocalSetting(QString(), QStringLiteral("screenFormsReset"), QStringLiteral("1"));

    action({QStringLiteral("SETSETTINGS_START")});
    action({QStringLiteral("SETSETTINGS_CHUNK"), QStringLiteral("[w_kunde]|NL|width=1|NL|")});
    // A blocked restore is still answered as a success, with 0 characters taken over.
    QCOMPARE(action({QStringLiteral("SETSETTINGS_END")}),
             (QStringList{QStringLiteral("0"), QStringLiteral("0")}));

    // The 24 counts the text as received, with its two 4-character markers; decoded it would be
    // 18.
    QVERIFY(startupLog().contains(
        QStringLiteral("STARTUP settings restore blocked by screenFormsReset bytes=24")));
    QSettings settings(NYX::settingsIniPath(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("w_kunde/width")).toString(), QStringLiteral("800"));
    // The version from the start-up environment is written even though the restore is blocked.
    QCOMPARE(settings.value(QStringLiteral("xml_version")).toString(), QStringLiteral("2"));
    // A blocked download leaves the reset pending; in the snapshot test it is the upload that ends
    // it.
    QVERIFY(NYX::screenFormsResetPending());
}

void TestActionFrontcalls::downloadAsFile()
{
    writeSettings(QStringLiteral("[a]\nlocal=1\n"));
    const QString name = QStringLiteral("settings_from_server.ini");
    writeFile(ExchangeFolder::filePath(name), "[a]\nlocal=2\nserver=3\n");

    // The folder part of the parameter is ignored: the file is found in the exchange folder by its
    // name alone. The answer 21 is the size of the file, 4 + 8 + 9 characters.
    QCOMPARE(action({QStringLiteral("SETSETTINGS_FILE"), QStringLiteral("../folder/") + name}),
             (QStringList{QStringLiteral("0"), QStringLiteral("21")}));
    // The transfer file is used up by the merge.
    QVERIFY(!QFile::exists(ExchangeFolder::filePath(name)));
    QSettings settings(NYX::settingsIniPath(), QSettings::IniFormat);
    // The same rule as for chunks: the local value wins and a key known only to the server is
    // added.
    QCOMPARE(settings.value(QStringLiteral("a/local")).toString(), QStringLiteral("1"));
    QCOMPARE(settings.value(QStringLiteral("a/server")).toString(), QStringLiteral("3"));

    // A file that never arrived gives a status of 1 and files an incident, in contrast to the
    // successful merge before it, so exactly one report is expected.
    QCOMPARE(action({QStringLiteral("SETSETTINGS_FILE"), QStringLiteral("never_sent.ini")}),
             (QStringList{QStringLiteral("1"), QStringLiteral("Transfer file missing")}));
    const QStringList reports = incidents(QStringLiteral("settingsfail"));
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports.first().contains(QStringLiteral("settings.ini MERGE/WRITE FAILED (login restore)")));
    QVERIFY(reports.first().contains(QStringLiteral("status: -2 ")));
}

void TestActionFrontcalls::hash()
{
    QCOMPARE(action({QStringLiteral("GETSETTINGS_HASH")}),
             (QStringList{QStringLiteral("NONE"), QStringLiteral("OK")}));
    writeSettings(QStringLiteral("[a]\nb=1\n"));
    // The value is built from the file's size and its modification time in seconds, not from its
    // content: "[a]\nb=1\n" has 8 bytes, hence the leading 8.
    const QFileInfo info(NYX::settingsIniPath());
    QCOMPARE(action({QStringLiteral("GETSETTINGS_HASH")}),
             (QStringList{QStringLiteral("8_%1").arg(info.lastModified().toSecsSinceEpoch()),
                          QStringLiteral("OK")}));
}

void TestActionFrontcalls::wholeFileForms()
{
    QCOMPARE(action({QStringLiteral("GETSETTINGS")}), (QStringList{QStringLiteral("1"), QString()}));
    // Mixes the three kinds of line end; CR LF, LF and a lone CR each become one marker. The empty
    // line stays in this form, which shows as two markers in a row.
    writeSettings(QStringLiteral("[a]\r\nb=1\n\nc=2\r"));
    NYX::writeLocalSetting(QString(), QStringLiteral("screenFormsReset"), QStringLiteral("1"));

    // Written by another client while this one was reset: nothing from the server lands on the file.
    QCOMPARE(action({QStringLiteral("SETSETTINGS"), QStringLiteral("[x]|NL|y=1|NL|")}),
             (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    QCOMPARE(action({QStringLiteral("GETSETTINGS")}),
             (QStringList{QStringLiteral("0"), QStringLiteral("[a]|NL|b=1|NL||NL|c=2|NL|")}));
    // Reading the whole file counts as the upload that ends the reset, so the SETSETTINGS below is
    // accepted.
    QVERIFY(!NYX::screenFormsResetPending());

    const QString written = QStringLiteral("[x]\ny=\"a|b\"\n");
    // A single "|" inside a value is not a marker and stays. The answer is the decoded length, 12
    // characters.
    QCOMPARE(action({QStringLiteral("SETSETTINGS"), QStringLiteral("[x]|NL|y=\"a|b\"|NL|")}),
             (QStringList{QStringLiteral("0"), QString::number(written.size())}));
    // This form replaces the file instead of merging: nothing is left of section [a].
    QCOMPARE(settingsText(), written);
}

void TestActionFrontcalls::wholeFileWriteFailureKeepsTheAnswerHonest()
{
    // settings.ini cannot be replaced when a folder holds its name.
    QVERIFY(QDir().mkpath(NYX::settingsIniPath()));
    QCOMPARE(action({QStringLiteral("SETSETTINGS"), QStringLiteral("[x]|NL|y=1|NL|")}),
             (QStringList{QStringLiteral("1"), QStringLiteral("Cannot write file")}));
    // The failed write must not have removed what stood in its place.
    QVERIFY(QFileInfo(NYX::settingsIniPath()).isDir());
}

void TestActionFrontcalls::setContextWaitsForTheController()
{
    // The controller outlives the single test, so an old value could otherwise pass for the
    // result.
    m_controller.context.clear();
    QCOMPARE(action({QStringLiteral("SETCONTEXT"), QStringLiteral("01"), QStringLiteral("prod")}),
             (QStringList{QStringLiteral("0"), QStringLiteral("OK")}));
    QCOMPARE(m_controller.context, QStringLiteral("01/prod"));
    const QString log = startupLog();
    const qsizetype setLine =
        log.indexOf(QStringLiteral("STARTUP SETCONTEXT firma=01 database=prod pid=4711"));
    const qsizetype readyLine = log.indexOf(
        QStringLiteral("STARTUP context ready for deferred settings sync firma=01 database=prod"));
    // indexOf() gives -1 for a missing line, so these two conditions cover both lines being
    // present and their order: the context is set first and reported ready afterwards.
    QVERIFY2(setLine >= 0 && readyLine > setLine, qPrintable(log));
}

void TestActionFrontcalls::formCells_data()
{
    QTest::addColumn<QString>("subAction");
    QTest::addColumn<bool>("formAnswers");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("current cell") << "ZELLE" << true << QStringList{"s_pos", "2", "menge"};
    // Without a cell the middle value is "0" and not empty, unlike the answers to the drop
    // sub-actions.
    QTest::newRow("no current cell") << "ZELLE" << false << QStringList{"", "0", ""};
    QTest::newRow("table drop") << "DRAGDROP" << true << QStringList{"s_a", "1", "x", "s_b", "4", "y"};
    // The number of values stays the same without a drop, six here and three for the gantt, so the
    // server can always read them by position.
    QTest::newRow("no drop yet") << "DRAGDROP" << false << QStringList{"", "", "", "", "", ""};
    QTest::newRow("gantt drop") << "DRAGZEIT" << true << QStringList{"7", "2026-12-27", "08:30"};
    QTest::newRow("no gantt drop") << "DRAGZEIT" << false << QStringList{"", "", ""};
}

void TestActionFrontcalls::formCells()
{
    QFETCH(QString, subAction);
    QFETCH(bool, formAnswers);
    QFETCH(QStringList, values);
    m_controller.cell = formAnswers ? QStringList{"s_pos", "2", "menge"} : QStringList();
    m_controller.tableDrop = formAnswers ? QStringList{"s_a", "1", "x", "s_b", "4", "y"} : QStringList();
    m_controller.ganttDrop = formAnswers ? QStringList{"7", "2026-12-27", "08:30"} : QStringList();
    QCOMPARE(action({subAction}), values);

    // A controller whose window cannot say answers as one without a form.
    DispatchController mute;
    // This controller has none of the three methods the sub-actions ask for, which must give the
    // same answer as an empty list.
    m_host->setController(&mute);
    const QStringList noForm = subAction == QLatin1String("ZELLE") ? QStringList{"", "0", ""}
                                                                   : QStringList(values.size(), QString());
    QCOMPARE(action({subAction}), noForm);
    // The local controller is about to be destroyed, so the host gets the suite's own back.
    m_host->setController(&m_controller);
}

void TestActionFrontcalls::simpleAnswers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QStringList>("values");

    const QStringList unknown{"1", "Unknown action"};
    QTest::newRow("version") << actionName << QStringList{"VERSION"} << QStringList{"5.1.166"};
    // Sub-action names are case-sensitive: a valid name in lower case is unknown.
    QTest::newRow("lower-case name") << actionName << QStringList{"getsettings_start"} << unknown;
    QTest::newRow("no parameter") << actionName << QStringList() << unknown;
    QTest::newRow("unknown name") << actionName << QStringList{"REBOOT"} << unknown;
    // A frontcall with a name of its own, which needs no parameter.
    QTest::newRow("settings on server")
        << QStringLiteral("ui.nyx.settingsonserver") << QStringList() << QStringList{"1"};
    // A URL of white space only counts as missing. The answer is a single value, without a status
    // before it.
    QTest::newRow("vpn set-up without url")
        << actionName << QStringList{"NETBIRD_SETUP", " ", "k"} << QStringList{"error"};
}

void TestActionFrontcalls::simpleAnswers()
{
    QFETCH(QString, name);
    QFETCH(QStringList, parameters);
    // Not sent through action(), which puts in the fixed frontcall name, while one row here needs
    // another.
    m_host->dispatch(internalFrontcall(name, 1, parameters));
    QCOMPARE(m_host->replies().size(), 1);
    QTEST(replyValues(m_host->replies().first()), "values");
}

void TestActionFrontcalls::vpnSetupOnlyForTheLoginsSession_data()
{
    QTest::addColumn<bool>("startedByLogin");
    QTest::addColumn<QString>("answer");
    // No installer is installed here: the login's session gets the desktop's answer without one.
    QTest::newRow("session of the login") << true << QStringLiteral("skipped");
    QTest::newRow("program at the listener") << false << QStringLiteral("error");
}

void TestActionFrontcalls::vpnSetupOnlyForTheLoginsSession()
{
    QFETCH(bool, startedByLogin);
    QFETCH(QString, answer);
    // Has to be set before the action, because the answer depends on who started the session.
    m_host->setStartedByLogin(startedByLogin);
    StderrCapture stderrCapture;
    QCOMPARE(action({QStringLiteral("NETBIRD_SETUP"), QStringLiteral("https://vpn.example"),
                     QStringLiteral("SECRET-SETUP-KEY-42")}),
             (QStringList{answer}));
    // Output still buffered has to be in the capture before it is searched.
    std::fflush(stderr);
    QVERIFY(!stderrCapture.text().contains("SECRET-SETUP-KEY-42"));
    // Shows that the call was logged at all; without this line, an empty capture would also
    // satisfy the check that the key does not appear.
    QVERIFY(!stderrCapture.linesContaining("NETBIRD_SETUP").isEmpty());
}

int runActionFrontcallTests(int argc, char *argv[])
{
    TestActionFrontcalls suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_actionfrontcalls.moc"
