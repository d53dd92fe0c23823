/*
 * Checks the package download against a test server that can break connections, ignore ranges or
 * answer with an error. initTestCase fills one package with random bytes and keeps its SHA-256.
 * Each test then starts a server with its own options, lets download() run one transfer to its
 * end, and judges the gathered log, the outcome, the recorded requests and the target file.
 */
#include "core/updater/installersignature.h"
#include "core/updater/webpackagedownload.h"

#include "support/httprecorder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace NYX;

namespace {

// Has to stay above the 3,000,000 bytes after which the server breaks, and it appears again as a
// number in the expected log line.
constexpr qint64 kPackageSize = 10000000;
constexpr int kRetryMs = 50;
constexpr int kWaitMs = 60000;

// Outcome of one download. If completed is false and failure is empty, no signal came within
// kWaitMs.
struct Run
{
    QStringList log;
    bool completed = false;
    QString failure;
};

void download(const QUrl &url, const QString &target, WebPackageDownload &download, Run &run)
{
    download.setRetryDelay(kRetryMs);
    QObject::connect(&download, &WebPackageDownload::logLine, [&run](const QString &line) { run.log << line; });
    // Both spies are attached before start(), so a result that is signalled at once is not missed.
    QSignalSpy completed(&download, &WebPackageDownload::completed);
    QSignalSpy failed(&download, &WebPackageDownload::failed);
    download.start(url, target);
    QTRY_VERIFY_WITH_TIMEOUT(completed.count() + failed.count() > 0, kWaitMs);
    // Asks for exactly one signal, so a completion reported twice does not pass as success.
    run.completed = completed.count() == 1;
    if (!failed.isEmpty())
        run.failure = failed.first().first().toString();
}

QStringList matching(const QStringList &lines, const QString &part)
{
    return lines.filter(part);
}

} // namespace

class TestUpdaterDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_served.isValid() && m_local.isValid());
        QFile package(m_served.filePath("NYX5-Setup.exe"));
        QVERIFY(package.open(QIODevice::WriteOnly));
        QByteArray block(1 << 20, Qt::Uninitialized);
        // Writes blocks of 1,048,576 bytes: nine full ones make 9,437,184, and the tenth pass
        // writes the remaining 562,816. The random content matters, since a part that is repeated
        // or misplaced then changes the hash.
        for (qint64 written = 0; written < kPackageSize; written += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            package.write(block.constData(), qMin<qint64>(block.size(), kPackageSize - written));
        }
        package.close();
        // Taken after close(), when the buffered bytes are in the file.
        m_sha = fileSha256(package.fileName());
    }

    // Broken at 3,000,000 bytes: the next attempt asks for the rest and the file is the served one.
    void resumesWhereTheBreakLeft()
    {
        HttpRecorder server;
        QVERIFY2(server.start({"--files", m_served.path(), "--break-after", "3000000", "--break-count", "1"}),
                 qPrintable(server.errorString()));
        const QString target = m_local.filePath("resume.exe");
        WebPackageDownload web;
        QSignalSpy retries(&web, &WebPackageDownload::retryScheduled);
        Run run;
        download(server.url("/NYX5-Setup.exe"), target, web, run);
        QVERIFY2(run.completed, qPrintable(run.failure));
        const QList<HttpRecorder::Request> requests = server.requests();
        QCOMPARE(requests.size(), 2);
        QVERIFY(!requests.at(0).hasHeader("Range"));
        // The first 3,000,000 bytes have the offsets 0 to 2,999,999, so the rest starts at
        // 3000000. One more or less would lose or repeat a byte.
        QCOMPARE(requests.at(1).header("Range"), QByteArray("bytes=3000000-"));
        QCOMPARE(retries.count(), 1);
        // The signal carries the number of the coming attempt, not of the one that broke.
        QCOMPARE(retries.first().first().toInt(), 2);
        QVERIFY(run.log.contains("[DEBUG] Download vollstaendig: 10000000 Bytes"));
        QCOMPARE(fileSha256(target), m_sha);
    }

    // A server without ranges restarts at 0 once, with one warning; an unknown total is taken unchecked.
    void serverQuirks_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("expectedLine");
        QTest::newRow("no range") << QStringList{"--no-range"} << "[WARN] Resume nicht unterstuetzt (HTTP 200)";
        QTest::newRow("unknown total") << QStringList{"--unknown-total"} << "[WARN] Server nennt keine Groesse";
    }
    void serverQuirks()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, expectedLine);
        HttpRecorder server;
        QVERIFY(server.start(QStringList{"--files", m_served.path(), "--break-after", "3000000", "--break-count", "1"} + options));
        const QString target = m_local.filePath("quirk.exe");
        WebPackageDownload web;
        Run run;
        download(server.url("/NYX5-Setup.exe"), target, web, run);
        QVERIFY2(run.completed, qPrintable(run.failure));
        QCOMPARE(matching(run.log, expectedLine).size(), 1);
        // In the row "no range" this also shows that the restart drops the old bytes: keeping them
        // would give 3,000,000 + 10,000,000 bytes and another hash.
        QCOMPARE(fileSha256(target), m_sha);
    }

    // Every attempt breaks: four attempts, the last reason, no partial file left behind.
    void fourBreaksFail()
    {
        HttpRecorder server;
        QVERIFY(server.start({"--files", m_served.path(), "--break-after", "1000"}));
        const QString target = m_local.filePath("broken.exe");
        WebPackageDownload web;
        Run run;
        download(server.url("/NYX5-Setup.exe"), target, web, run);
        QVERIFY(!run.completed);
        QCOMPARE(web.attempts(), 4);
        QCOMPARE(server.requests().size(), 4);
        // Each attempt adds 1000 bytes before it breaks, so the fourth asks from 3000 and ends at
        // 4000, the number expected in the failure text.
        QCOMPARE(server.requests().at(3).header("Range"), QByteArray("bytes=3000-"));
        QVERIFY2(run.failure.contains("after 4000 bytes") || run.failure.startsWith("incomplete: 4000 of"),
                 qPrintable(run.failure));
        QCOMPARE(matching(run.log, "[WARN] Download abgebrochen").size(), 4);
        QVERIFY(!QFile::exists(target));
    }

    void httpErrorFails()
    {
        HttpRecorder server;
        QVERIFY(server.start({"--status", "404"}));
        const QString target = m_local.filePath("missing.exe");
        WebPackageDownload web;
        Run run;
        download(server.url("/NYX5-Setup.exe"), target, web, run);
        // 203 is Qt's ContentNotFoundError, the network error it reports for HTTP status 404.
        QVERIFY(run.failure.startsWith("network error 203"));
        QVERIFY(!QFile::exists(target));
    }

private:
    // Served and downloaded files have separate folders, so a target cannot overwrite the package.
    QTemporaryDir m_served;
    QTemporaryDir m_local;
    QString m_sha;
};

QTEST_GUILESS_MAIN(TestUpdaterDownload)
#include "tst_updaterdownload.moc"
