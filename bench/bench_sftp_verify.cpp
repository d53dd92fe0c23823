// The update check's SFTP transfer against OpenSSH's own "sftp" fetching the same 200 MB file from the
// same private sshd (target: at least 0.8 of its speed), and the installation check over 300 MB in 30
// files against "sha256sum -c" on the same manifest (target: at most 1.2 of its time). Needs root (the
// sshd fixture creates its test account) and about 600 MB free in the temporary folder.
//     bench_sftp_verify [--runs N]
#include "../tests/servers/sshd/sshdfixture.h"

#include "core/update/installationverify.h"
#include "core/update/scpconnector.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <libssh/libssh.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Compares two parts of the update check with command line tools doing the same work. main() first
// prepares a private home, key and sshd, then fetches one random file alternately with
// ScpConnector and sftp. After that it fills an installation folder with random files, and
// verifyInstallation() and sha256sum take turns checking it against one manifest.
// writeRandomFile() supplies the data for both halves, and the medians of the collected times give
// the printed ratios. A failed run is reported on stderr while the measuring goes on.
constexpr qint64 kMegabyte = 1 << 20;
constexpr qint64 kTransferMegabytes = 200;
constexpr int kVerifyFiles = 30;
// Has to be a multiple of kVerifyFiles: the size of each file comes from an integer division, 300
// / 30 = 10, and a remainder would make the files smaller in total than the printed figure.
constexpr qint64 kVerifyMegabytes = 300;

// Hashes each block as it is written, so the digest needs no second read of the file. The block is
// refilled every time, with 1,048,576 / 4 = 262,144 random words. The file is closed on return, so
// callers can hand the path to another process at once.
QByteArray writeRandomFile(const QString &path, qint64 megabytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QByteArray block(kMegabyte, Qt::Uninitialized);
    for (qint64 i = 0; i < megabytes; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        file.write(block);
        digest.addData(block);
    }
    return digest.result().toHex();
}

// Works on a copy, so the caller's order of runs is kept. It needs at least one value; for an even
// count it takes the upper of the two middle ones, index 2 of 4.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The clock starts before the process does, so the tool's start-up is part of its time. There is
// no time limit, which means the program must not wait for input.
double timedProcess(const QString &program, const QStringList &arguments, const QString &workingDir = QString())
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    process.waitForFinished(-1);
    if (process.exitCode() != 0)
        std::fprintf(stderr, "%s failed with %d\n", qPrintable(program), process.exitCode());
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    // The known hosts and the key live in a home of their own.
    qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    QDir().mkpath(dir.filePath(QStringLiteral("home/.ssh")));
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    const QStringList args = app.arguments();
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    // Index 0 is the program name, so only a later position counts as the option. "--runs 5" gives
    // 5, a value that is no number becomes 0 and is raised to 1, and a missing value leaves 3. At
    // least one run is guaranteed, which median() relies on.
    const int runs = runsAt > 0 && runsAt + 1 < args.size() ? qMax(1, args.at(runsAt + 1).toInt()) : 3;
    // Sets up libssh's global state on the main thread before the first connector runs.
    ssh_init();

    const QString key = dir.filePath(QStringLiteral("home/.ssh/id_bench"));
    // The key pair must exist before the server starts, because its public half is handed over in
    // the options. Only sftp logs in with it; ScpConnector uses the password.
    QProcess::execute(QStringLiteral("ssh-keygen"), {"-q", "-t", "ed25519", "-N", "", "-f", key});
    SshdFixture sshd;
    SshdFixture::Options options;
    options.serverFolders = true;
    options.authorizedKey = key + QStringLiteral(".pub");
    QString error;
    if (!sshd.start(dir.filePath(QStringLiteral("sshd")), options, &error)) {
        std::fprintf(stderr, "sshd: %s\n", qPrintable(error));
        return 1;
    }
    const QString knownHosts = dir.filePath(QStringLiteral("home/.ssh/known_hosts"));
    // The host key line is asked for after the server has started and must be on disk before the
    // first client connects. The explicit close() flushes it, since the QFile object itself lives
    // until the end of main().
    QFile hosts(knownHosts);
    hosts.open(QIODevice::WriteOnly);
    hosts.write(sshd.knownHostLine());
    hosts.close();
    const QString remoteName = QStringLiteral("bench-transfer.bin");
    writeRandomFile(sshd.srvProgramDir() + remoteName, kTransferMegabytes);
    // The file belongs to the account running the benchmark, while both clients log in as the
    // fixture's test user, who needs the read permission for others.
    QFile::setPermissions(sshd.srvProgramDir() + remoteName, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString localDir = dir.filePath(QStringLiteral("fetched"));
    QDir().mkpath(localDir);

    std::vector<double> connectorMs;
    std::vector<double> sftpMs;
    for (int run = 0; run < runs; ++run) {
        // Each run starts without a local copy, so it has to fetch the whole file again.
        QFile::remove(localDir + QLatin1Char('/') + remoteName);
        NYX::ScpConnector connector(SshdFixture::user(), SshdFixture::password(), QStringLiteral("127.0.0.1"),
                                    remoteName);
        connector.setPort(sshd.port());
        connector.setRemoteDir(sshd.srvProgramDir());
        connector.setLocalDir(localDir);
        // Creating and configuring the connector is left out of the time; connecting, logging in
        // and transferring are in it. wait() blocks until the connector has finished, so its
        // results can be read afterwards.
        QElapsedTimer clock;
        clock.start();
        connector.start();
        connector.wait();
        connectorMs.push_back(clock.nsecsElapsed() / 1e6);
        // Checks the amount as well as the exit code: 200 x 1,048,576 = 209,715,200 bytes are
        // expected.
        if (connector.exitCode() != 0 || connector.bytesDone() != kTransferMegabytes * kMegabyte)
            std::fprintf(stderr, "ScpConnector: exit %d, %lld bytes: %s\n", connector.exitCode(),
                         static_cast<long long>(connector.bytesDone()), qPrintable(connector.errorText()));

        const QString sftpCopy = localDir + QStringLiteral("/sftp-copy.bin");
        QFile::remove(sftpCopy);
        // BatchMode makes sftp fail instead of prompting, which would block the unlimited wait.
        // The known hosts file is named explicitly because OpenSSH takes the home folder from the
        // account database and not from HOME.
        sftpMs.push_back(timedProcess(
            QStringLiteral("sftp"),
            {"-q", "-P", QString::number(sshd.port()), "-i", key, "-o", "BatchMode=yes", "-o",
             "UserKnownHostsFile=" + knownHosts, QStringLiteral("%1@127.0.0.1:%2%3").arg(SshdFixture::user(),
                                                                                            sshd.srvProgramDir(), remoteName),
             sftpCopy}));
    }
    const double connector = median(connectorMs);
    const double sftp = median(sftpMs);
    const double mb = double(kTransferMegabytes);

    // The installation check: 30 files of 10 MB and their manifest.
    const QString install = dir.filePath(QStringLiteral("install"));
    QDir().mkpath(install);
    QByteArray manifest;
    for (int n = 0; n < kVerifyFiles; ++n) {
        const QString name = QStringLiteral("lib/part%1.so").arg(n);
        QDir().mkpath(QFileInfo(install + QLatin1Char('/') + name).absolutePath());
        // One line in the format of sha256sum: the hex digest, two spaces and the path relative to
        // the installation folder.
        manifest += writeRandomFile(install + QLatin1Char('/') + name, kVerifyMegabytes / kVerifyFiles) + "  " +
                    name.toUtf8() + '\n';
    }
    QFile manifestFile(install + QStringLiteral("/manifest.sha256"));
    manifestFile.open(QIODevice::WriteOnly);
    manifestFile.write(manifest);
    manifestFile.close();
    std::vector<double> verifyMs;
    std::vector<double> sha256sumMs;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const NYX::VerifyResult result = NYX::verifyInstallation(install);
        verifyMs.push_back(clock.nsecsElapsed() / 1e6);
        // The count is compared too, so a check that covered fewer than the 30 files does not pass
        // unnoticed.
        if (!result.intact() || result.filesChecked != kVerifyFiles)
            std::fprintf(stderr, "verifyInstallation: %d files, not intact: %s\n", result.filesChecked,
                         qPrintable(result.error));
        // Runs inside the installation folder, as the names in the manifest are relative to it.
        sha256sumMs.push_back(timedProcess(QStringLiteral("sha256sum"), {"-c", "--quiet", "manifest.sha256"}, install));
    }
    const double verify = median(verifyMs);
    const double sha256sum = median(sha256sumMs);

    // Times are in milliseconds, so 200 MB in 500 ms print as 200 x 1000 / 500 = 400 MB/s. The
    // speed ratio divides the time of sftp by that of the connector: 400 ms against 500 ms gives
    // 0.80, and higher is better.
    std::printf("SFTP transfer of %lld MB from a loopback sshd, median of %d runs:\n"
                "  ScpConnector  %8.0f ms  %6.1f MB/s\n"
                "  sftp          %8.0f ms  %6.1f MB/s\n"
                "  speed ratio %.2f (target at least 0.8)\n",
                static_cast<long long>(kTransferMegabytes), runs, connector, mb * 1000 / connector, sftp,
                mb * 1000 / sftp, sftp / connector);
    // Here the ratio is of times, with the tool's time below the line, so lower is better: 450 ms
    // against 400 ms gives 1.13.
    std::printf("installation check of %lld MB in %d files, median of %d runs:\n"
                "  verifyInstallation  %8.0f ms\n"
                "  sha256sum -c        %8.0f ms\n"
                "  time ratio %.2f (target at most 1.2)\n",
                static_cast<long long>(kVerifyMegabytes), kVerifyFiles, runs, verify, sha256sum, verify / sha256sum);
    return 0;
}
