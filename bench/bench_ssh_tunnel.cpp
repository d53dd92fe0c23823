// Frontcall round trips of a 4GL program through an SSH tunnel against the same over a direct TCP
// connection to the local listener, and the CPU time a logged-in client uses while its program idles.
// Needs root (the private sshd and its test account). Run on demand:
//     bench_ssh_tunnel [--frontcalls N] [--idle-seconds S]
#include "../tests/servers/sshd/sshdfixture.h"

#include "protocol/engine/clienttcp.h"
#include "protocol/seams/mainframelink.h"
#include "protocol/seams/screenhandlerlist.h"
#include "protocol/ssh/nssh.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

namespace {

class BenchController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void reply(const QString &text) { Q_EMIT fglFormResponse(text); }
Q_SIGNALS:
    void fglFormResponse(const QString &reply);
public Q_SLOTS:
    void stopProtocolTimer() {}
    void setProgramName(const QString &) {}
    void setEnv(const QString &, const QString &) {}
};

class BenchMainFrame : public QObject, public IMainFrameLink
{
    Q_OBJECT
public:
    BenchMainFrame() { MainFrameLink::set(this); }
    ~BenchMainFrame() override { MainFrameLink::set(nullptr); }
    void requestScreenHandler(int id, int pid) override
    {
        auto *controller = new BenchController;
        controllers.append(controller);
        ScreenHandlerList::add(controller, id, pid);
    }
    QObject *mainFrameObject() override { return this; }
    QString userName() const override { return QString(); }
    QList<QPointer<BenchController>> controllers;
public Q_SLOTS:
    void deleteScreenHandler(int, int)
    {
        for (const QPointer<BenchController> &controller : std::as_const(controllers)) {
            if (controller) {
                ScreenHandlerList::remove(controller);
                controller->deleteLater();
            }
        }
    }
    void debugText(const QString &) {}
    void linkRunChildren() {}
    void close() {}
};

// Runs the event loop (without the pauses of QTest::qWaitFor, which would slow the GUI thread's side of
// every round trip) until the condition holds or the time is up.
bool runUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(50);
    if (!condition())
        loop.exec();
    return condition();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// "ROUNDTRIP <count> <seconds>" written by the program; the mean in milliseconds, or -1.
double meanRoundTripMs(const QString &timeFile, int timeoutMs)
{
    runUntil([&] { return QFile::exists(timeFile); }, timeoutMs);
    QFile file(timeFile);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
    if (fields.size() != 3 || fields[1].toInt() <= 0)
        return -1;
    return fields[2].toDouble() * 1000.0 / fields[1].toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client bench"));
    int frontcalls = 500;
    int idleSeconds = 60;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--frontcalls"))
            frontcalls = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--idle-seconds"))
            idleSeconds = args[i + 1].toInt();
    }
    constexpr int waitMs = 120000;

    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/nyx-bench-XXXXXX"));
    SshdFixture sshd;
    QString error;
    if (!sshd.start(root.filePath(QStringLiteral("sshd")), {}, &error)) {
        std::fprintf(stderr, "sshd: %s\n", qPrintable(error));
        return 1;
    }
    // A home of its own for the known hosts.
    qputenv("HOME", root.filePath(QStringLiteral("home")).toLocal8Bit());
    QDir().mkpath(root.filePath(QStringLiteral("home/.ssh")));
    {
        QFile key(sshd.hostKeyPublic());
        QFile knownHosts(root.filePath(QStringLiteral("home/.ssh/known_hosts")));
        if (!key.open(QIODevice::ReadOnly) || !knownHosts.open(QIODevice::WriteOnly))
            return 1;
        const QList<QByteArray> parts = key.readAll().trimmed().split(' ');
        knownHosts.write("[127.0.0.1]:" + QByteArray::number(sshd.port()) + ' ' + parts.value(0) + ' ' +
                         parts.value(1) + '\n');
    }
    QSettings().setValue(QStringLiteral("port"), sshd.port());
    ssh_init();
    BenchMainFrame mainFrame;

    // Direct TCP: the program on this machine against the local listener.
    ClientTcp listener;
    listener.listen(QHostAddress::LocalHost, 0);
    const QString directOut = root.filePath(QStringLiteral("direct-out"));
    QProcess direct;
    direct.start(SshdFixture::localPython(),
                 {SshdFixture::scriptDir() + QStringLiteral("/remote_fgl_program.py"),
                  QStringLiteral("--port"), QString::number(listener.serverPort()), QStringLiteral("--pid"),
                  QStringLiteral("11"), QStringLiteral("--frontcalls"), QString::number(frontcalls),
                  QStringLiteral("--out"), directOut});
    const double directMs = meanRoundTripMs(directOut + QStringLiteral(".time"), waitMs);
    direct.waitForFinished(waitMs);

    // The same program through the SSH tunnel.
    const QString tunnelOut = sshd.remoteDir() + QStringLiteral("/tunnel-out");
    const QString command = QStringLiteral("%1 %2 --pid 12 --frontcalls %3 --out %4")
                                .arg(SshdFixture::remotePython(), sshd.remoteProgram())
                                .arg(frontcalls)
                                .arg(tunnelOut);
    auto *tunnelLogin =
        new NSSH(QStringLiteral("127.0.0.1"), SshdFixture::user(), SshdFixture::password(), command);
    QObject::connect(tunnelLogin, &NSSH::readyToLaunch, tunnelLogin,
                     [tunnelLogin] { tunnelLogin->allowLaunch(); });
    tunnelLogin->start();
    const double tunnelMs = meanRoundTripMs(tunnelOut + QStringLiteral(".time"), waitMs);
    runUntil([&] { return tunnelLogin->isFinished(); }, waitMs);
    delete tunnelLogin;

    // Idle: a logged-in client whose program waits for a reply (one serving tunnel, one waiting tunnel,
    // the shell loop and the help-chat forward).
    const QString idleOut = sshd.remoteDir() + QStringLiteral("/idle-out");
    const QString idleCommand = QStringLiteral("%1 %2 --pid 13 --extra-lines 1 --timeout %3 --out %4")
                                    .arg(SshdFixture::remotePython(), sshd.remoteProgram())
                                    .arg(idleSeconds + 60)
                                    .arg(idleOut);
    auto *idleLogin =
        new NSSH(QStringLiteral("127.0.0.1"), SshdFixture::user(), SshdFixture::password(), idleCommand);
    QObject::connect(idleLogin, &NSSH::readyToLaunch, idleLogin, [idleLogin] { idleLogin->allowLaunch(); });
    idleLogin->start();
    runUntil(
        [&] {
            QFile file(idleOut);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("nyx5");
        },
        waitMs);
    runUntil([] { return false; }, 1000);
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = cpuSeconds();
    // The client's own event loop, as it runs while the user does nothing.
    {
        QEventLoop idle;
        QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
        idle.exec();
    }
    const double idleCpu = cpuSeconds() - cpuBefore;
    const double idleWall = clock.elapsed() / 1000.0;
    for (const QPointer<BenchController> &controller : std::as_const(mainFrame.controllers)) {
        if (controller)
            controller->reply(QStringLiteral("<TRIGGERED ID=\"END\"/>"));
    }
    runUntil([&] { return idleLogin->isFinished(); }, waitMs);
    delete idleLogin;

    std::printf("frontcall round trip, direct TCP : %.3f ms (mean of %d)\n", directMs, frontcalls);
    std::printf("frontcall round trip, SSH tunnel : %.3f ms (mean of %d)\n", tunnelMs, frontcalls);
    std::printf("idle CPU, logged in, %.0f s      : %.3f s CPU = %.2f %% of one core\n", idleWall, idleCpu,
                100.0 * idleCpu / idleWall);
    return 0;
}

#include "bench_ssh_tunnel.moc"
