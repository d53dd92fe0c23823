/*
 * Sends envelopes through a loopback socket and checks both the lines that come back and the calls
 * that reach each program's controller. Every test gets a fresh session from init, which builds a
 * RecordingController for a program when one is needed; controllerFor then finds it by the PID of
 * the envelope. Replies and controller calls arrive asynchronously, so the tests wait for them
 * before they compare.
 */
#include "fakefglclient.h"
#include "loopbacksession.h"
#include "protocol/xml/xmltree.h"
#include "recordingcontroller.h"

#include <QTest>

#include <memory>

// The whole road over a real loopback connection: listener, session, protocol worker, parser, the real
// desktop adapter and element handlers, and recording controllers on this (GUI) thread.
class TestAdapterTcp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void frontCallsAreAnsweredAtOnceOnTheSocket();
    void badTriggeredIdEndsOnlyThatProgram();

private:
    RecordingController *controllerFor(int pid) const
    {
        return m_session->controllerFor<RecordingController>(pid);
    }

    std::unique_ptr<LoopbackSession> m_session;
    // Borrowed from the session and valid only as long as m_session exists.
    FakeFglClient *m_client = nullptr;
    // The window count the next program's controller reports.
    int m_windowCount = 0;
};

void TestAdapterTcp::init()
{
    m_windowCount = 0;
    // The lambda reads m_windowCount when a controller is created, not now. A test that needs
    // another count must set it before it sends the program's first envelope.
    m_session = std::make_unique<LoopbackSession>([this](QObject *parent) {
        auto *controller = new RecordingController(parent);
        controller->setWindowCount(m_windowCount);
        return controller;
    });
    QVERIFY(m_session->start());
    m_client = m_session->client();
}

void TestAdapterTcp::cleanup()
{
    m_client = nullptr;
    m_session.reset();
}

namespace {

// One envelope as one line, as a 4GL program sends it.
QByteArray envelopeLine(int id, int pid, const QByteArray &commands)
{
    return fakeEnvelope(id, pid, commands) + '\n';
}

// Returns the SV texts, or a failure text that shows up in the caller's comparison. A line with an
// ENVELOPEID is not accepted as a frontcall reply.
QStringList frontCallValues(const QByteArray &line)
{
    XmlTree document;
    if (!document.setContent(line)) {
        return {"not XML: " + QString::fromUtf8(line)};
    }
    const XmlElement triggered = document.documentElement();
    if (triggered.tagName() != "TRIGGERED" || triggered.attribute("ID") != "-123" ||
        triggered.hasAttribute("ENVELOPEID")) {
        return {"not a frontcall reply: " + QString::fromUtf8(line)};
    }
    QStringList values;
    for (XmlElement sv = triggered.firstChildElement("SVS").firstChildElement("SV"); !sv.isNull();
         sv = sv.nextSiblingElement("SV")) {
        values.append(sv.text());
    }
    return values;
}

} // namespace

void TestAdapterTcp::frontCallsAreAnsweredAtOnceOnTheSocket()
{
    m_windowCount = 3;
    m_client->send(envelopeLine(
        1, 100,
        "<MESSAGE TEXT=\"hello\"/>"
        "<FRONTCALL MODULE=\"INTERNAL\" NAME=\"ui.nyx.getdevice\" EXPECT=\"1\"><PARAMS/></FRONTCALL>"
        "<FRONTCALL MODULE=\"INTERNAL\" NAME=\"ui.window.getcurrent\" EXPECT=\"0\"><PARAMS/></FRONTCALL>"
        "<FRONTCALL MODULE=\"INTERNAL\" NAME=\"ui.nyx.version\" EXPECT=\"1\"/>"));

    QVERIFY(m_client->waitForLines(3));
    const QList<QByteArray> lines = m_client->lines();
    // Three calls give three lines in the order of the commands, and the MESSAGE gives none. With
    // 3 windows the second answer is 2.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(frontCallValues(lines.at(0)), (QStringList{"desktop", "max"}));
    QCOMPARE(frontCallValues(lines.at(1)), QStringList{"2"});
    QCOMPARE(frontCallValues(lines.at(2)), QStringList{"nyx5"});

    RecordingController *controller = controllerFor(100);
    QVERIFY(controller);
    QTRY_VERIFY(controller->calls().contains("displayMessage(\"hello\")"));
    QVERIFY(!controller->calls().join('\n').contains("sendDirect"));
}

void TestAdapterTcp::badTriggeredIdEndsOnlyThatProgram()
{
    m_client->send(envelopeLine(1, 100, "<MESSAGE TEXT=\"first\"/>") +
                   envelopeLine(2, 200, "<MESSAGE TEXT=\"second\"/>"));
    // Both programs must be running before one is made to fail; otherwise the test could not tell
    // a program that ended from one that never started.
    QTRY_VERIFY(controllerFor(100) && controllerFor(200));
    QTRY_VERIFY(controllerFor(200)->calls().contains("displayMessage(\"second\")"));

    m_client->send(envelopeLine(1, 100, "<WAITFOREVENT ERR=\"1\" ID=\"42\"/><MESSAGE TEXT=\"after\"/>") +
                   envelopeLine(2, 200, "<MESSAGE TEXT=\"still running\"/>"));
    // This message is sent last, so its arrival is the sign to look at what program 100 recorded.
    QTRY_VERIFY(controllerFor(200)->calls().contains("displayMessage(\"still running\")"));

    const QStringList failed = controllerFor(100)->calls();
    // The error must be reported exactly once, with node name, ERR and ID in its text.
    QVERIFY2(failed.filter("programFatalError(\"Bad Id in Triggered\", \"Node:           WAITFOREVENT\n"
                           "ERR attribute:  1\nID attribute:   42")
                     .size() == 1,
             qPrintable(failed.join('\n')));
    // Neither the failing command nor the one after it in the same envelope may reach the
    // controller.
    QVERIFY(!failed.contains("displayMessage(\"after\")"));
    QVERIFY(!failed.contains("waitForEvent()"));
    QVERIFY(!controllerFor(200)->calls().join('\n').contains("programFatalError"));
}

QTEST_GUILESS_MAIN(TestAdapterTcp)
#include "tst_adaptertcp.moc"
