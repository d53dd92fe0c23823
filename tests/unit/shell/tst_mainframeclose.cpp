// nyx-test: x11
#include "core/startup/sessionmarker.h"
#include "protocol/ssh/quitrequest.h"
#include "shell/mainframe/mainframe.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <optional>

class TestMainFrameClose : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void usersCloseWithoutTrayQuits();
};

// Closing the main window from the window manager (Alt+F4 under openbox) is the user's close: without a
// tray icon the hidden window could never be reached again, so the client quits in order.
void TestMainFrameClose::usersCloseWithoutTrayQuits()
{
    QVERIFY2(!QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}),
             "xdotool is needed for this test");
    NYX::writeSessionMarker();
    std::optional<int> endedWith;
    MainFrame frame;
    frame.setProcessEnd([&endedWith](int code) { endedWith = code; });
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const QString window = QString::number(frame.winId());
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("alt+F4")});
    QTRY_COMPARE_WITH_TIMEOUT(endedWith, std::optional<int>(0), 10000);
    QVERIFY(NYX::quitRequested());
    QVERIFY(!QFile::exists(NYX::sessionMarkerPath()));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    QApplication::setQuitOnLastWindowClosed(false);
    TestMainFrameClose test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainframeclose.moc"
