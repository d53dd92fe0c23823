/*
 * Follows an incident from reportIncident to the file in the pending folder and on to the HTTP
 * post of a JSON record. Local HttpRecorder servers play the intake, and the captured "[INCIDENT]"
 * lines on stderr tell the tests when a post has succeeded or failed. The file is written before
 * reportIncident returns, while posting needs the event loop and tries the configured addresses in
 * order until one accepts. The token, the session start and the user and server names last for the
 * whole process, so the order of the tests matters. The remaining tests cover the contact notice
 * and the sources of the deployment settings.
 */
#include "core/build/buildversion.h"
#include "core/incident/deploymentsettings.h"
#include "core/incident/incidentposter.h"
#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlog.h"

#include "support/httprecorder.h"
#include "support/stderrcapture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstring>

namespace {

// The test binary starts itself with this option, and main() then reports an incident without
// creating an application object.
const char kWithoutApplicationOption[] = "--report-without-application";

// The value expected in the X-Intake-Token header. It is also searched for in the captured log,
// where it must not appear.
const QByteArray kToken("0123456789abcdef0123456789abcdef0123456789abcdef");
const QString kIntakePath = QStringLiteral("/incident.php");

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ends in a slash; the poster appends "incident.php" to such a base, which gives kIntakePath on
// the server.
QString baseOf(const HttpRecorder &server)
{
    return server.url(QStringLiteral("/")).toString();
}

// The order of the list is the order in which the addresses are tried. A change takes effect with
// the next incident, which everyAddressFailingEndsThePoster relies on.
void pointIntakeAt(const QStringList &bases)
{
    qputenv("NYX_INCIDENT_URLS", bases.join(QLatin1Char(',')).toUtf8());
}

// The path named by the "[INCIDENT] wrote <path>" line.
QString writtenPath(const StderrCapture &capture)
{
    // The last matching line counts, so after several incidents this is the path of the newest
    // one. Without such a line the path is empty.
    const QList<QByteArray> lines = capture.linesContaining("[INCIDENT] wrote ");
    return lines.isEmpty() ? QString()
                           : QString::fromLocal8Bit(lines.last().mid(int(strlen("[INCIDENT] wrote "))));
}

QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// Compared as an exact set, so a field added to or removed from the record has to be changed here
// too. The field session_age_s is missing on purpose, because it appears only after
// noteSessionStart.
const QStringList kRecordKeys = [] {
    QStringList keys{"kind",     "pcName",   "version", "ts",       "user",        "server", "qt_version",
                     "qt_build", "platform", "arch",    "build_id", "install_dir", "detail"};
    keys.sort();
    return keys;
}();

} // namespace

class TestIncident : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    // Runs first: the session start is noted later and cannot be unset.
    void recordFieldsBeforeAndAfterSessionStart();
    void cleanIncidentKind_data();
    void cleanIncidentKind();
    void userAndServerKeepNonEmptyValues();
    void detailTruncation_data();
    void detailTruncation();
    void incidentsOfOneSecondGetTheirOwnFiles();
    void failedAddressHandsOverToTheNext_data();
    void failedAddressHandsOverToTheNext();
    void silentAddressIsAbandonedAfterTheLimit();
    void attemptLimitDefaultsTo15Seconds();
    void everyAddressFailingEndsThePoster();
    void unwritableFileStopsTheIncident();
    void noAddressesMeansFileOnly();
    void incidentFromWorkerThreadIsPostedByGuiThread();
    void incidentBeforeTheApplicationIsFiledOnly();
    void passwordsNeverLeaveInFileOrPost();
    void contactNoticeIsFormEncoded();
    void deploymentSettingsSources();
    void deploymentSettingsAcceptedAddresses_data();
    void deploymentSettingsAcceptedAddresses();
};

void TestIncident::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    // The token is read once per process, on the first post.
    qputenv("NYX_INCIDENT_TOKEN", kToken);
    // A limit inherited from the calling environment would replace the default that
    // attemptLimitDefaultsTo15Seconds expects.
    qunsetenv("NYX_INCIDENT_TIMEOUT_MS");
}

void TestIncident::init()
{
    // Without addresses nothing is posted, so a test that needs a server has to set its address
    // itself after this.
    qunsetenv("NYX_INCIDENT_URLS");
    qunsetenv("NYX_CONTACT_URL");
    // Zero removes the limit set by an earlier test and brings back the normal one.
    NYX::IncidentPoster::setAttemptTimeoutMsForTesting(0);
}

void TestIncident::recordFieldsBeforeAndAfterSessionStart()
{
    const QJsonObject before =
        NYX::buildIncidentRecord(QStringLiteral("selftest"), QStringLiteral("detail text"));
    QCOMPARE(sortedKeys(before), kRecordKeys);
    QCOMPARE(before.value("kind").toString(), QStringLiteral("selftest"));
    // Written out here, while failedAddressHandsOverToTheNext compares with NYX::clientVersion, so
    // a new client version needs a change on this line.
    QCOMPARE(before.value("version").toString(), QStringLiteral("5.1.166"));
    // qVersion() names the Qt library in use at run time and QT_VERSION_STR the one compiled
    // against. The two can differ, so the record keeps both.
    QCOMPARE(before.value("qt_version").toString(), QString::fromLatin1(qVersion()));
    QCOMPARE(before.value("qt_build").toString(), QStringLiteral(QT_VERSION_STR));
    QCOMPARE(before.value("install_dir").toString(), QCoreApplication::applicationDirPath());
    QCOMPARE(before.value("build_id").toString(), QString()); // no versions.xml beside the test
    // User and server are empty only as long as no test has set them, which is another reason for
    // this test to run first.
    QCOMPARE(before.value("user").toString(), QString());
    QCOMPARE(before.value("server").toString(), QString());
    QCOMPARE(before.value("detail").toString(), QStringLiteral("detail text"));
    QVERIFY(!before.value("pcName").toString().isEmpty());
    QVERIFY(!before.value("arch").toString().isEmpty());
    // The time has whole seconds and carries neither a fraction nor a zone suffix.
    static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$)"));
    QVERIFY(stamp.match(before.value("ts").toString()).hasMatch());

    NYX::noteSessionStart();
    const QJsonObject after = NYX::buildIncidentRecord(QStringLiteral("selftest"), QString());
    QStringList withAge = kRecordKeys;
    withAge += QStringLiteral("session_age_s");
    withAge.sort();
    QCOMPARE(sortedKeys(after), withAge);
    const QJsonValue age = after.value("session_age_s");
    QVERIFY(age.isDouble());
    // toInteger() gives 0 for a number with a fraction, so equality shows that the age is in whole
    // seconds.
    QCOMPARE(age.toDouble(), double(age.toInteger()));
    QVERIFY(age.toInteger() >= 0);
}

void TestIncident::cleanIncidentKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cleaned");
    // Only ASCII letters and digits survive the cleaning, in their original case and order; digits
    // at the start are fine.
    QTest::newRow("kept") << "4glabort"
                          << "4glabort";
    QTest::newRow("blank and exclamation mark") << "input freeze!"
                                                << "inputfreeze";
    // When nothing is left, a fixed word takes over, so the kind is never empty in the record or
    // in a file name.
    QTest::newRow("only punctuation") << "!?-_."
                                      << "incident";
    QTest::newRow("empty") << ""
                           << "incident";
    // The two letters ö and ß are removed and not transcribed: "Größe-Fehler" loses them and the
    // hyphen and becomes "GreFehler".
    QTest::newRow("non-ASCII letters go") << "Größe-Fehler"
                                          << "GreFehler";
    // The kind becomes part of a file name, so dots and slashes that could lead out of the pending
    // folder have to go.
    QTest::newRow("no path escapes") << "../../etc/passwd"
                                     << "etcpasswd";
}

void TestIncident::cleanIncidentKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, cleaned);
    QCOMPARE(NYX::cleanIncidentKind(kind), cleaned);
}

void TestIncident::userAndServerKeepNonEmptyValues()
{
    NYX::setIncidentUserAndServer(QStringLiteral("bob"), QStringLiteral("erp1"));
    // An empty argument leaves the stored value alone: "bob" stays while the server changes to
    // "erp2". The call with "alice" below shows the reverse.
    NYX::setIncidentUserAndServer(QString(), QStringLiteral("erp2"));
    QJsonObject record = NYX::buildIncidentRecord(QStringLiteral("x"), QString());
    QCOMPARE(record.value("user").toString(), QStringLiteral("bob"));
    QCOMPARE(record.value("server").toString(), QStringLiteral("erp2"));
    NYX::setIncidentUserAndServer(QStringLiteral("alice"), QString());
    record = NYX::buildIncidentRecord(QStringLiteral("x"), QString());
    QCOMPARE(record.value("user").toString(), QStringLiteral("alice"));
    QCOMPARE(record.value("server").toString(), QStringLiteral("erp2"));
}

void TestIncident::detailTruncation_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("truncated");
    QTest::newRow("empty") << 0 << false;
    // 60000 is the last length that is kept whole; one unit more brings the cut and the marker.
    QTest::newRow("exactly 60000") << 60000 << false;
    QTest::newRow("60001") << 60001 << true;
    QTest::newRow("far longer") << 200000 << true;
}

void TestIncident::detailTruncation()
{
    QFETCH(int, length);
    QFETCH(bool, truncated);
    // UTF-16 code units count: a character outside the BMP is two of them.
    QString text(length, QLatin1Char('x'));
    // Puts a surrogate pair into the last two units; the empty row has no room for it. With length
    // 60001 the pair sits at indexes 59999 and 60000, so the cut falls between its halves. With
    // length 60000 it ends exactly at the limit and stays whole.
    if (length >= 2)
        text.replace(length - 2, 2, QString::fromUtf8("\xF0\x9F\x98\x80"));

    const QString detail = NYX::buildIncidentRecord(QStringLiteral("x"), text).value("detail").toString();
    if (truncated)
        QCOMPARE(detail, text.left(60000) + QStringLiteral("\n...[truncated]"));
    else
        QCOMPARE(detail, text);
}

void TestIncident::incidentsOfOneSecondGetTheirOwnFiles()
{
    QTemporaryDir folder;
    // A fixed time makes the names predictable and puts every file of this part into the same
    // second.
    const QDateTime when(QDate(2026, 12, 21), QTime(10, 15, 0));
    const QString first = NYX::incidentFilePath(folder.path(), QStringLiteral("crash"), when);
    QCOMPARE(first, folder.filePath(QStringLiteral("crash_20261221_101500.log")));
    // Creating an empty file is enough, because a name is taken as soon as a file with it exists.
    // The second name gets "_2" and the third "_3".
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = NYX::incidentFilePath(folder.path(), QStringLiteral("crash"), when);
    QCOMPARE(second, folder.filePath(QStringLiteral("crash_20261221_101500_2.log")));
    QFile(second).open(QIODevice::WriteOnly);
    QCOMPARE(NYX::incidentFilePath(folder.path(), QStringLiteral("crash"), when),
             folder.filePath(QStringLiteral("crash_20261221_101500_3.log")));
    // Counting is per kind: another kind in the same second starts without a number.
    QCOMPARE(NYX::incidentFilePath(folder.path(), QStringLiteral("other"), when),
             folder.filePath(QStringLiteral("other_20261221_101500.log")));

    // Filed back to back (mostly within one second), both reports survive with their own text.
    StderrCapture capture;
    // No addresses are set here, so both incidents end as files and no post can interfere.
    NYX::reportIncident(QStringLiteral("burst"), QStringLiteral("one"));
    NYX::reportIncident(QStringLiteral("burst"), QStringLiteral("two"));
    const QList<QByteArray> lines = capture.linesContaining("[INCIDENT] wrote ");
    QCOMPARE(lines.size(), 2);
    const QString firstPath = QString::fromLocal8Bit(lines.at(0).mid(int(strlen("[INCIDENT] wrote "))));
    const QString secondPath = QString::fromLocal8Bit(lines.at(1).mid(int(strlen("[INCIDENT] wrote "))));
    // The two paths must differ even though kind and time may be the same; otherwise the second
    // report would overwrite the first.
    QVERIFY(firstPath != secondPath);
    QCOMPARE(QFileInfo(firstPath).absolutePath(),
             NYX::writableTmpDir() + QStringLiteral("/pending-incident"));
    QCOMPARE(readAll(firstPath), QByteArray("one"));
    QCOMPARE(readAll(secondPath), QByteArray("two"));
    static const QRegularExpression name(QStringLiteral(R"(^burst_\d{8}_\d{6}(_\d+)?\.log$)"));
    QVERIFY(name.match(QFileInfo(firstPath).fileName()).hasMatch());
}

void TestIncident::failedAddressHandsOverToTheNext_data()
{
    QTest::addColumn<QStringList>("firstServer"); // arguments of the first server; empty: a closed port
    QTest::addColumn<QByteArray>("failure");      // the failed line names this
    QTest::newRow("status 500") << QStringList{"--status", "500"} << QByteArray("http=500)");
    QTest::newRow("status 404") << QStringList{"--status", "404"} << QByteArray("http=404)");
    // A 302 counts as a failure like any other status that is not a success, and the next address
    // is tried.
    QTest::newRow("redirect not followed") << QStringList{"--status", "302"} << QByteArray("http=302)");
    // Error 1 is QNetworkReply::ConnectionRefusedError; no response arrived, so the HTTP status is
    // 0.
    QTest::newRow("closed port") << QStringList{} << QByteArray("(neterr=1 http=0)");
}

void TestIncident::failedAddressHandsOverToTheNext()
{
    QFETCH(QStringList, firstServer);
    QFETCH(QByteArray, failure);
    // Makes session_age_s part of the record even if this test is run on its own.
    NYX::noteSessionStart();

    // Started before the first server, which needs this address for its own arguments.
    HttpRecorder second;
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    HttpRecorder first;
    // A redirect points at the second address: followed, it would bring a second request there.
    QVERIFY2(first.start(firstServer + QStringList{"--body", second.url(kIntakePath).toString()}),
             qPrintable(first.errorString()));
    // Taken while the server runs, since the address is still needed after it has stopped.
    const QString firstBase = baseOf(first);
    // Starting and then stopping the server yields an address on which nothing listens any more,
    // so the connection is refused.
    if (firstServer.isEmpty())
        first.stop();
    pointIntakeAt({firstBase, baseOf(second)});
    NYX::setIncidentUserAndServer(QStringLiteral("bob"), QStringLiteral("erp.example"));

    // Has to exist before the incident is reported, because the "wrote" line appears during that
    // call.
    StderrCapture capture;
    const QString text = QStringLiteral("NYX5 SELF TEST\nwhat    : posting\nümlaut  : ä\n");
    // The blank in the kind is removed on the way, so the record below carries "selftest". The
    // umlauts check that the text survives as UTF-8 in both the file and the post.
    NYX::reportIncident(QStringLiteral("self test"), text);
    const QString path = writtenPath(capture);
    // Checked before anything waits for the network: the file must exist as soon as reportIncident
    // returns.
    QVERIFY(QFile::exists(path));
    QCOMPARE(QString::fromUtf8(readAll(path)), text);

    QVERIFY(capture.waitForLines("[INCIDENT] central POST ok via "));
    const QList<QByteArray> failed = capture.linesContaining("[INCIDENT] central POST failed");
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.at(0).contains(failure), failed.at(0).constData());
    // The line names the full address that failed, and its ending tells that another address
    // follows.
    QVERIFY(failed.at(0).endsWith(" via " + (firstBase + QStringLiteral("incident.php")).toUtf8() +
                                  " -> next URL"));
    const QList<QByteArray> ok = capture.linesContaining("[INCIDENT] central POST ok via ");
    QCOMPARE(ok.size(), 1);
    QCOMPARE(ok.at(0), "[INCIDENT] central POST ok via " + second.url(kIntakePath).toString().toUtf8());

    // Kept in a variable because the request below is a reference into this list.
    const QList<HttpRecorder::Request> received = second.requests();
    QCOMPARE(received.size(), 1);
    const HttpRecorder::Request &request = received.at(0);
    QCOMPARE(request.method, QStringLiteral("POST"));
    QCOMPARE(request.path, kIntakePath);
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("X-Intake-Token"), kToken);
    // The stopped server received nothing. In the other rows both addresses must get the same
    // bytes and the same token, so a failed attempt does not alter the record.
    if (!firstServer.isEmpty()) {
        QCOMPARE(first.requests().size(), 1);
        QCOMPARE(first.requests().at(0).body, request.body);
        QCOMPARE(first.requests().at(0).header("X-Intake-Token"), kToken);
    }

    QJsonParseError error;
    const QJsonObject record = QJsonDocument::fromJson(request.body, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(!request.body.contains('\n')); // compact
    QStringList expectedKeys = kRecordKeys;
    expectedKeys += QStringLiteral("session_age_s");
    expectedKeys.sort();
    QCOMPARE(sortedKeys(record), expectedKeys);
    QCOMPARE(record.value("kind").toString(), QStringLiteral("selftest"));
    QCOMPARE(record.value("detail").toString(), text);
    QCOMPARE(record.value("user").toString(), QStringLiteral("bob"));
    QCOMPARE(record.value("server").toString(), QStringLiteral("erp.example"));
    QCOMPARE(record.value("version").toString(), QString::fromLatin1(NYX::clientVersion));
}

void TestIncident::silentAddressIsAbandonedAfterTheLimit()
{
    HttpRecorder silent;
    // This server takes the request but does not answer it, so only the time limit can end the
    // attempt.
    QVERIFY2(silent.start({"--hang"}), qPrintable(silent.errorString()));
    HttpRecorder answering;
    QVERIFY2(answering.start(), qPrintable(answering.errorString()));
    pointIntakeAt({baseOf(silent), baseOf(answering)});
    // Shortens the wait to 300 ms; with the default limit the test would sit here for 15 seconds.
    NYX::IncidentPoster::setAttemptTimeoutMsForTesting(300);

    StderrCapture capture;
    NYX::reportIncident(QStringLiteral("inputfreeze"), QStringLiteral("stuck"));
    QVERIFY(capture.waitForLines("[INCIDENT] central POST ok via "));
    QCOMPARE(silent.requests().size(), 1);
    // Error 5 is QNetworkReply::OperationCanceledError, the result of an aborted request. The
    // status is 0 because no response had arrived.
    QCOMPARE(capture.linesContaining("[INCIDENT] central POST failed"),
             QList<QByteArray>{"[INCIDENT] central POST failed (neterr=5 http=0) via " +
                               silent.url(kIntakePath).toString().toUtf8() + " -> next URL"});
    QCOMPARE(answering.requests().size(), 1);
}

void TestIncident::attemptLimitDefaultsTo15Seconds()
{
    QCOMPARE(NYX::incidentPostTimeoutMs, 15000);
    QCOMPARE(NYX::IncidentPoster::attemptTimeoutMs(), 15000);
    // The variable is read again on each call, so a change takes effect without a restart.
    qputenv("NYX_INCIDENT_TIMEOUT_MS", "250");
    QCOMPARE(NYX::IncidentPoster::attemptTimeoutMs(), 250);
    // Text that is not a number is ignored, and the default applies again.
    qputenv("NYX_INCIDENT_TIMEOUT_MS", "soon");
    QCOMPARE(NYX::IncidentPoster::attemptTimeoutMs(), 15000);
    qunsetenv("NYX_INCIDENT_TIMEOUT_MS");
    NYX::IncidentPoster::setAttemptTimeoutMsForTesting(40);
    QCOMPARE(NYX::IncidentPoster::attemptTimeoutMs(), 40);
    // Zero means "no override" and not "no time", so the default of 15000 returns.
    NYX::IncidentPoster::setAttemptTimeoutMsForTesting(0);
    QCOMPARE(NYX::IncidentPoster::attemptTimeoutMs(), 15000);
}

void TestIncident::everyAddressFailingEndsThePoster()
{
    HttpRecorder a;
    HttpRecorder b;
    HttpRecorder good;
    QVERIFY(a.start({"--status", "500"}));
    QVERIFY(b.start({"--status", "503"}));
    QVERIFY(good.start());
    pointIntakeAt({baseOf(a), baseOf(b)});

    StderrCapture capture;
    NYX::reportIncident(QStringLiteral("updatefail"), QStringLiteral("first"));
    // Two lines mean that both addresses have been tried, one failure for each.
    QVERIFY(capture.waitForLines("[INCIDENT] central POST failed", 2));
    // Read now, because the second incident logs a path of its own and writtenPath returns the
    // last one.
    const QString path = writtenPath(capture);

    // A later incident to a working address arrives; the given-up one is not tried again meanwhile.
    pointIntakeAt({baseOf(good)});
    NYX::reportIncident(QStringLiteral("updatefail"), QStringLiteral("second"));
    QVERIFY(capture.waitForLines("[INCIDENT] central POST ok via "));
    // Still one request for each failing server after the second incident has gone through, so the
    // first incident was not retried.
    QCOMPARE(a.requests().size(), 1);
    QCOMPARE(b.requests().size(), 1);
    QCOMPARE(capture.linesContaining("[INCIDENT] central POST failed").size(), 2);
    QVERIFY(QFile::exists(path)); // the file stays pending
}

void TestIncident::unwritableFileStopsTheIncident()
{
    HttpRecorder server;
    QVERIFY(server.start());
    pointIntakeAt({baseOf(server)});

    // A plain file where the folder belongs: nothing can be written below it, not even by root.
    const QString folder = NYX::pendingIncidentDir();
    // Files left by earlier tests go with the folder, since a plain file cannot take its name
    // while it exists.
    QVERIFY(QDir(folder).removeRecursively());
    {
        // The inner scope closes the file; it stays on disk and blocks the folder's name.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    StderrCapture capture;
    NYX::reportIncident(QStringLiteral("settingsfail"), QStringLiteral("not posted"));
    const QList<QByteArray> cannot = capture.linesContaining("[INCIDENT] cannot write ");
    QCOMPARE(cannot.size(), 1);
    QVERIFY(cannot.at(0).contains("/pending-incident/settingsfail_"));
    // The failure is reported with its own line and without a "wrote" line, so writtenPath cannot
    // return a path that does not exist.
    QVERIFY(capture.linesContaining("[INCIDENT] wrote").isEmpty());

    // Once the blocking file is gone, the next incident has to create the folder again by itself.
    QVERIFY(QFile::remove(folder));
    NYX::reportIncident(QStringLiteral("settingsfail"), QStringLiteral("posted"));
    QVERIFY(capture.waitForLines("[INCIDENT] central POST ok via "));
    const QList<HttpRecorder::Request> received = server.requests();
    // Exactly one request, carrying the second text: an incident that could not be filed is not
    // posted either.
    QCOMPARE(received.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(received.at(0).body).object().value("detail").toString(),
             QStringLiteral("posted"));
}

void TestIncident::noAddressesMeansFileOnly()
{
    StderrCapture capture;
    NYX::reportIncident(QStringLiteral("geomloop"), QStringLiteral("kept locally"));
    QCOMPARE(readAll(writtenPath(capture)), QByteArray("kept locally"));
    // Gives queued work a chance to run, so the missing "central POST" line is not just the result
    // of an idle event loop.
    QCoreApplication::processEvents();
    QVERIFY(capture.linesContaining("central POST").isEmpty());
}

void TestIncident::incidentFromWorkerThreadIsPostedByGuiThread()
{
    HttpRecorder server;
    QVERIFY(server.start());
    pointIntakeAt({baseOf(server)});

    StderrCapture capture;
    // The function runs on the worker thread, which has no event loop of its own and ends right
    // after the report.
    QThread *worker = QThread::create([] {
        NYX::reportIncident(QStringLiteral("commanddropped"), QStringLiteral("from the protocol thread"));
    });
    worker->start();
    // Blocks the GUI thread without running its event loop, so no post can start before the checks
    // below.
    QVERIFY(worker->wait(10000));
    delete worker;
    // The file is written on the calling thread, before the GUI thread has run anything.
    QCOMPARE(readAll(writtenPath(capture)), QByteArray("from the protocol thread"));
    QVERIFY(server.requests().isEmpty());

    // The worker is gone; only the GUI thread's event loop can carry the post now.
    QVERIFY(capture.waitForLines("[INCIDENT] central POST ok via "));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(QJsonDocument::fromJson(server.requests().at(0).body).object().value("kind").toString(),
             QStringLiteral("commanddropped"));
}

void TestIncident::incidentBeforeTheApplicationIsFiledOnly()
{
    HttpRecorder server;
    QVERIFY(server.start());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets a working address, so the missing application object is the only thing that
    // keeps it from posting.
    environment.insert(QStringLiteral("NYX_INCIDENT_URLS"), baseOf(server));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kWithoutApplicationOption)});
    QVERIFY(child.waitForFinished(30000));
    // The report must neither crash nor fail: main() returns 0 after it.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(errors.contains("[INCIDENT] wrote "), errors.constData());
    QVERIFY2(errors.contains("[INCIDENT] central POST skipped (no application object yet)"),
             errors.constData());
    QVERIFY(server.requests().isEmpty());
}

void TestIncident::passwordsNeverLeaveInFileOrPost()
{
    HttpRecorder server;
    QVERIFY(server.start());
    pointIntakeAt({baseOf(server)});

    StderrCapture capture;
    // The password appears twice, as a quoted attribute and as a plain key=value pair, and both
    // forms have to be masked.
    NYX::reportIncident(QStringLiteral("4glerror"),
                        QStringLiteral("NYX 4GL ERROR\n<- <LOGIN USER=\"bob\" PASSWORD=\"hunter2\"/>\n"
                                       "ssh user=bob password=hunter2\n"));
    // The request can be inspected only after the post has arrived, because reading the first
    // entry of an empty list would fail.
    QVERIFY(capture.waitForLines("[INCIDENT] central POST ok via "));
    const QByteArray file = readAll(writtenPath(capture));
    QVERIFY(file.contains("PASSWORD=\"***\""));
    QVERIFY(!file.contains("hunter2"));
    QVERIFY(!server.requests().at(0).body.contains("hunter2"));
    // The token travels in its header only, never in a log line.
    QVERIFY(!capture.text().contains(kToken));
}

void TestIncident::contactNoticeIsFormEncoded()
{
    HttpRecorder server;
    QVERIFY(server.start());
    qputenv("NYX_CONTACT_URL", server.url(QStringLiteral("/contact.php")).toString().toUtf8());

    NYX::postContactNotice(QStringLiteral("Style missing: a&b=c"), QStringLiteral("Größe ~*-._ 100%\nend"));
    // Waits on the server itself and not on a log line, as the other tests do.
    QVERIFY(server.waitForRequests(1));
    const HttpRecorder::Request request = server.requests().at(0);
    QCOMPARE(request.method, QStringLiteral("POST"));
    QCOMPARE(request.path, QStringLiteral("/contact.php"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The intake token belongs to the intake addresses only and must not go out with a contact
    // notice.
    QVERIFY(!request.hasHeader("X-Intake-Token"));
    // Form encoding in detail: blanks become "+", ö becomes its two UTF-8 bytes %C3%B6, "~"
    // becomes %7E and the line break %0A, while "*", "-", "." and "_" stay. The body starts with
    // "&".
    QCOMPARE(request.body, QByteArray("&subject=Style+missing%3A+a%26b%3Dc"
                                      "&message=Gr%C3%B6%C3%9Fe+%7E*-._+100%25%0Aend"));
}

void TestIncident::deploymentSettingsSources()
{
    // The environment has priority over the file, so the token has to be unset for the ini value
    // to show. It is restored at the end, because init() does not set it again.
    const QByteArray savedToken = qgetenv("NYX_INCIDENT_TOKEN");
    qunsetenv("NYX_INCIDENT_TOKEN");
    QTemporaryDir program;
    {
        QSettings ini(program.filePath(QStringLiteral("deployment.ini")), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Deployment"));
        // The first address has no slash at the end and gets one when loaded; the second already
        // ends in one and is accepted as plain http because it points to the loopback address.
        ini.setValue(QStringLiteral("incidentIntakeBaseUrls"),
                     QStringList{"https://intake.example/nyx", "http://127.0.0.1:9/x/"});
        ini.setValue(QStringLiteral("incidentIntakeToken"), QStringLiteral("ini-token"));
        ini.setValue(QStringLiteral("contactNoticeUrl"),
                     QStringLiteral("https://intake.example/contact.php"));
    }
    NYX::DeploymentSettings settings = NYX::DeploymentSettings::load(program.path());
    // The remote-support and VPN keys are empty unless a deployment sets them.
    for (const QString &value : {settings.remoteSupportServer(), settings.remoteSupportKey(),
                                 settings.remoteSupportDownloadUrl(), settings.vpnOperatorNetwork(),
                                 settings.vpnAgentProgram(), settings.vpnAgentInstallCommand()})
        QVERIFY(value.isEmpty());
    {
        // Opens the same file again and adds keys, so the values of the first block stay. The
        // inner scope matters in both blocks, since QSettings writes its pending values when it is
        // destroyed.
        QSettings ini(program.filePath(QStringLiteral("deployment.ini")), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Deployment"));
        // The blanks around the name are removed when the settings are loaded.
        ini.setValue(QStringLiteral("remoteSupportServer"), QStringLiteral(" rs.example "));
        ini.setValue(QStringLiteral("remoteSupportDownloadUrl"), QStringLiteral("http://dl.example/"));
        ini.setValue(QStringLiteral("vpnAgentInstallCommand"), QStringLiteral("pkexec apt-get install netbird"));
    }
    settings = NYX::DeploymentSettings::load(program.path());
    QCOMPARE(settings.remoteSupportServer(), QStringLiteral("rs.example"));
    QCOMPARE(settings.remoteSupportDownloadUrl(), QString()); // plain http elsewhere is dropped
    QCOMPARE(settings.vpnAgentInstallCommand(), QStringLiteral("pkexec apt-get install netbird"));
    QCOMPARE(settings.incidentIntakeBaseUrls(),
             (QStringList{"https://intake.example/nyx/", "http://127.0.0.1:9/x/"}));
    QCOMPARE(settings.incidentIntakeToken(), QByteArray("ini-token"));
    QCOMPARE(settings.contactNoticeUrl(), QStringLiteral("https://intake.example/contact.php"));

    // The native store overrides the file, key by key.
    QSettings native;
    native.beginGroup(QStringLiteral("Deployment"));
    // A single text with commas works as a list too. The plain http entry in the middle is
    // dropped, and the valid ones around it remain in order.
    native.setValue(QStringLiteral("incidentIntakeBaseUrls"),
                    QStringLiteral("https://one.example/, http://plain.example/, https://two.example/"));
    native.sync();
    settings = NYX::DeploymentSettings::load(program.path());
    QCOMPARE(settings.incidentIntakeBaseUrls(),
             (QStringList{"https://one.example/", "https://two.example/"}));
    // The native store sets only the addresses, so the token still comes from the file.
    QCOMPARE(settings.incidentIntakeToken(), QByteArray("ini-token"));

    // The environment overrides both; a variable set empty clears the value.
    qputenv("NYX_INCIDENT_TOKEN", "env-token");
    qputenv("NYX_CONTACT_URL", "");
    // The loopback address may also be written as IPv6 in brackets, with a port.
    qputenv("NYX_INCIDENT_URLS", "http://[::1]:8080/a/,https://three.example/");
    settings = NYX::DeploymentSettings::load(program.path());
    QCOMPARE(settings.incidentIntakeBaseUrls(),
             (QStringList{"http://[::1]:8080/a/", "https://three.example/"}));
    QCOMPARE(settings.incidentIntakeToken(), QByteArray("env-token"));
    QCOMPARE(settings.contactNoticeUrl(), QString());

    // An empty key removes the whole current group, so this has to come before endGroup;
    // afterwards it would clear the entire store.
    native.remove(QString());
    native.endGroup();
    native.sync();
    qputenv("NYX_INCIDENT_TOKEN", savedToken);
}

void TestIncident::deploymentSettingsAcceptedAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://intake.example/" << true;
    QTest::newRow("http loopback v4") << "http://127.0.0.1:8000/" << true;
    QTest::newRow("http loopback v6") << "http://[::1]:8000/" << true;
    QTest::newRow("http localhost") << "http://localhost/" << true;
    QTest::newRow("http elsewhere") << "http://intake.example/" << false;
    QTest::newRow("other scheme") << "ftp://intake.example/" << false;
    // The scheme alone is not enough: the three slashes leave the host empty.
    QTest::newRow("no host") << "https:///incident/" << false;
    QTest::newRow("not an address") << "intake" << false;
}

void TestIncident::deploymentSettingsAcceptedAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    QCOMPARE(NYX::DeploymentSettings::isAcceptedAddress(address), accepted);
}

// Written by hand in place of a QTEST macro, because the option has to be handled before an
// application object is created.
int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], kWithoutApplicationOption) == 0) {
        // Start-up may file an incident before the application object exists.
        NYX::reportIncident(QStringLiteral("crash"), QStringLiteral("early"));
        // Ends the child without running any test; the parent expects exit code 0.
        return 0;
    }
    QCoreApplication application(argc, argv);
    TestIncident test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_incident.moc"
