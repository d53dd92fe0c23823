#include "core/platform/appdatapaths.h"
#include "core/platform/processalive.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void processAliveFollowsTheProcess();
    void zombieCountsAsGone();
    void localAppDataFollowsTheEnvironment();
    void privateTempDirReplacesSharedTmp();
};

void TestPlatform::processAliveFollowsTheProcess()
{
    QVERIFY(NYX::Platform::processAlive(QCoreApplication::applicationPid()));
    QVERIFY(!NYX::Platform::processAlive(0));
    QVERIFY(!NYX::Platform::processAlive(-5));

    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(sleeper.waitForStarted());
    const qint64 pid = sleeper.processId();
    QVERIFY(NYX::Platform::processAlive(pid));
    sleeper.kill();
    QVERIFY(sleeper.waitForFinished());
    QVERIFY(!NYX::Platform::processAlive(pid));

    // pid 1 belongs to another user in most set-ups or to us as root: either way it runs.
    QVERIFY(NYX::Platform::processAlive(1));
}

void TestPlatform::zombieCountsAsGone()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    QVERIFY(child > 0);
    // Give the child time to exit; it stays a zombie until it is reaped.
    QTRY_VERIFY_WITH_TIMEOUT(!NYX::Platform::processAlive(child), 5000);
    int status = 0;
    ::waitpid(child, &status, 0);
}

void TestPlatform::localAppDataFollowsTheEnvironment()
{
    const QByteArray saved = qgetenv("LOCALAPPDATA");
    qputenv("LOCALAPPDATA", "/some/where/");
    QCOMPARE(NYX::Platform::localAppDataDir(), QStringLiteral("/some/where"));
    qunsetenv("LOCALAPPDATA");
    qputenv("XDG_STATE_HOME", "/state/home");
    QCOMPARE(NYX::Platform::localAppDataDir(), QStringLiteral("/state/home"));
    qputenv("LOCALAPPDATA", saved);
}

void TestPlatform::privateTempDirReplacesSharedTmp()
{
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qunsetenv("TMPDIR");
    const QString folder = NYX::Platform::ensurePrivateTempDir();
    QVERIFY(folder.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/')));
    QCOMPARE(QDir::tempPath(), folder);
    QVERIFY(folder != QStringLiteral("/tmp"));
    const QFileInfo info(folder);
    QVERIFY(info.isDir());
    QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    // An explicit TMPDIR is respected.
    qputenv("TMPDIR", savedTmp);
    QCOMPARE(NYX::Platform::ensurePrivateTempDir(), QDir::tempPath());
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
