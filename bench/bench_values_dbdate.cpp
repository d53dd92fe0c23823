// One million DBDATE date formats against QDate::toString as the baseline.
#include "core/values/dbdate.h"
#include "core/values/programenvironment.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>

namespace {

// Each benchmark slot prepares its input and hands a lambda to runMillion, which prints the
// nanoseconds per call. QtTest runs initTestCase first, so DBDATE is set before any date is
// formatted. The baseline is a slot like the others, and its printed time is there to be compared
// by the reader.
constexpr int callsPerRun = 1000000;

// Runs the call a million times and prints the time per call; the lengths are summed so that nothing can
// be optimised away.
void runMillion(const char *label, const std::function<QString()> &call)
{
    qsizetype total = 0;
    QElapsedTimer timer;
    timer.start();
    // Runs the block exactly once, which the division by callsPerRun relies on; a block repeated
    // by QtTest would make the time per call too high.
    QBENCHMARK_ONCE
    {
        for (int i = 0; i < callsPerRun; ++i)
            total += call().size();
    }
    const double nanosecondsPerCall = double(timer.nsecsElapsed()) / callsPerRun;
    qInfo("%-40s %8.1f ns per call (%lld characters)", label, nanosecondsPerCall, qlonglong(total));
    QVERIFY(total > 0);
}

} // namespace

class BenchDbdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void baselineQDateToString();
    void formatDateByDbdateWithSeparators();
    void formatDateByDbdateCompact();
    void formatDateUsingMonthName();
};

void BenchDbdate::initTestCase()
{
    NYX::setProgramEnvironmentValue(QStringLiteral("DBDATE"), QStringLiteral("DMY4."));
    // Confirms that the setting is in effect. If the comparison fails, QtTest skips the benchmark
    // slots.
    QCOMPARE(NYX::formatDateByDbdate(QStringLiteral("31.12.2024")), QStringLiteral("31.12.2024"));
}

void BenchDbdate::baselineQDateToString()
{
    // The date is built outside the lambda, so only the formatting is timed, whereas the other
    // slots start from text on every call.
    const QDate date(2024, 12, 31);
    const QString picture = QStringLiteral("dd.MM.yyyy");
    runMillion("QDate::toString(\"dd.MM.yyyy\")", [&] { return date.toString(picture); });
}

void BenchDbdate::formatDateByDbdateWithSeparators()
{
    const QString text = QStringLiteral("31.12.2024");
    runMillion("formatDateByDbdate(\"31.12.2024\")", [&] { return NYX::formatDateByDbdate(text); });
}

void BenchDbdate::formatDateByDbdateCompact()
{
    const QString text = QStringLiteral("31122024");
    runMillion("formatDateByDbdate(\"31122024\")", [&] { return NYX::formatDateByDbdate(text); });
}

void BenchDbdate::formatDateUsingMonthName()
{
    const QString picture = QStringLiteral("dd mmm yyyy");
    const QString text = QStringLiteral("31.12.2024");
    runMillion("formatDateUsing(\"dd mmm yyyy\", ...)", [&] { return NYX::formatDateUsing(picture, text); });
}

QTEST_GUILESS_MAIN(BenchDbdate)
#include "bench_values_dbdate.moc"
