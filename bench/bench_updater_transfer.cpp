// The updater's package download against "curl -o" (200 MB from a loopback server) and its snapshot
// against "cp -a" (300 MB in 30 files). Needs about 1 GB free in the temporary folder. Prints the times, the ratios and the download's memory growth.
#include "core/platform/foldermirror.h"
#include "core/updater/webpackagedownload.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Times two jobs of the updater against command line tools that do the same, first the download,
// then the folder copy. Both downloads fetch the same file from one local server, curl first; the
// copies are summed over three rounds. Everything happens in one temporary folder that is removed
// at the end. The limits appear only in the printed text and do not affect the exit code.
constexpr qint64 kMegabyte = 1 << 20;

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   12345 kB" loses its first six characters, is trimmed and cut at
        // the blank, which leaves 12345. Where the file cannot be opened the result is 0.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

void writeRandomFile(const QString &path, qint64 megabytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(kMegabyte, Qt::Uninitialized);
    for (qint64 i = 0; i < megabytes; ++i) {
        // Fills the buffer with new random numbers for every megabyte, 262,144 values of four
        // bytes each, so the content does not repeat from block to block.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        file.write(block);
    }
}

qint64 timedProcess(const QString &program, const QStringList &arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(program, arguments);
    // Waits without a time limit. The measured time includes starting the process.
    process.waitForFinished(-1);
    return clock.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("served"));
    writeRandomFile(dir.filePath("served/NYX5-Setup.exe"), 200);

    QProcess server;
    server.start(QStringLiteral("python3"), {QStringLiteral(NYX_TEST_SERVERS_DIR "/http_recorder.py"), "--files", dir.filePath("served")});
    // The server's first output line is taken as its port, so the URL can only be built after this
    // wait of at most ten seconds.
    server.waitForReadyRead(10000);
    const QByteArray port = server.readLine().trimmed();
    const QString url = QStringLiteral("http://127.0.0.1:%1/NYX5-Setup.exe").arg(QString::fromLatin1(port));

    const qint64 curlMs = timedProcess(QStringLiteral("curl"), {"-s", "-o", dir.filePath("curl.exe"), url});
    const qint64 rssBefore = residentKilobytes();
    NYX::WebPackageDownload download;
    QEventLoop loop;
    // Either signal ends the event loop, so a failed download does not leave the program waiting.
    // Both are connected before start().
    QObject::connect(&download, &NYX::WebPackageDownload::completed, &loop, &QEventLoop::quit);
    QObject::connect(&download, &NYX::WebPackageDownload::failed, &loop, &QEventLoop::quit);
    QElapsedTimer downloadClock;
    downloadClock.start();
    download.start(QUrl(url), dir.filePath("updater.exe"));
    loop.exec();
    const qint64 updaterMs = downloadClock.elapsed();
    const qint64 rssGrowthKb = residentKilobytes() - rssBefore;
    server.kill();
    server.waitForFinished();
    // Here curl's time is divided by the updater's: 1,000 ms against 1,250 ms gives 0.80, and
    // higher is better. The snapshot ratio below is the other way round, so lower is better there.
    std::printf("download 200 MB: updater %lld ms, curl %lld ms, speed ratio %.2f (>= 0.8), RSS growth %lld KiB (< 51200)\n",
                qint64(updaterMs), qint64(curlMs), double(curlMs) / double(qMax<qint64>(updaterMs, 1)), rssGrowthKb);

    // The download files go before the copies start, so the run needs at most about 1 GB of disk.
    QDir(dir.filePath("served")).removeRecursively();
    QFile::remove(dir.filePath("curl.exe"));
    QFile::remove(dir.filePath("updater.exe"));
    QDir().mkpath(dir.filePath("inst"));
    for (int i = 0; i < 30; ++i)
        writeRandomFile(dir.filePath(QStringLiteral("inst/file%1.bin").arg(i)), 10);
    // Alternating runs, each into a fresh folder, so neither side profits from the order of writeback.
    qint64 cpMs = 0;
    qint64 mirrorMs = 0;
    QElapsedTimer clock;
    for (int round = 0; round < 3; ++round) {
        const QString cpTarget = dir.filePath(QStringLiteral("cp%1").arg(round));
        const QString snapshot = dir.filePath(QStringLiteral("snapshot%1").arg(round));
        clock.restart();
        NYX::Platform::copyFolder(dir.filePath("inst"), snapshot, 180000);
        mirrorMs += clock.elapsed();
        cpMs += timedProcess(QStringLiteral("cp"), {"-a", dir.filePath("inst"), cpTarget});
        // Both copies go after each round, outside the timed parts, so at most the source and two
        // copies, about 900 MB, exist at once.
        QDir(cpTarget).removeRecursively();
        QDir(snapshot).removeRecursively();
    }
    std::printf("snapshot 300 MB: mirror %lld ms, cp -a %lld ms, time ratio %.2f (<= 1.3)\n", qint64(mirrorMs), qint64(cpMs),
                double(mirrorMs) / double(qMax<qint64>(cpMs, 1)));
    return 0;
}
