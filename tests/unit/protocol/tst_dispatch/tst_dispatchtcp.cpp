/*
 * Sends numbered envelopes for a program's pid over a loopback session and checks both ends: the
 * calls recorded by that program's controller and the reply lines the fake client receives. The
 * work arrives asynchronously, so slots wait with QTRY macros or waitForLines before they read
 * either side. Replies of the program itself are started by emitting fglFormResponse on its
 * controller. Each slot gets its own session from init, so reply lines are counted from zero.
 */
#include "core/incident/incidentreporter.h"
#include "core/settings/settingsini.h"
#include "protocol/dispatch/exchangefolder.h"

#include "dispatchcontroller.h"
#include "dispatchtests.h"
#include "fakefglclient.h"
#include "loopbacksession.h"
#include "protocol/xml/xmlnode.h"
#include "protocol/xml/xmltree.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using DispatchTest::readFile;

// The dispatcher on the whole road over a real loopback connection: listener, session, protocol worker,
// parser and adapter, and one recording controller per program on this (GUI) thread.
class TestDispatchTcp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startupEnvironmentSetsReplyEncoding();
    void fileRoundTrip();
    void programStopWithErrors();
    void frontcallsRightAfterAnEventReply();

private:
    // Can be null while no envelope of this pid has been handled yet, so slots wait for the
    // controller before they use it.
    DispatchController *controllerFor(int pid) const
    {
        return m_session->controllerFor<DispatchController>(pid);
    }
    void send(int id, int pid, const QByteArray &commands) { m_session->send(id, pid, commands); }

    // Owns the connection under test; m_link and m_client are taken from it and are not deleted
    // here.
    std::unique_ptr<LoopbackSession> m_session;
    LoopbackMainFrame *m_link = nullptr;
    FakeFglClient *m_client = nullptr;
    QString m_workingFolder;
};

namespace {

// Within this bound a reply the program waits for must have arrived.
constexpr int replyBoundMs = 1000;

// Digests keep a failed comparison readable: two short hex texts are printed instead of 112500
// bytes.
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A line that does not parse gives a warning with its first 200 bytes but does not fail the test
// here; the callers' checks on the element have to do that.
XmlElement parsedLine(const QByteArray &line)
{
    XmlTree document;
    if (!document.setContent(line)) {
        qWarning("reply does not parse: %s", line.left(200).constData());
    }
    return document.documentElement();
}

// The answer to a frontcall without a result: ID -123, no ENVELOPEID, and an SVS element that is
// there but has no children. The null check is needed because a missing SVS would have no children
// either.
bool isEmptyFrontcallReply(const QByteArray &line)
{
    const XmlElement root = parsedLine(line);
    const XmlElement svs = root.firstChildElement(QStringLiteral("SVS"));
    return root.tagName() == QLatin1String("TRIGGERED") &&
           root.attribute(QStringLiteral("ID")) == QLatin1String("-123") &&
           !root.hasAttribute(QStringLiteral("ENVELOPEID")) && !svs.isNull() && !svs.hasChildNodes();
}

// The content that count FILEREQUEST lines from index first on carry, and their length fields.
QByteArray fileRequestContent(const QList<QByteArray> &lines, qsizetype first, qsizetype count,
                              QStringList *lengths)
{
    QByteArray base64;
    for (qsizetype i = first; i < first + count; ++i) {
        const XmlElement root = parsedLine(lines.at(i));
        // A line of another kind leaves a marker in the lengths, so the caller's comparison fails
        // on it instead of merely seeing shorter content.
        if (root.attribute(QStringLiteral("ID")) != QLatin1String("FILEREQUEST")) {
            lengths->append(QStringLiteral("<not FILEREQUEST>"));
            continue;
        }
        lengths->append(root.attribute(QStringLiteral("FILELEN")));
        base64 += root.firstChildElement(QStringLiteral("SVS"))
                      .firstChildElement(QStringLiteral("SV"))
                      .text()
                      .toLatin1();
    }
    // The pieces are joined as text and decoded once, so it does not matter where the sender cut
    // them.
    return QByteArray::fromBase64(base64);
}

} // namespace

void TestDispatchTcp::init()
{
    m_workingFolder = DispatchTest::enterFreshWorkingFolder(QStringLiteral("tcp"));
    // The session makes its controllers through this factory, one for each program, when that
    // program's first envelope comes in.
    m_session =
        std::make_unique<LoopbackSession>([](QObject *parent) { return new DispatchController(parent); });
    // QVERIFY leaves init on failure, so link and client are asked only of a session that has
    // started.
    QVERIFY(m_session->start());
    m_link = m_session->link();
    m_client = m_session->client();
}

// The borrowed pointers are cleared before the session goes, so none of them dangles between two
// slots.
void TestDispatchTcp::cleanup()
{
    m_link = nullptr;
    m_client = nullptr;
    m_session.reset();
}

void TestDispatchTcp::startupEnvironmentSetsReplyEncoding()
{
    send(1, 100,
         "<PROGRAMSTARTUP PROGRAMNAME=\"fakeprog\" ID=\"1\">"
         "<ENV NAME=\"DB_LOCALE\" VALUE=\"de_DE.8859-1\"/><ENV NAME=\"DBDATE\" VALUE=\"DMY4.\"/>"
         "<ENV NAME=\"DBMONEY\" VALUE=\",\"/><ENV NAME=\"A4GL_VERSION\" VALUE=\"7.51.UC1\"/>"
         "<ENV NAME=\"XML_VERSION\" VALUE=\"2\"/></PROGRAMSTARTUP>");
    // The placeholder window comes last in a start-up. Once it is recorded, the environment calls
    // checked below are there too and need no waiting of their own.
    QTRY_VERIFY(controllerFor(100) &&
                controllerFor(100)->calls().filter(QStringLiteral("createWindow(\"dummy_korvel\"")).size() ==
                    1);
    const QStringList calls = controllerFor(100)->calls();
    for (const char *env : {"setEnv(\"DB_LOCALE\", \"de_DE.8859-1\")", "setEnv(\"DBDATE\", \"DMY4.\")",
                            "setEnv(\"DBMONEY\", \",\")", "setEnv(\"A4GL_VERSION\", \"7.51.UC1\")",
                            "setEnv(\"XML_VERSION\", \"2\")", "setProgramName(\"fakeprog\")"}) {
        QVERIFY2(calls.contains(QString::fromUtf8(env)), env);
    }
    // This count is kept by the link and not by the controller, so it gets a wait of its own.
    QTRY_COMPARE(m_link->runChildLinks, 1);
    QCOMPARE(NYX::readSettingsFromIni(QString(), QStringLiteral("a4gl_version")), QStringLiteral("7.51.UC1"));

    // The program's replies now travel in Latin-1.
    Q_EMIT controllerFor(100)->fglFormResponse(
        QStringLiteral("<TRIGGERED ID=\"5\" ENVELOPEID=\"1\"><SV>Müller</SV></TRIGGERED>"));
    QVERIFY(m_client->waitForLines(1));
    // In Latin-1 the ü is the single byte 0xFC. UTF-8 would have sent 0xC3 0xBC, which the check
    // after the second start-up expects.
    QVERIFY2(m_client->lines().at(0).contains("M\xfcller"), m_client->lines().at(0).constData());

    // A program that announces a UTF-8 locale switches them back.
    send(2, 100,
         "<PROGRAMSTARTUP PROGRAMNAME=\"fakeprog\"><ENV NAME=\"DB_LOCALE\" "
         "VALUE=\"de_DE.utf8\"/></PROGRAMSTARTUP>");
    // The second reply must not be emitted before the new locale has been handled, or it would
    // still travel in Latin-1.
    QTRY_VERIFY(
        controllerFor(100)->calls().contains(QStringLiteral("setEnv(\"DB_LOCALE\", \"de_DE.utf8\")")));
    Q_EMIT controllerFor(100)->fglFormResponse(
        QStringLiteral("<TRIGGERED ID=\"6\" ENVELOPEID=\"2\"><SV>Müller</SV></TRIGGERED>"));
    QVERIFY(m_client->waitForLines(2));
    QVERIFY2(m_client->lines().at(1).contains("M\xc3\xbcller"), m_client->lines().at(1).constData());
}

void TestDispatchTcp::fileRoundTrip()
{
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator generator(1350);
    // 112500 bytes become 150000 base64 characters, enough for one full piece of 100000 and a
    // rest.
    QByteArray content(112500, Qt::Uninitialized);
    for (char &byte : content) {
        byte = char(generator.bounded(256));
    }
    // init does not empty the exchange folder here. The same content left by an earlier run would
    // end the wait below before anything had been received.
    QFile::remove(ExchangeFolder::filePath(QStringLiteral("payload.bin")));
    // This file really exists, so an empty answer to ../x shows a refusal and not just a missing
    // file.
    DispatchTest::writeFile(m_workingFolder + QStringLiteral("/../x"), "not for the peer");

    send(1, 100, "<FILE NAME=\"../../from/server/payload.bin\">" + content.toBase64() + "</FILE>");
    // Waits for the content and not for the file to exist, so a file that is still being written
    // does not end the wait.
    QTRY_COMPARE(sha256(readFile(ExchangeFolder::filePath(QStringLiteral("payload.bin")))), sha256(content));
    // The folder part of NAME is dropped: the file lands directly in the exchange folder, and no
    // from folder appears above the working folder.
    QVERIFY(!QFile::exists(m_workingFolder + QStringLiteral("/../../from")));

    // The first request is answered with two pieces and the other three with one empty reply each,
    // which makes the five lines.
    send(2, 100,
         "<REQUESTFILE FILEID=\"payload.bin\"/><REQUESTFILE FILEID=\"nothing.here\"/>"
         "<REQUESTFILE FILEID=\"/etc/passwd\"/><REQUESTFILE FILEID=\"../x\"/>");
    QVERIFY(m_client->waitForLines(5));
    const QList<QByteArray> lines = m_client->lines();
    QCOMPARE(lines.size(), 5);
    QStringList lengths;
    QCOMPARE(sha256(fileRequestContent(lines, 0, 2, &lengths)), sha256(content));
    // A negative length says that another piece follows; the last one is positive. 100000 and
    // 50000 add up to the 150000 characters.
    QCOMPARE(lengths, (QStringList{QStringLiteral("-100000"), QStringLiteral("50000")}));
    // Missing and refused files are answered as well, with length 0, so a program waiting for the
    // reply is not left hanging.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QStringList emptyLength;
        QVERIFY(fileRequestContent(lines, i, 1, &emptyLength).isEmpty());
        QCOMPARE(emptyLength, QStringList{QStringLiteral("0")});
    }
}

void TestDispatchTcp::programStopWithErrors()
{
    // Reports of earlier runs would spoil the count of exactly one below.
    QDir(NYX::pendingIncidentDir()).removeRecursively();
    // Any command will do here: it brings a controller into being whose deletion can then be
    // watched.
    send(1, 100, "<MESSAGE TEXT=\"running\"/>");
    QTRY_VERIFY(controllerFor(100));
    // QPointer turns null when the object is deleted. A plain pointer would keep its old value and
    // show nothing.
    QPointer<DispatchController> stopped = controllerFor(100);

    send(1, 100,
         "<PROGRAMSTOP EXITCODE=\"3\"><line>Program error at \"prog.4gl\", line number 12.</line>"
         "<line>SQL statement error number -206.</line></PROGRAMSTOP>"
         "<FRONTCALL MODULE=\"INTERNAL\" NAME=\"after.stop\" EXPECT=\"1\"/>");
    QTRY_VERIFY(stopped.isNull()); // deleted by the main window after the box was requested
    // Each line element becomes one line with its own line feed. The file is read without a wait,
    // so it must be complete by the time the controller is gone.
    QCOMPARE(
        readFile(QStringLiteral("error.log")),
        QByteArray("Program error at \"prog.4gl\", line number 12.\nSQL statement error number -206.\n"));
    const QStringList incidents =
        QDir(NYX::pendingIncidentDir()).entryList({QStringLiteral("4glabort_*.log")}, QDir::Files);
    QCOMPARE(incidents.size(), 1);
    const QByteArray report = readFile(NYX::pendingIncidentDir() + u'/' + incidents.first());
    QVERIFY2(
        report.contains("NYX 4GL ABORT\nexitcode : 3\nserver   : unknown\nfirma/db : /\n"
                        "Program error at \"prog.4gl\", line number 12.\nSQL statement error number -206.\n"),
        report.constData());

    // The next envelope of that PID is a new program; the first line it gets back is its own answer, so
    // neither the stop nor the frontcall after it in the same envelope sent anything.
    send(2, 100, "<FRONTCALL MODULE=\"INTERNAL\" NAME=\"next.program\" EXPECT=\"1\"/>");
    QVERIFY(m_client->waitForLines(1));
    // Two envelopes were sent for this pid, and the stop in the first must not keep the second
    // from being counted.
    QCOMPARE(m_link->requests.value(100), 2);
    QTRY_VERIFY(controllerFor(100));
    QVERIFY(isEmptyFrontcallReply(m_client->lines().at(0)));
    QCOMPARE(m_client->lines().size(), 1);
}

void TestDispatchTcp::frontcallsRightAfterAnEventReply()
{
    // Creates the controller, which is needed to emit the event reply.
    send(1, 100, "<MESSAGE TEXT=\"ready\"/>");
    QTRY_VERIFY(controllerFor(100));
    Q_EMIT controllerFor(100)->fglFormResponse(QStringLiteral("<TRIGGERED ID=\"2\" ENVELOPEID=\"1\"/>"));
    QVERIFY(m_client->waitForLines(1, replyBoundMs));

    // Neither this unknown function nor the other module below has a result to give. Both must
    // still be answered within the bound, because the program waits for the reply.
    send(2, 100,
         "<FRONTCALL MODULE=\"INTERNAL\" NAME=\"ui.nyx.nosuchfunction\" "
         "EXPECT=\"1\"><PARAMS><P>1</P></PARAMS></FRONTCALL>");
    QVERIFY(m_client->waitForLines(2, replyBoundMs));
    send(3, 100, "<FRONTCALL MODULE=\"WINCFG\" NAME=\"getvalue\" EXPECT=\"1\"><PARAMS/></FRONTCALL>");
    QVERIFY(m_client->waitForLines(3, replyBoundMs));

    // Index 0 is the event reply, so the two frontcall answers stand at 1 and 2.
    const QList<QByteArray> lines = m_client->lines();
    QVERIFY(isEmptyFrontcallReply(lines.at(1)));
    QVERIFY(isEmptyFrontcallReply(lines.at(2)));
    // Frontcall answers must not take the way through the controller, which would show up as a
    // recorded sendDirect call.
    QVERIFY(!controllerFor(100)->calls().join(u'\n').contains(QStringLiteral("sendDirect")));
}

// Same contract as the other run functions: 0 when all tests pass.
int runDispatchTcpTests(int argc, char *argv[])
{
    TestDispatchTcp suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_dispatchtcp.moc"
