// nyx-bench: gui
// From the user's key press to the reply's bytes on the program's socket: an INPUT over 2, 50 and 300
// fields waits, the accept key goes to the current field, and the clock stops when the whole reply line
// has arrived at the far end of a loopback TCP connection. Beside it, the round trip of a line of the
// same length over the same socket pair, which bounds what the client itself can take away. Runs on any
// Qt platform, e.g. QT_QPA_PLATFORM=offscreen.
#include "forms/fglform.h"
#include "screen/screenhandler.h"
#include "widgets/context/context.h"
#include "widgets/fields/lineedit.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

constexpr int warmUpRuns = 20;
constexpr int measuredRuns = 400;
constexpr int waitMs = 5000;
constexpr int programId = 1;

QString generatedForm(int fields)
{
    QString xml = QStringLiteral("<Form name=\"f_bench\" width=\"80\" height=\"%1\"><Grid>").arg(fields);
    for (int id = 0; id < fields; ++id) {
        xml += QStringLiteral("<FormField name=\"formonly.f%1\" colName=\"f%1\" sqlTabName=\"formonly\" "
                              "sqlType=\"CHAR(20)\" fieldId=\"%1\" tabIndex=\"%2\"><Edit width=\"20\" "
                              "posX=\"0\" posY=\"%1\" gridWidth=\"20\"/></FormField>")
                   .arg(id)
                   .arg(id + 1);
    }
    return xml + QStringLiteral("</Grid></Form>");
}

// A connected loopback socket pair: the client's end and the program's end.
struct SocketPair
{
    QTcpServer server;
    QTcpSocket client;
    QTcpSocket *program = nullptr;

    bool open()
    {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!client.waitForConnected(waitMs) || !server.waitForNewConnection(waitMs))
            return false;
        program = server.nextPendingConnection();
        client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        program->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return program != nullptr;
    }

    // Reads one whole line at one end (the program's by default).
    QByteArray readLine(QTcpSocket *end = nullptr)
    {
        QTcpSocket *socket = end ? end : program;
        while (!socket->canReadLine()) {
            if (!socket->waitForReadyRead(waitMs))
                qFatal("no line on the socket");
        }
        return socket->readLine();
    }
};

struct Percentiles
{
    double p50 = 0;
    double p99 = 0;
};

Percentiles percentiles(QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const auto at = [&samples](double share) {
        return samples.at(qMin(int(samples.size() * share), int(samples.size()) - 1));
    };
    return {at(0.50), at(0.99)};
}

void measure(int fields)
{
    ScreenHandler handler;
    handler.setIdentity(programId, 4711);
    handler.createWindow(QString::fromLatin1(FglForm::placeholderWindowName), QString(), 0, 0, 100, 100,
                         QString(), QString::number(programId));
    handler.createWindow(QStringLiteral("w_bench"), QString(), 0, 0, 0, 0, QStringLiteral("f_bench"),
                         QStringLiteral("1"));
    handler.handleXMLForm(QStringLiteral("w_bench"), generatedForm(fields), true);
    FglForm *form = handler.currentForm();
    if (!form || !form->formElements())
        qFatal("the bench form was not built");
    handler.setFormOpts(QStringLiteral("INPUT"), true, 0);
    const QList<LineEdit *> edits = form->formElements()->findChildren<LineEdit *>();
    if (edits.size() != fields)
        qFatal("the bench form has %d fields, not %d", int(edits.size()), fields);
    for (LineEdit *edit : edits) {
        handler.getCurrentContext()->addField(edit);
        edit->setText(QStringLiteral("value of %1").arg(edit->objectName()));
    }
    form->setCurrentFocus(edits.first());

    SocketPair sockets;
    if (!sockets.open())
        qFatal("no loopback socket pair");
    QObject::connect(&handler, &ScreenHandler::fglFormResponse, &sockets.client,
                     [&sockets](const QString &reply) {
                         sockets.client.write(reply.toUtf8() + '\n');
                         sockets.client.flush();
                     });

    // The accept key is a shortcut of the window: it must be the active one.
    handler.waitForEvent();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form))
        qFatal("the bench window did not become active");
    handler.stopProtocolTimer();

    QList<double> keyToReply;
    qsizetype replyBytes = 0;
    for (int run = 0; run < warmUpRuns + measuredRuns; ++run) {
        handler.waitForEvent();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(edits.first(), Qt::Key_F12);
        const QByteArray line = sockets.readLine();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!line.contains("ID=\"ACCEPT\""))
            qFatal("unexpected reply: %s", line.left(200).constData());
        replyBytes = line.size();
        handler.stopProtocolTimer();
        if (run >= warmUpRuns)
            keyToReply.append(ms);
    }

    // A line of the same length there and back across the same pair: what the socket alone costs.
    const QByteArray sameSize = QByteArray(replyBytes - 1, 'x') + '\n';
    QList<double> roundTrip;
    for (int run = 0; run < warmUpRuns + measuredRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        sockets.client.write(sameSize);
        sockets.client.flush();
        sockets.program->write(sockets.readLine());
        sockets.program->flush();
        sockets.readLine(&sockets.client);
        if (run >= warmUpRuns)
            roundTrip.append(double(timer.nsecsElapsed()) / 1e6);
    }

    const Percentiles reply = percentiles(keyToReply);
    const Percentiles socket = percentiles(roundTrip);
    qInfo("%4d fields  reply %6lld bytes  key to reply p50 %7.3f ms  p99 %7.3f ms   round trip p50 %7.3f ms  "
          "p99 %7.3f ms",
          fields, static_cast<long long>(replyBytes), reply.p50, reply.p99, socket.p50, socket.p99);
    handler.closeAllWindows();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    for (int fields : {2, 50, 300})
        measure(fields);
    return 0;
}
