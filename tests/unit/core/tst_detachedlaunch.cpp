// A detached start that hands a secret to the program on its standard input only.

#include "core/platform/detachedlaunch.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>

#include <unistd.h>

using NYX::Platform::launchDetachedWithSecret;

class TestDetachedLaunch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secretArrivesOnStandardInputOnly();
    void reportsAFailedExec();
};

void TestDetachedLaunch::secretArrivesOnStandardInputOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The stub records its arguments, its standard input, its command line and whether it leads a session.
    const QString stub = dir.filePath(QStringLiteral("update"));
    // The script must be closed and made executable before the launch, as it is started directly
    // by its path.
    QFile script(stub);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Each result is written under a temporary name and renamed at the end, pid last. Once pid
    // exists, the other four files are therefore complete.
    script.write("#!/bin/sh\n"
                 "out=\"$(dirname \"$0\")\"\n"
                 "printf '%s\\n' \"$@\" > \"$out/args.tmp\"\n"
                 "cat > \"$out/stdin.tmp\"\n"
                 "tr '\\0' ' ' < /proc/$$/cmdline > \"$out/cmdline.tmp\"\n"
                 "ps -o sid= -p $$ | tr -d ' ' > \"$out/sid.tmp\"\n"
                 "echo $$ > \"$out/pid.tmp\"\n"
                 "for f in args stdin cmdline sid pid; do mv \"$out/$f.tmp\" \"$out/$f\"; done\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // The blank and the ampersand would be altered by a shell. The stub's cat ends only at end of
    // input, so the launcher must also close the pipe after writing.
    const QByteArray secret = "s3cret pass&word";
    const auto launch = launchDetachedWithSecret(stub, {QStringLiteral("nyxtest"), QStringLiteral("127.0.0.1"),
                                                        QStringLiteral("--manifest=/a b/nyx.xml")},
                                                 secret);
    QVERIFY2(launch.started, qPrintable(launch.errorText));
    QCOMPARE(launch.errorText, QString());

    // The launch does not wait for the stub to finish. If the time runs out, read() returns empty
    // data for the missing files and the comparisons below fail.
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(dir.filePath(QStringLiteral("pid"))) && !deadline.hasExpired())
        QThread::msleep(20);
    const auto read = [&](const char *name) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // One argument per line shows that the blank in the manifest path did not split it.
    QCOMPARE(read("args"), QByteArray("nyxtest\n127.0.0.1\n--manifest=/a b/nyx.xml\n"));
    QCOMPARE(read("stdin"), secret);
    QVERIFY(!read("cmdline").contains(secret));
    // A session of its own, so the client's end does not reach it.
    QVERIFY(!read("sid").trimmed().isEmpty());
    // Text that is no number converts to 0, which would differ from the test's own session and
    // pass, hence the check for an empty file before.
    QVERIFY(read("sid").trimmed().toLongLong() != qint64(::getsid(0)));
}

void TestDetachedLaunch::reportsAFailedExec()
{
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath(QStringLiteral("update"));
    QFile file(notExecutable);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));

    // The file exists but lacks the execute permission. The failure happens at exec, and its error
    // code must still reach the caller.
    const auto denied = launchDetachedWithSecret(notExecutable, {}, "x");
    QVERIFY(!denied.started);
    QCOMPARE(denied.errorCode, EACCES);
    QVERIFY2(denied.errorText.startsWith(QStringLiteral("exec: ")), qPrintable(denied.errorText));

    // A path that does not exist must be told apart from a forbidden one by its code.
    const auto missing = launchDetachedWithSecret(dir.filePath(QStringLiteral("absent")), {}, "x");
    QVERIFY(!missing.started);
    QCOMPARE(missing.errorCode, ENOENT);
}

QTEST_GUILESS_MAIN(TestDetachedLaunch)
#include "tst_detachedlaunch.moc"
