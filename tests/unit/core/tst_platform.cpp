/*
 * Tests of the process check and of the folders the program takes from its environment, run
 * against the real system: live child processes, a zombie, and folders with real permissions. The
 * folder tests work by changing LOCALAPPDATA, XDG_STATE_HOME and TMPDIR of the test process and
 * then asking where the program would put its files. ensurePrivateTempDir() both returns its
 * choice and makes it the process's temp folder, so those tests compare its result with
 * QDir::tempPath(). As the environment is shared by the whole process, they save TMPDIR first and
 * put it back at the end.
 */
#include "core/platform/appdatapaths.h"
#include "core/platform/processalive.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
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
    void givenTmpdirGetsAPrivateFolderInside_data();
    void givenTmpdirGetsAPrivateFolderInside();
};

namespace {

// The permission bits that must be clear on a private folder; masking with them leaves the owner's
// bits out of the comparison.
constexpr QFile::Permissions groupOrOther = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// The private folder's name carries the effective user id, for example nyx5-1000, so that users
// sharing one /tmp get separate folders.
QString ownName()
{
    return QStringLiteral("nyx5-%1").arg(::geteuid());
}

} // namespace

void TestPlatform::processAliveFollowsTheProcess()
{
    QVERIFY(NYX::Platform::processAlive(QCoreApplication::applicationPid()));
    // To kill(), 0 and negative numbers mean process groups rather than one process, so neither
    // may count as a living process.
    QVERIFY(!NYX::Platform::processAlive(0));
    QVERIFY(!NYX::Platform::processAlive(-5));

    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(sleeper.waitForStarted());
    const qint64 pid = sleeper.processId();
    QVERIFY(NYX::Platform::processAlive(pid));
    sleeper.kill();
    // waitForFinished() also reaps the child. After it the pid no longer exists, which is a
    // different case from the zombie tested below.
    QVERIFY(sleeper.waitForFinished());
    QVERIFY(!NYX::Platform::processAlive(pid));

    // pid 1 belongs to another user in most set-ups or to us as root: either way it runs.
    QVERIFY(NYX::Platform::processAlive(1));
}

void TestPlatform::zombieCountsAsGone()
{
    // The child leaves through _exit() at once, so it neither goes on with the test run nor runs
    // the exit handlers it inherited from the parent.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    QVERIFY(child > 0);
    // Give the child time to exit; it stays a zombie until it is reaped.
    QTRY_VERIFY_WITH_TIMEOUT(!NYX::Platform::processAlive(child), 5000);
    // Reaps the child only after the check, because reaping it earlier would remove the zombie the
    // test is about.
    int status = 0;
    ::waitpid(child, &status, 0);
}

void TestPlatform::localAppDataFollowsTheEnvironment()
{
    const QByteArray saved = qgetenv("LOCALAPPDATA");
    // The trailing slash is there on purpose: the result is expected without it, so callers can
    // append "/name".
    qputenv("LOCALAPPDATA", "/some/where/");
    QCOMPARE(NYX::Platform::localAppDataDir(), QStringLiteral("/some/where"));
    // LOCALAPPDATA wins while it is set, so it has to go before XDG_STATE_HOME can show its
    // effect.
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
    // QDir::tempPath() follows TMPDIR and falls back to /tmp. TMPDIR was unset above, so a result
    // equal to the new folder shows that the call set the variable.
    QCOMPARE(QDir::tempPath(), folder);
    QVERIFY(folder != QStringLiteral("/tmp"));
    const QFileInfo info(folder);
    QVERIFY(info.isDir());
    QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    // A second call keeps the folder.
    QCOMPARE(NYX::Platform::ensurePrivateTempDir(), folder);
    qputenv("TMPDIR", savedTmp);
}

void TestPlatform::givenTmpdirGetsAPrivateFolderInside_data()
{
    QTest::addColumn<QString>("given"); // "" stands for a folder of the test's own
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<bool>("inside"); // else the local app-data root's NYX5/tmp
    QTest::newRow("the system's shared folder") << QStringLiteral("/tmp") << QString() << true;
    QTest::newRow("an open folder of the user's") << QString() << QString() << true;
    QTest::newRow("an earlier 0755 private folder is tightened")
        << QString() << QStringLiteral("open") << true;
    // Where the expected name is taken by a link or a file, or can't be created, the folder below
    // the local app-data root is used instead.
    QTest::newRow("a link in its place") << QString() << QStringLiteral("link") << false;
    QTest::newRow("a file in its place") << QString() << QStringLiteral("file") << false;
    QTest::newRow("a folder that cannot be made") << QStringLiteral("/proc/nyx5-none") << QString() << false;
}

void TestPlatform::givenTmpdirGetsAPrivateFolderInside()
{
    QFETCH(QString, given);
    QFETCH(QString, prepare);
    QFETCH(bool, inside);
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QByteArray savedLocal = qgetenv("LOCALAPPDATA");
    QTemporaryDir own;
    QTemporaryDir local;
    QTemporaryDir elsewhere;
    QVERIFY(own.isValid() && local.isValid() && elsewhere.isValid());
    const QString tmpdir = given.isEmpty() ? own.path() : given;
    // QTemporaryDir creates its folder for the owner only. Opening it to 0755 makes it the kind of
    // TMPDIR that needs a private folder inside.
    QVERIFY(QFile::setPermissions(own.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther));
    const QString expectedInside = tmpdir + QLatin1Char('/') + ownName();
    // Taken before the preparation and the call: under /tmp the folder may already belong to a
    // running client, and then the test must not remove it.
    const bool madeHere = !QFileInfo::exists(expectedInside);
    if (prepare == QLatin1String("open")) {
        QVERIFY(QDir().mkdir(expectedInside));
        QVERIFY(QFile::setPermissions(expectedInside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ReadOther | QFile::ExeOther));
    } else if (prepare == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere.path(), expectedInside));
    } else if (prepare == QLatin1String("file")) {
        QFile file(expectedInside);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // QFile::permissions() follows links, so a chmod that went through the prepared link would
    // show up as a change here.
    const QFile::Permissions elsewhereBefore = QFile::permissions(elsewhere.path());

    qputenv("TMPDIR", QFile::encodeName(tmpdir));
    qputenv("LOCALAPPDATA", QFile::encodeName(local.path()));
    const QString folder = NYX::Platform::ensurePrivateTempDir();
    // With the user id 1000 and /tmp given, the inside case expects /tmp/nyx5-1000; otherwise the
    // folder is NYX5/tmp in the temporary app-data root.
    const QString expected = inside ? expectedInside : local.path() + QStringLiteral("/NYX5/tmp");
    QCOMPARE(folder, expected);
    QCOMPARE(QDir::tempPath(), folder);
    const QFileInfo info(folder);
    // isDir() follows links and would accept a link to a folder, hence the separate link check.
    QVERIFY(info.isDir() && !info.isSymLink());
    QCOMPARE(info.ownerId(), uint(::geteuid()));
    QCOMPARE(info.permissions() & groupOrOther, QFile::Permissions());
    QVERIFY(info.permissions() & QFile::WriteOwner);
    // Called again, it keeps what it chose.
    QCOMPARE(NYX::Platform::ensurePrivateTempDir(), folder);
    // A link's target is left as it was.
    QCOMPARE(QFile::permissions(elsewhere.path()), elsewhereBefore);

    // Only the /tmp case needs cleaning up by hand, as the QTemporaryDir objects remove their own
    // content. rmdir() takes the folder away only if it is empty.
    if (given == QLatin1String("/tmp") && madeHere)
        QDir().rmdir(expectedInside);
    qputenv("TMPDIR", savedTmp);
    qputenv("LOCALAPPDATA", savedLocal);
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
