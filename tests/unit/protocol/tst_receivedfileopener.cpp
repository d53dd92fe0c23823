/*
 * Runs the opening of received files from the frontcall to its answer, with a desktop and a screen
 * controller that only take notes. OpenerHost passes a file name into the "ui.nyx.execute" branch;
 * what is opened ends up in RecordingDesktop, while messages and editor calls end up in
 * StandInController. The wait for a held document runs on counted instead of real seconds, except
 * in the test that stops it from another thread. The tests share the temp folder as the place of
 * the documents and their locks, so init() empties it of files before each test and each data row.
 * The lock names, the lock check and the wait loop are also tested directly, without a host.
 */
#include "core/platform/desktopopener.h"
#include "protocol/dispatch/editorlockfiles.h"
#include "protocol/dispatch/heldfilewait.h"
#include "protocol/dispatch/receivedfileopener.h"

#include "frontcalltesthost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The tests hand the bare name to the frontcall and expect the opening to look it up in this same
// folder.
QString exchangePath(const QString &name)
{
    return QDir::tempPath() + u'/' + name;
}

// An existing file is overwritten. A failed QVERIFY marks the test as failed but returns only from
// this helper, so the calling test runs on.
void writeFile(const QString &path, const QByteArray &content = "content")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A lock file beside the document, modified that many seconds before or after now.
void writeLock(const QString &name, int secondsFromNow)
{
    const QString path = exchangePath(name);
    writeFile(path);
    // The time is set through a second handle after the content is written and closed, since a
    // later write would move the modification time to now. ReadWrite keeps the content, where
    // WriteOnly alone would empty the file.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(secondsFromNow),
                             QFileDevice::FileModificationTime));
}

// The desktop as the opening sees it: every file it is given is noted, and taken.
class RecordingDesktop : public NYX::Platform::DesktopOpener
{
public:
    QStringList opened;
    bool openUrl(const QUrl &url) override
    {
        // Turned back from a URL into a plain path, so that tests can compare it with
        // exchangePath().
        opened.append(url.toLocalFile());
        return true;
    }
    // Both other ways of starting something report failure and leave no note, so a file counts as
    // opened only through openUrl().
    bool openWithShellHandler(const QString &) override { return false; }
    bool startDetached(const QString &, const QStringList &) override { return false; }
    QString findLibreOffice() const override { return QString(); }
};

// The slots the opening calls on the program's screen controller, each logged as "slot(arguments)".
class StandInController : public QObject
{
    Q_OBJECT

public:
    QStringList calls;

public Q_SLOTS:
    void MsgBox(const QString &title, const QString &text, const QString &logo, const QString &buttons,
                const QString &defButton, int reply)
    {
        // The arguments are joined first and put in as one text, in the order of the parameters;
        // couldNotOpen() builds the same form.
        calls.append(u"MsgBox(%1)"_s.arg(
            QStringList{title, text, logo, buttons, defButton, QString::number(reply)}.join(u", ")));
    }
    void createTextEditor(const QString &file, const QString &mode, int columns, bool latin1, bool fixedFont)
    {
        // The two flags are logged as words, so an expected call reads like
        // "createTextEditor(notes.txt, nowrap, 0, utf8, fixed)".
        calls.append(u"createTextEditor(%1, %2, %3, %4, %5)"_s.arg(file, mode)
                         .arg(columns)
                         .arg(latin1 ? u"latin1"_s : u"utf8"_s, fixedFont ? u"fixed"_s : u"normal"_s));
    }
};

// The frontcall branch serving "ui.nyx.execute" with the desktop recorded; the held wait's sleeps run the
// scenario's step instead of sleeping (unless realSleep).
class OpenerHost : public FrontcallTestHost
{
public:
    explicit OpenerHost(bool realSleep = false)
    {
        // The desktop is reached through this when a file is opened, not when the lambda is made,
        // so the lambda must not be called once the host is gone.
        auto opener = [this](QObject *, const QString &path) {
            return NYX::openLocalFileWithDesktop(path, desktop);
        };
        // Left empty for realSleep, which makes the wait sleep for real and lets requestStop()
        // interrupt it.
        HeldFileWait::Sleep sleep;
        if (!realSleep) {
            sleep = [this](int seconds) {
                // The total is raised before the step runs, so duringSleep sees the time at which
                // the next probe will take place.
                sleptSeconds += seconds;
                if (duringSleep)
                    duringSleep(sleptSeconds);
                // True lets the wait go on; false would report that the connection stops.
                return true;
            };
        }
        addFamily(std::make_unique<ReceivedFileOpener>(opener, sleep));
        setController(&m_controller);
    }

    RecordingDesktop desktop;
    StandInController &controller() { return m_controller; }
    std::function<void(int sleptSeconds)> duringSleep;
    int sleptSeconds = 0;

    // Returns the replies the frontcall produced. With expect 0 the program asks for no answer and
    // the list stays empty.
    QStringList execute(const QString &fileName, int expect = 1)
    {
        return frontcall(u"ui.nyx.execute"_s, {fileName}, expect);
    }

private:
    StandInController m_controller;
};

// The answer of a frontcall carries the ID -123 and one value without a field name: 1 for opened,
// 0 for refused.
QString replyWith(const QString &value)
{
    return u"<TRIGGERED ID=\"-123\"><SVS><SV>%1</SV></SVS></TRIGGERED>"_s.arg(value);
}

QString couldNotOpen(const QString &path)
{
    return u"MsgBox(ERROR, Could not open file: %1, Critical, Ok, Ok, 0)"_s.arg(path);
}

} // namespace

// Opening files the program sent: the owner and lock files of office programs, the wait until the user has
// finished, and the frontcall's answers for each kind of file, refused names included.
class TestReceivedFileOpener : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void lockFileNames_data();
    void lockFileNames();
    void freshLocksHoldTheDocument_data();
    void freshLocksHoldTheDocument();
    void probeNeverCreatesTheDocument();
    void waitSteps_data();
    void waitSteps();
    void documentsAnswerByKind_data();
    void documentsAnswerByKind();
    void refusedNamesStartNothing_data();
    void refusedNamesStartNothing();
    void heldDocumentIsAnsweredAfterTwoFreeTests();
    void textFilesGoToTheEditor();
    void stopEndsTheWaitSoon();
};

// QTest calls this before each test function and before each data row, so no lock or document of
// an earlier row is left. Files directly in the temp folder go, whoever made them; subfolders
// stay.
void TestReceivedFileOpener::init()
{
    QDir folder(QDir::tempPath());
    // Hidden is needed because lock names such as ".~lock.brief.odt#" begin with a dot, and System
    // because Qt lists broken links only with it.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(name);
}

// The names are compared as an ordered list: the LibreOffice lock, the owner file with the whole
// name, then the shortened owner file where there is one. The length that counts is that of the
// name without its suffix: 8 letters lose two, 7 lose one, and the 5 of "Brief" lose none.
void TestReceivedFileOpener::lockFileNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("locks");
    QTest::newRow("base of 8: two letters off")
        << u"Angebot1.docx"_s
        << QStringList{u".~lock.Angebot1.docx#"_s, u"~$Angebot1.docx"_s, u"~$gebot1.docx"_s};
    QTest::newRow("base of 7: one letter off")
        << u"Angebot.docx"_s
        << QStringList{u".~lock.Angebot.docx#"_s, u"~$Angebot.docx"_s, u"~$ngebot.docx"_s};
    QTest::newRow("short base: whole name")
        << u"Brief.docx"_s << QStringList{u".~lock.Brief.docx#"_s, u"~$Brief.docx"_s};
    QTest::newRow("suffix in capitals")
        << u"RECHNUNG.DOC"_s
        << QStringList{u".~lock.RECHNUNG.DOC#"_s, u"~$RECHNUNG.DOC"_s, u"~$CHNUNG.DOC"_s};
    // With 11 letters the name is long enough for shortening, so it is the suffix that rules it
    // out here.
    QTest::newRow("spreadsheet: never shortened")
        << u"Umsatzliste.xlsx"_s << QStringList{u".~lock.Umsatzliste.xlsx#"_s, u"~$Umsatzliste.xlsx"_s};
}

void TestReceivedFileOpener::lockFileNames()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, locks);
    QCOMPARE(EditorLockFiles::lockFileNames(fileName), locks);
}

// A lock counts only if it is about as new as the opening. One second before the start is still
// accepted and three seconds are not, so a lock left over from an earlier session does not hold
// the document.
void TestReceivedFileOpener::freshLocksHoldTheDocument_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<int>("secondsFromStart");
    QTest::addColumn<bool>("held");
    QTest::newRow("LibreOffice lock, 1 s before") << u".~lock.Angebot1.docx#"_s << -1 << true;
    QTest::newRow("LibreOffice lock, 3 s before") << u".~lock.Angebot1.docx#"_s << -3 << false;
    QTest::newRow("owner file, 1 s before") << u"~$Angebot1.docx"_s << -1 << true;
    QTest::newRow("short owner file, after the start") << u"~$gebot1.docx"_s << 5 << true;
    QTest::newRow("short owner file, 3 s before") << u"~$gebot1.docx"_s << -3 << false;
    // Fresh enough to count, but its name belongs to Angebot2, so only the name can keep Angebot1
    // free.
    QTest::newRow("lock of another document") << u".~lock.Angebot2.docx#"_s << 0 << false;
}

void TestReceivedFileOpener::freshLocksHoldTheDocument()
{
    QFETCH(QString, lock);
    QFETCH(int, secondsFromStart);
    QFETCH(bool, held);
    const QString document = exchangePath(u"Angebot1.docx"_s);
    writeFile(document);
    // Taken before the lock is written, so the lock is never older than the row's offset says,
    // only newer by the moment in between.
    const QDateTime start = QDateTime::currentDateTime();
    writeLock(lock, secondsFromStart);
    QCOMPARE(EditorLockFiles::isFileHeldByEditor(document, start), held);
}

// The check may open the document to find out whether it is in use. Opening for writing would
// create a missing file, so the test looks for one afterwards.
void TestReceivedFileOpener::probeNeverCreatesTheDocument()
{
    const QString document = exchangePath(u"gone.odt"_s);
    QVERIFY(!EditorLockFiles::isFileHeldByEditor(document, QDateTime::currentDateTime()));
    QVERIFY(!QFile::exists(document));
    // A read-only document is not probed by opening: without a lock it is free.
    writeFile(document);
    QVERIFY(QFile::setPermissions(document, QFileDevice::ReadOwner));
    QVERIFY(!EditorLockFiles::isFileHeldByEditor(document, QDateTime::currentDateTime()));
}

// A probe comes first and then a sleep of 2 s, so n probes span (n - 1) * 2 seconds: 31 probes
// take 60 s and 3601 take 7200 s.
void TestReceivedFileOpener::waitSteps_data()
{
    QTest::addColumn<QString>("heldAt");  // one letter per probe: H held, F free; the last repeats
    QTest::addColumn<int>("stopAtSleep"); // the sleep that reports the stop, 0 for none
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("probes");
    QTest::addColumn<int>("elapsed");
    QTest::newRow("never held: 31 probes over 60 s")
        << u"F"_s << 0 << int(HeldFileWait::End::NeverHeld) << 31 << 60;
    // Free at 0, held at 2, 4 and 6, free at 8 and 10 s. The free probe before the first held one
    // does not count towards the two.
    QTest::newRow("released: second free probe")
        << u"FHHHF"_s << 0 << int(HeldFileWait::End::Released) << 6 << 10;
    // Held at 0, free at 2, held again at 4, free at 6 and 8 s. Without the reset the wait would
    // already end at 6 s.
    QTest::newRow("held again resets the free count")
        << u"HFHF"_s << 0 << int(HeldFileWait::End::Released) << 5 << 8;
    QTest::newRow("held for ever: the 2 h limit")
        << u"H"_s << 0 << int(HeldFileWait::End::Limit) << 3601 << 7200;
    // Probes at 0, 2 and 4 s, then the third sleep reports the stop. That sleep is not added, so 4
    // s have elapsed.
    QTest::newRow("the connection stops") << u"H"_s << 3 << int(HeldFileWait::End::Stop) << 3 << 4;
}

void TestReceivedFileOpener::waitSteps()
{
    QFETCH(QString, heldAt);
    QFETCH(int, stopAtSleep);
    QFETCH(int, end);
    QFETCH(int, probes);
    QFETCH(int, elapsed);
    int probe = 0;
    int sleeps = 0;
    const HeldFileWait::Result result =
        HeldFileWait::run([&] { return heldAt.at(qMin(probe++, int(heldAt.size()) - 1)) == u'H'; },
                          [&](int seconds) {
                              // Another interval than the fixed one also reports a stop, so a
                              // changed step fails the row. Sleeps are counted from 1, so a
                              // stopAtSleep of 0 is never reached.
                              return seconds == HeldFileWait::probeIntervalSeconds && ++sleeps != stopAtSleep;
                          });
    QCOMPARE(int(result.end), end);
    QCOMPARE(result.probes, probes);
    QCOMPARE(result.elapsedSeconds, elapsed);
    QCOMPARE(result.seenHeld, heldAt.contains(u'H'));
}

// The kind follows from the whole suffix in any case of letters: "ODS" is treated as a
// spreadsheet, while "html1" is not taken for "html" and is waited for.
void TestReceivedFileOpener::documentsAnswerByKind_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("waited");
    QTest::newRow("spreadsheet in capitals: no wait") << u"Report.ODS"_s << false;
    QTest::newRow("web page: no wait") << u"page.html"_s << false;
    QTest::newRow("pdf: no wait") << u"a.pdf"_s << false;
    QTest::newRow("odt: waited for") << u"brief.odt"_s << true;
    QTest::newRow("csv: waited for") << u"liste.csv"_s << true;
    QTest::newRow("html1: waited for") << u"page.html1"_s << true;
}

void TestReceivedFileOpener::documentsAnswerByKind()
{
    QFETCH(QString, fileName);
    QFETCH(bool, waited);
    const QString path = exchangePath(fileName);
    writeFile(path);
    OpenerHost host;
    QCOMPARE(host.execute(fileName), QStringList{replyWith(u"1"_s)});
    // Exactly one entry: the wait that follows the opening must not open the document again.
    QCOMPARE(host.desktop.opened, QStringList{path});
    QCOMPARE(host.lastExecuteStatus(), 1);
    // Never seen held, a waited document is tested for 60 s.
    QCOMPARE(host.sleptSeconds, waited ? HeldFileWait::neverHeldLimitSeconds : 0);
    QVERIFY(host.controller().calls.isEmpty());
}

// shownPath is the path in the message box. The way up through ".." is shown resolved, but the
// link appears under its own name and not as its target.
void TestReceivedFileOpener::refusedNamesStartNothing_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("shownPath");
    const QString folder = QDir::tempPath();
    QTest::newRow("missing document") << u"x.docx"_s << folder + u"/x.docx"_s;
    QTest::newRow("missing web page") << u"gone.html"_s << folder + u"/gone.html"_s;
    QTest::newRow("outside by ..") << u"../a.pdf"_s << QDir::cleanPath(folder + u"/../a.pdf"_s);
    QTest::newRow("link out of the folder") << u"host.pdf"_s << folder + u"/host.pdf"_s;
    QTest::newRow("script") << u"run.sh"_s << folder + u"/run.sh"_s;
    QTest::newRow("desktop entry") << u"start.desktop"_s << folder + u"/start.desktop"_s;
    QTest::newRow("missing text file") << u"notes.txt"_s << folder + u"/notes.txt"_s;
}

void TestReceivedFileOpener::refusedNamesStartNothing()
{
    QFETCH(QString, fileName);
    QFETCH(QString, shownPath);
    const QString folder = QDir::tempPath();
    // The file really exists above the folder, so the name is refused for its place and not
    // because nothing is there.
    writeFile(QDir::cleanPath(folder + u"/../a.pdf"_s));
    QFile::remove(exchangePath(u"host.pdf"_s));
    QVERIFY(QFile::link(u"/etc/hostname"_s, exchangePath(u"host.pdf"_s)));
    writeFile(exchangePath(u"run.sh"_s), "#!/bin/sh\necho started\n");
    // The script gets the right to run, so a missing permission cannot be what keeps it from
    // starting.
    QFile::setPermissions(exchangePath(u"run.sh"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(exchangePath(u"start.desktop"_s), "[Desktop Entry]\nExec=xterm\n");

    OpenerHost host;
    QCOMPARE(host.execute(fileName), QStringList{replyWith(u"0"_s)});
    QVERIFY(host.desktop.opened.isEmpty());
    // A refusal is answered before the wait begins, so not one sleep takes place.
    QCOMPARE(host.sleptSeconds, 0);
    QCOMPARE(host.controller().calls, QStringList{couldNotOpen(shownPath)});
    // Without EXPECT the program gets no answer, and still nothing starts.
    QVERIFY(host.execute(fileName, 0).isEmpty());
    QVERIFY(host.desktop.opened.isEmpty());
}

// The whole path with a lock that disappears on the way: the document is opened, found held,
// released and then answered.
void TestReceivedFileOpener::heldDocumentIsAnsweredAfterTwoFreeTests()
{
    writeFile(exchangePath(u"page.html1"_s));
    OpenerHost host;
    // The handler takes the page at once and keeps its lock for 6 s.
    writeLock(u".~lock.page.html1#"_s, 0);
    host.duringSleep = [](int sleptSeconds) {
        // Runs inside the third sleep, before the probe at 6 s, which is therefore the first to
        // find the document free.
        if (sleptSeconds == 6)
            QFile::remove(exchangePath(u".~lock.page.html1#"_s));
    };
    QCOMPARE(host.execute(u"page.html1"_s), QStringList{replyWith(u"1"_s)});
    // Held at 0..4 s, free at 6 and 8 s: answered 2 s after the release was first seen.
    QCOMPARE(host.sleptSeconds, 8);
}

// Text files go to the controller under their bare name and this call returns no reply, although
// one is expected. "README" shows that a name without a suffix is treated as text as well.
void TestReceivedFileOpener::textFilesGoToTheEditor()
{
    writeFile(exchangePath(u"notes.txt"_s));
    writeFile(exchangePath(u"README"_s));
    OpenerHost host;
    QVERIFY(host.execute(u"notes.txt"_s).isEmpty());
    // Changed between the two calls, so the same host opens the first file as utf8 and the second
    // as latin1.
    host.setCodeSet(u"de_DE.8859-1"_s);
    QVERIFY(host.execute(u"README"_s).isEmpty());
    // The parentheses around the list keep the macro from taking the comma between the braces for
    // the start of another argument.
    QCOMPARE(host.controller().calls, (QStringList{u"createTextEditor(notes.txt, nowrap, 0, utf8, fixed)"_s,
                                                   u"createTextEditor(README, nowrap, 0, latin1, fixed)"_s}));
    QVERIFY(host.desktop.opened.isEmpty());
}

// The only test with real sleeps, since a replaced sleep would not notice requestStop(). A stopped
// wait still answers 1, because the document was opened before the wait began.
void TestReceivedFileOpener::stopEndsTheWaitSoon()
{
    writeFile(exchangePath(u"brief.odt"_s));
    writeLock(u".~lock.brief.odt#"_s, 0);
    OpenerHost host(true);
    // The stop comes within the first sleep of 2 s (on a very loaded machine the second).
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^executeFile: wait ended stop after [02] s$"_s));
    std::thread stopper([&host] {
        QThread::msleep(300);
        host.requestStop();
    });
    // Held all along, the wait would go on for two hours; the stop ends it at the next slice of sleep.
    QCOMPARE(host.execute(u"brief.odt"_s), QStringList{replyWith(u"1"_s)});
    // The thread holds a reference to the host and must have ended before the host is destroyed.
    stopper.join();
}

// A core application is enough, since the desktop and the controller are replaced and no window is
// opened.
QTEST_GUILESS_MAIN(TestReceivedFileOpener)

#include "tst_receivedfileopener.moc"
