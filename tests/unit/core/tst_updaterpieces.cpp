/*
 * Exercises the updater's building blocks one at a time, without starting the updater program
 * itself. Table-driven tests come in pairs: a slot ending in _data declares columns and fills
 * rows, and Qt Test then runs the slot of the matching name once per row, fetching the columns by
 * name. The other slots build their own inputs from temporary folders, pipes and child processes.
 * The class has no data members, so the slots share no state and can run singly. The test that
 * ends processes reads /proc and must run as root; the rest compare return values and file
 * contents.
 */
#include "core/platform/detachedshell.h"
#include "core/updater/darkmodedetection.h"
#include "core/updater/failedversionmarkers.h"
#include "core/updater/handoverpassword.h"
#include "core/updater/installersignature.h"
#include "core/updater/manifestvalues.h"
#include "core/updater/patchlog.h"
#include "core/updater/postupdatecheck.h"
#include "core/platform/installationprocesses.h"
#include "core/updater/updaterarguments.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace NYX;

namespace {

// A missing or unreadable file and an empty one both give an empty array. A comparison with
// non-empty content therefore also proves that the file exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns from the function it stands in, so a failed open marks the test as failed but
// the caller carries on. The file is closed when the helper returns, so the content is there for
// whoever opens the path next.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

class TestUpdaterPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Column names and types must match what commandLine() fetches, because QTEST and QFETCH look
    // them up by name and type.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("verify");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("manifest");
        QTest::newRow("session") << QStringList{"nyxtest", "127.0.0.1"} << false << "nyxtest" << "127.0.0.1" << "";
        // The option is recognised by its "--manifest=" prefix, and only the rest, "/d/nyx.xml",
        // is stored as the path.
        QTest::newRow("manifest third") << QStringList{"u", "s", "--manifest=/d/nyx.xml"} << false << "u" << "s"
                                        << "/d/nyx.xml";
        // User and server count only as a pair: a lone "u" leaves both empty.
        QTest::newRow("user only") << QStringList{"u"} << false << "" << "" << "";
        QTest::newRow("only the manifest") << QStringList{"--manifest=/m"} << false << "" << "" << "/m";
        // The flag takes effect even behind two positional arguments, and the user and server
        // given before it are then left empty.
        QTest::newRow("verify wins") << QStringList{"u", "s", "--verify-and-launch"} << true << "" << "" << "";
        // Matching is case-sensitive, so the flag in capitals is an ordinary first argument and
        // ends up as the user name.
        QTest::newRow("verify in capitals") << QStringList{"--VERIFY-AND-LAUNCH", "s"} << false
                                            << "--VERIFY-AND-LAUNCH" << "s" << "";
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        const UpdaterArguments parsed = UpdaterArguments::parse(arguments);
        QTEST(parsed.verifyAndLaunch, "verify");
        QTEST(parsed.user, "user");
        QTEST(parsed.server, "server");
        QTEST(parsed.manifestPath, "manifest");
    }

    // The password arrives once through a pipe; one trailing line feed goes, inner ones stay.
    void passwordFromPipe()
    {
        int fds[2];
        QVERIFY(pipe(fds) == 0);
        // Ten bytes fit into the pipe's buffer, so the write below returns although nobody is
        // reading yet. Of the two line feeds only the last is expected to go.
        const QByteArray sent = "S3cr3t\nPw\n";
        QCOMPARE(write(fds[1], sent.constData(), sent.size()), ssize_t(sent.size()));
        // Closing the write end gives the reader an end of file; while it is open, the reader
        // cannot tell that the password is complete.
        close(fds[1]);
        QCOMPARE(readHandoverPassword(fds[0]), QStringLiteral("S3cr3t\nPw"));
        close(fds[0]);
    }

    // A writer that never closes costs at most the time limit; a file or terminal is not read at all.
    void passwordNeverBlocksAndOnlyFromPipes()
    {
        int fds[2];
        QVERIFY(pipe(fds) == 0);
        QCOMPARE(write(fds[1], "abc", 3), ssize_t(3));
        QElapsedTimer clock;
        clock.start();
        // The write end is still open here, so the 200 ms limit has to end the read, and the three
        // bytes that arrived are returned even without a line feed. The 5000 ms bound below is
        // loose to allow for a busy machine.
        QCOMPARE(readHandoverPassword(fds[0], 200), QStringLiteral("abc"));
        QVERIFY(clock.elapsed() < 5000);
        close(fds[0]);
        close(fds[1]);

        QTemporaryDir dir;
        writeFile(dir.filePath("pw"), "filepassword\n");
        const int fd = open(QFile::encodeName(dir.filePath("pw")).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        // The file does hold text, so an empty result means that the descriptor was refused and
        // not that there was nothing to read.
        QCOMPARE(readHandoverPassword(fd, 200), QString());
        close(fd);
    }

    // First entry replaces the previous run's file, later ones append; CR LF ends every line; the
    // session secret never reaches the file; an uncreatable folder loses entries without harm.
    void patchLog()
    {
        QTemporaryDir dir;
        PatchLog earlier(dir.path());
        earlier.write("old run");
        PatchLog log(dir.path());
        log.setSecret("S3cr3tPw");
        log.write("[DEBUG] ###START");
        // The line feed inside the entry becomes CR LF and one more CR LF closes the entry, so
        // this one call yields two lines in the expected content.
        log.write("[ERROR] two\nlines with S3cr3tPw");
        QCOMPARE(readAll(log.filePath()), QByteArray("[DEBUG] ###START\r\n[ERROR] two\r\nlines with <redacted>\r\n"));

        // A regular file in the folder's place makes creating the folder fail for root too, which
        // removed write permission would not.
        writeFile(dir.filePath("blocked"), "a file where the folder should be");
        PatchLog lost(dir.filePath("blocked"));
        lost.write("nowhere");
        QVERIFY(!QFile::exists(lost.filePath()));
    }

    void manifestForms_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("checksum");
        QTest::newRow("flat") << QByteArray("<M><NYX_VERSION>5.1.167</NYX_VERSION><NYX_CHECKSUM>b</NYX_CHECKSUM></M>")
                              << "5.1.167" << "b";
        // The value is found inside a section even though an empty sibling element comes first; a
        // checksum that is absent reads as an empty string.
        QTest::newRow("section") << QByteArray("<M><X/><WINDOWS><NYX_VERSION>5.2</NYX_VERSION></WINDOWS></M>") << "5.2" << "";
        QTest::newRow("flat wins over a section")
            << QByteArray("<M><NYX_VERSION>1</NYX_VERSION><WINDOWS><NYX_VERSION>2</NYX_VERSION></WINDOWS></M>") << "1" << "";
        QTest::newRow("later pair replaces") << QByteArray("<M><NYX_VERSION>1</NYX_VERSION><NYX_VERSION>3</NYX_VERSION></M>")
                                             << "3" << "";
        // Text that is not XML yields no values, yet the test still expects opened to be true: the
        // flag reports whether the file could be opened, not whether it could be parsed.
        QTest::newRow("no xml") << QByteArray("not xml <") << "" << "";
    }
    void manifestForms()
    {
        QFETCH(QByteArray, xml);
        QTemporaryDir dir;
        writeFile(dir.filePath("m.xml"), xml);
        bool opened = false;
        const ManifestValues values = readManifestValues(dir.filePath("m.xml"), &opened);
        QVERIFY(opened);
        QTEST(values.value("NYX_VERSION"), "version");
        QTEST(values.value("NYX_CHECKSUM"), "checksum");
        // opened is still true from the first read, so the check below shows that the call itself
        // resets it to false.
        readManifestValues(dir.filePath("missing.xml"), &opened);
        QVERIFY(!opened);
    }

    void versionDecision()
    {
        const ManifestValues offered{{"NYX_VERSION", "5.1.167"}, {"NYX_CHECKSUM", "new"}};
        // An empty offer is unusable whatever is installed.
        QCOMPARE(decideVersion({}, {{"NYX_CHECKSUM", "old"}}), VersionDecision::ManifestUnusable);
        QCOMPARE(decideVersion(offered, {}), VersionDecision::NothingInstalled);
        // The checksum decides before the version: equal checksums mean up to date although the
        // version texts differ, and the next case downloads on a differing checksum with no
        // installed version known.
        QCOMPARE(decideVersion(offered, {{"NYX_CHECKSUM", "new"}, {"NYX_VERSION", "older"}}), VersionDecision::UpToDate);
        QCOMPARE(decideVersion(offered, {{"NYX_CHECKSUM", "old"}}), VersionDecision::Download);
        // Without checksums on either side, differing versions alone (5 offered, 4 installed) do
        // not lead to a download.
        QCOMPARE(decideVersion({{"NYX_VERSION", "5"}}, {{"NYX_VERSION", "4"}}), VersionDecision::UpToDate);
    }

    // once -> twice (skipped, failed marker gone) -> again (stays skipped); no version touches nothing.
    void failedVersionMarkers()
    {
        QTemporaryDir dir;
        const FailedVersionMarkers markers(dir.path());
        // A version of blanks only counts as no version.
        QVERIFY(!markers.recordFailure("  ").skipped);
        QVERIFY(!QFile::exists(markers.failedPath()));

        FailedVersionMarkers::Outcome outcome = markers.recordFailure("5.1.167");
        QVERIFY(!outcome.skipped);
        QVERIFY(outcome.logEntry.contains("failed once"));
        QCOMPARE(readAll(markers.failedPath()), QByteArray("5.1.167"));

        // The trailing line feed is trimmed before comparing and storing; otherwise this would
        // count as a first failure of another version.
        outcome = markers.recordFailure("5.1.167\n");
        QVERIFY(outcome.skipped);
        QVERIFY(outcome.logEntry.contains("failed twice"));
        QCOMPARE(readAll(markers.skipPath()), QByteArray("5.1.167"));
        QVERIFY(!QFile::exists(markers.failedPath()));

        outcome = markers.recordFailure("5.1.167");
        QVERIFY(outcome.skipped);
        QVERIFY(outcome.logEntry.contains("stays skipped"));

        QVERIFY(!markers.recordFailure("5.1.168").skipped); // another version starts over
        QCOMPARE(readAll(markers.failedPath()), QByteArray("5.1.168"));
    }

    // Sources are consulted in the order of the columns: GTK, KDE, gsettings, then palette
    // lightness. Rows give later sources the opposite answer where precedence is at stake, so a
    // wrong order changes the result.
    void darkMode_data()
    {
        QTest::addColumn<QString>("gtk");
        QTest::addColumn<QString>("kde");
        QTest::addColumn<QString>("gsettings");
        QTest::addColumn<int>("lightness");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("gsettingsAsked");
        QTest::newRow("gtk dark") << "Adwaita:dark" << "ColorScheme=Breeze" << "'default'" << 255 << true << false;
        // The KDE key is matched without regard to case and with blanks around the equals sign.
        QTest::newRow("kde dark") << "" << "[General]\ncolorscheme = BreezeDark\n" << "" << 255 << true << false;
        // Plain Breeze is a definite "light" that ends the search, although gsettings and a
        // lightness of 0 both say dark. Oxygen in the next row decides nothing and lets gsettings
        // answer.
        QTest::newRow("kde breeze") << "" << "ColorScheme=Breeze" << "'prefer-dark'" << 0 << false << false;
        QTest::newRow("kde other passes") << "" << "ColorScheme=Oxygen" << "'prefer-dark'" << 255 << true << true;
        QTest::newRow("gsettings default") << "" << "" << "'default'" << 0 << false << true;
        // With the first three sources silent, the lightness decides: 127 is still dark and 128 is
        // light.
        QTest::newRow("palette 127") << "" << "" << QString() << 127 << true << true;
        QTest::newRow("palette 128") << "" << "" << QString() << 128 << false << true;
    }
    void darkMode()
    {
        QFETCH(QString, gtk);
        QFETCH(QString, kde);
        QFETCH(QString, gsettings);
        QFETCH(int, lightness);
        bool asked = false;
        // The callback notes that it was called, which shows whether an earlier source had already
        // settled the answer.
        const bool dark = darkModeFrom(gtk, kde, [&] { asked = true; return gsettings; }, lightness);
        QTEST(dark, "dark");
        QTEST(asked, "gsettingsAsked");
    }

    // Each row combines the verifier's exit status, its output, the name read from the certificate
    // and the expected publisher. Verified needs status 0 and a certificate name exactly equal to
    // a non-empty publisher.
    void signatureOutput_data()
    {
        // The verifier's text names a signer; only the name read from its certificate counts.
        const QByteArray signer = "Signer's certificate:\n\tSigner #0:\n\t\tSubject: /C=DE/O=Korvel/CN=Korvel Software\n"
                                  "\t\tIssuer : /CN=Test Root\n\tSigner #1:\n\t\tSubject: /CN=Korvel Software Evil\n";
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("signerName");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<int>("result");
        QTest::newRow("pinned") << 0 << signer + "Succeeded\n"
                                << "Korvel Software"
                                << "Korvel Software" << int(SignatureCheckResult::Verified);
        QTest::newRow("other signer") << 0 << signer << "Korvel Software"
                                      << "Someone Else" << int(SignatureCheckResult::NotTrusted);
        QTest::newRow("the text's name is not the certificate's")
            << 0 << signer << "Mallory"
            << "Korvel Software" << int(SignatureCheckResult::NotTrusted);
        QTest::newRow("certificate without a common name")
            << 0 << signer << ""
            << "Korvel Software" << int(SignatureCheckResult::NotTrusted);
        QTest::newRow("exact, not a prefix") << 0 << signer << "Korvel Software Evil"
                                             << "Korvel Software" << int(SignatureCheckResult::NotTrusted);
        QTest::newRow("no publisher") << 0 << signer << "Korvel Software"
                                      << "" << int(SignatureCheckResult::NotTrusted);
        // Names match here, but the non-zero status still rules the setup out.
        QTest::newRow("chain error") << 1 << signer + "Signature verification: failed\n"
                                     << "Korvel Software"
                                     << "Korvel Software" << int(SignatureCheckResult::NotTrusted);
        QTest::newRow("unsigned") << 1 << QByteArray("No signature found\n") << ""
                                  << "Korvel Software" << int(SignatureCheckResult::Damaged);
        // Status and names are the same as in the "chain error" row; only the digest mismatch in
        // the output turns NotTrusted into Damaged.
        QTest::newRow("flipped") << 1 << signer + "Calculated message digest : 00  MISMATCH!!!\n"
                                 << "Korvel Software"
                                 << "Korvel Software" << int(SignatureCheckResult::Damaged);
    }
    void signatureOutput()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, output);
        QFETCH(QString, signerName);
        QFETCH(QString, publisher);
        QTEST(int(classifySignature(status, output, signerName, publisher)), "result");
    }

    void unreadableSetup()
    {
        const SignatureCheck check = checkInstallerSignature("/nonexistent/NYX5-Setup.exe", "Korvel Software", "/dev/null");
        QCOMPARE(check.result, SignatureCheckResult::Unreadable);
        QVERIFY(check.lastError != 0);
    }

    // Libraries stay critical with text after their extension, such as ".bak", ".6" or an error
    // note. Executables and the client program do not: "NYX5" is critical, "NYX5 (read-error)" is
    // not.
    void criticalEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("critical");
        QTest::newRow("exe in capitals") << "NYX5.EXE" << true;
        QTest::newRow("exe config") << "app.exe.config" << false;
        QTest::newRow("dll anywhere") << "plugins/x.dll.bak" << true;
        QTest::newRow("unreadable exe") << "app.exe (read-error)" << false;
        QTest::newRow("unreadable dll") << "bin/x.dll (read-error)" << true;
        QTest::newRow("unreadable client program") << "NYX5 (read-error)" << false;
        QTest::newRow("unhashable exe") << "NYX5.EXE (hash-error)" << false;
        QTest::newRow("unhashable so") << "lib/libQt6Core.so.6 (hash-error)" << true;
        QTest::newRow("shared object") << "lib/libnyx.so" << true;
        QTest::newRow("so in a word") << "docs/so.txt" << false;
        QTest::newRow("client program") << "NYX5" << true;
        QTest::newRow("updater program") << "update" << true;
        QTest::newRow("text file") << "translations/readme.txt" << false;
    }
    void criticalEntries()
    {
        QFETCH(QString, entry);
        QTEST(PostUpdateCheck::isCriticalEntry(entry), "critical");
    }

    void damageReportCapsTheList_data()
    {
        QTest::addColumn<int>("damaged");
        QTest::addColumn<int>("badLines");
        QTest::addColumn<QString>("moreLine");
        QTest::newRow("25") << 25 << 25 << "";
        // 30 damaged files give 25 listed lines and a remainder of 30 - 25 = 5; exactly 25 files
        // need no remainder line.
        QTest::newRow("30") << 30 << 25 << "  ...  : +5 more\n";
    }
    void damageReportCapsTheList()
    {
        QFETCH(int, damaged);
        QFETCH(QString, moreLine);
        PostUpdateCheck::ReportFacts facts;
        // Odd numbers go to missing and even ones to mismatched, so 30 files make 15 of each.
        // Neither list reaches 25 alone, which shows that the cap applies to both together.
        for (int i = 0; i < damaged; ++i)
            (i % 2 ? facts.missing : facts.mismatched) << QStringLiteral("f%1.dll").arg(i);
        const QString report = PostUpdateCheck::damageReport(facts);
        QVERIFY(report.startsWith("client : (unknown)\n"));
        QTEST(int(report.count("  bad  : ")), "badLines");
        QCOMPARE(report.contains("  ...  :"), !moreLine.isEmpty());
        if (!moreLine.isEmpty())
            QVERIFY(report.contains(moreLine));
    }

    // Only this user's program of this folder is ended; the same program of another folder, and this
    // folder's program run by another user, run on. The other user's copy drops to the account "nobody"
    // after it has started (which needs root, as every account switch does).
    void endsOnlyThisInstallationsClient()
    {
        QVERIFY2(geteuid() == 0, "starting a process of another user needs root");
        QTemporaryDir here;
        QTemporaryDir elsewhere;
        // The system's interpreter itself (a wrapper script found on the PATH would not be the program).
        const QString python = QStringLiteral("/usr/bin/python3");
        QVERIFY(QFileInfo(python).isExecutable());
        // These are real copies because /proc/<pid>/exe resolves symbolic links: linked programs
        // would both appear as the interpreter and could not be told apart by folder.
        QVERIFY(QFile::copy(python, here.filePath("NYX5")) && QFile::copy(python, elsewhere.filePath("NYX5")));
        const QString wait = QStringLiteral("import time; time.sleep(60)");
        // The group ids change first, since a process that has given up root may no longer change
        // them.
        const QString waitAsNobody = QStringLiteral("import os, time; os.setresgid(65534, 65534, 65534); "
                                                    "os.setresuid(65534, 65534, 65534); time.sleep(60)");
        // Declared after the temporary folders, the processes are destroyed before them, so an
        // early failure kills the children before their programs are deleted.
        QProcess own;
        QProcess other;
        QProcess otherUser;
        own.start(here.filePath("NYX5"), {"-c", wait});
        other.start(elsewhere.filePath("NYX5"), {"-c", wait});
        otherUser.start(here.filePath("NYX5"), {"-c", waitAsNobody});
        QVERIFY(own.waitForStarted() && other.waitForStarted() && otherUser.waitForStarted());
        const auto exeOf = [](const QProcess &process) {
            return QFileInfo(QStringLiteral("/proc/%1/exe").arg(process.processId())).canonicalFilePath();
        };
        // The "Uid:" line lists the real id first, then the effective, saved and file system ids.
        // Cutting four characters and collapsing the tabs leaves "65534 65534 65534 65534", of
        // which the first is taken. A process that has gone gives -1.
        const auto realUidOf = [](const QProcess &process) {
            QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
            if (!status.open(QIODevice::ReadOnly))
                return -1;
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("Uid:"))
                    return line.mid(4).simplified().split(' ').first().toInt();
            }
            return -1;
        };
        // Made canonical like the result of exeOf, since the temporary path may itself contain
        // symbolic links.
        const QString program = QFileInfo(here.filePath("NYX5")).canonicalFilePath();
        QTRY_COMPARE(exeOf(own), program);
        QTRY_COMPARE(exeOf(otherUser), program);
        // The interpreter needs a moment to reach the account switch. Until then this copy still
        // belongs to the test's own user and would be ended too, making the count below 2.
        QTRY_COMPARE(realUidOf(otherUser), 65534);
        QCOMPARE(Platform::endInstallationProcesses(here.filePath("NYX5"), 2000), 1);
        QVERIFY(own.waitForFinished(5000));
        QCOMPARE(other.state(), QProcess::Running);
        QCOMPARE(otherUser.state(), QProcess::Running);
        // Ended here so that the test does not leave them to their 60 s sleep.
        for (QProcess *process : {&other, &otherUser}) {
            process->kill();
            process->waitForFinished();
        }
    }

    // A value with quotes and shell syntax stays one word.
    void shellQuoting()
    {
        const QString value = QStringLiteral("it's $(rm -rf x) `y`");
        QProcess shell;
        // printf repeats %s for each further argument with nothing in between, so a value split
        // into several words would come back without its blanks, and unquoted substitutions would
        // be replaced by their output.
        shell.start("/bin/sh", {"-c", "printf %s " + Platform::shellQuoted(value)});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), value);
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc output is
// included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestUpdaterPieces)
#include "tst_updaterpieces.moc"
