// One million USING formats against QString::number as the baseline.
#include "core/values/fieldvalueformatter.h"
#include "core/values/programenvironment.h"
#include "core/values/sqltypes.h"
#include "core/values/usingformatter.h"

#include <QElapsedTimer>
#include <QTest>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Each benchmark slot formats the same eight sample values in turn and prints its time per call as
// a multiple of the baseline. The baseline time is kept in a member, and QtTest runs the slots in
// the order of their declaration, so baselineQStringNumber has to stay ahead of the formatting
// slots. The environment set in initTestCase applies to all of them.
constexpr int callsPerRun = 1000000;

// Values as the server sends them; the calls cycle through them so that no single branch pattern wins.
const std::array<QString, 8> &sampleValues()
{
    // Built on the first call and returned by reference, so the loop does not create the strings
    // anew.
    static const std::array<QString, 8> values = {u"1234.5"_s,    u"-5"_s,       u"12.3"_s, u"0.05"_s,
                                                  u"987654.32"_s, u"-1234.56"_s, u"42"_s,   u"3.14159"_s};
    return values;
}

const std::array<double, 8> &sampleNumbers()
{
    // Must keep the order of sampleValues: index 3 is 0.05 in both, so the baseline formats the
    // same numbers.
    static const std::array<double, 8> numbers = {1234.5, -5, 12.3, 0.05, 987654.32, -1234.56, 42, 3.14159};
    return numbers;
}

} // namespace

class BenchUsing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void baselineQStringNumber();
    void formatUsingGrouped();
    void formatUsingFloatingMinus();
    void formatUsingParentheses();
    void formatFieldValueMoney();

private:
    // Runs the call a million times and prints the time per call against the baseline; the lengths are
    // summed so that nothing can be optimised away.
    template<typename Call>
    void runMillion(const char *label, Call call);

    // QtTest runs each benchmark function more than once; the last baseline run counts.
    double m_baselineNanoseconds = 0;
    double m_lastNanoseconds = 0;
};

void BenchUsing::initTestCase()
{
    // Clearing comes first, since it would otherwise remove the two values set next. The
    // comparison then shows their effect: 1234.5 comes out with a dot for thousands and a comma
    // for decimals.
    NYX::clearProgramEnvironment();
    NYX::setProgramEnvironmentValue(u"DBMONEY"_s, u"EUR,"_s);
    NYX::setProgramEnvironmentValue(u"A4GL_NUMERIC"_s, u"."_s);
    QCOMPARE(NYX::formatUsing(u"-,---,--&.&&"_s, u"1234.5"_s, false), u"1.234,50"_s);
}

template<typename Call>
void BenchUsing::runMillion(const char *label, Call call)
{
    qsizetype total = 0;
    QElapsedTimer timer;
    timer.start();
    QBENCHMARK_ONCE
    {
        for (int i = 0; i < callsPerRun; ++i)
            total += call(i % 8).size();
    }
    const double nanoseconds = double(timer.nsecsElapsed()) / callsPerRun;
    // Without a baseline the slot is compared with itself and prints 1.00x, which also happens
    // when a formatting slot is run alone. With a baseline of 50 ns, 200 ns per call prints 4.00x.
    const double baseline = m_baselineNanoseconds > 0 ? m_baselineNanoseconds : nanoseconds;
    qInfo("%-44s %8.1f ns per call, %5.2fx baseline (%lld characters)", label, nanoseconds,
          nanoseconds / baseline, qlonglong(total));
    m_lastNanoseconds = nanoseconds;
    QVERIFY(total > 0);
}

void BenchUsing::baselineQStringNumber()
{
    // Cleared first so that a repeated baseline run is not compared with the earlier one; the new
    // time is stored after the run.
    m_baselineNanoseconds = 0;
    runMillion("QString::number(double, 'f', 2)",
               [](int i) { return QString::number(sampleNumbers()[i], 'f', 2); });
    m_baselineNanoseconds = m_lastNanoseconds;
}

void BenchUsing::formatUsingGrouped()
{
    const QString picture = u"#,###,##&.&&"_s;
    runMillion("formatUsing(\"#,###,##&.&&\")",
               [&](int i) { return NYX::formatUsing(picture, sampleValues()[i], false); });
}

void BenchUsing::formatUsingFloatingMinus()
{
    // Two of the eight samples, -5 and -1234.56, are negative, so a quarter of the calls have a
    // sign to place.
    const QString picture = u"-,---,--&.&&"_s;
    runMillion("formatUsingSigned(\"-,---,--&.&&\")",
               [&](int i) { return NYX::formatUsingSigned(picture, sampleValues()[i]); });
}

void BenchUsing::formatUsingParentheses()
{
    const QString picture = u"$(###,##&.&&)"_s;
    runMillion("formatUsingSigned(\"$(###,##&.&&)\")",
               [&](int i) { return NYX::formatUsingSigned(picture, sampleValues()[i]); });
}

void BenchUsing::formatFieldValueMoney()
{
    const QString format = u"$$$,$$$,$$&.&&"_s;
    const QString picture;
    runMillion("formatFieldValue(MONEY, \"$$$,$$$,$$&.&&\")", [&](int i) {
        return NYX::formatFieldValue(format, sampleValues()[i], NYX::SqlType::Money, picture);
    });
}

QTEST_GUILESS_MAIN(BenchUsing)
#include "bench_values_using.moc"
