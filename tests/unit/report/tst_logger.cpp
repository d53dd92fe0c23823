// The report log: failures always reach the log, progress only at a raised level.
#include "documents/report/logger.h"

#include <QTest>

namespace {

// Shared with the tests through a global because Qt takes the message handler as a plain function
// pointer, which cannot carry any state.
QStringList captured;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured.append(message);
}

} // namespace

class LoggerTest : public QObject
{
    Q_OBJECT

private slots:
    void levels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("level 0") << 0 << QStringList{"[LOG]:  \"failed\""};
        // At level 1 the message logged with level 2 is still held back; the failure comes through
        // at each of the three levels.
        QTest::newRow("level 1") << 1 << QStringList{"[LOG]:  \"progress\"", "[LOG]:  \"failed\""};
        QTest::newRow("level 4") << 4
                                 << QStringList{"[LOG]:  \"progress\"", "[LOG]:  \"other\"",
                                                "[LOG]:  \"failed\""};
    }

    void levels()
    {
        QFETCH(int, level);
        Logger::instance()->setLevel(level);
        captured.clear();
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        Logger::instance()->log(Logger::progress, QStringLiteral("progress"));
        Logger::instance()->log(2, QStringLiteral("other"));
        Logger::instance()->log(Logger::failure, QStringLiteral("failed"));
        // The old handler returns before the comparison, so the capture covers just the three log
        // calls.
        qInstallMessageHandler(previous);
        // The logger is one shared instance, so the raised level must not outlast the row.
        Logger::instance()->setLevel(0);
        QTEST(captured, "written");
    }
};

QTEST_GUILESS_MAIN(LoggerTest)
#include "tst_logger.moc"
