// The usage record: its form body and the walk over the intake addresses.

#include "support/httprecorder.h"

#include "core/incident/statisticpost.h"

#include <QCoreApplication>
#include <QTest>
#include <QUrlQuery>

using NYX::StatisticPost;

class TestStatisticPost : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bodyEncodesEveryValue();
    void nextAddressGetsTheSameBody();
};

void TestStatisticPost::bodyEncodesEveryValue()
{
    // Set before the body is built, which reads it for osUser. The blank and the plus show the
    // encoding: "%20" and "%2B", never a bare "+" for a blank.
    qputenv("USER", "o s+er");
    // Unescaped, the second value would smuggle in another version field of its own.
    const QByteArray body =
        StatisticPost::formBody({QStringLiteral("ssh"), QStringLiteral("x&version=9.9"), QStringLiteral("srv 1")});
    QVERIFY2(body.startsWith("&platform="), body.constData());
    QVERIFY(body.contains("&user=x%26version%3D9.9&"));
    QVERIFY(body.contains("&host=srv%201&"));
    QVERIFY(body.contains("&osUser=o%20s%2Ber&"));
    // Exactly the ten fields in their order, whatever the values hold.
    QStringList names;
    // The body starts with "&", so mid(1) avoids an empty first name. Splitting at "&" yields ten
    // names only while each "&" inside a value is escaped.
    for (const QByteArray &pair : body.mid(1).split('&'))
        names << QString::fromLatin1(pair.left(pair.indexOf('=')));
    QCOMPARE(names, QStringList({"platform", "device", "conntyp", "user", "locale", "version", "pcName", "host",
                                 "osUser", "localIp"}));
    QVERIFY(body.contains("&device=desktop&conntyp=ssh&"));
    QVERIFY(body.contains("&version=5.1.166&"));
}

void TestStatisticPost::nextAddressGetsTheSameBody()
{
    HttpRecorder failing;
    HttpRecorder redirecting;
    HttpRecorder accepting;
    QVERIFY(failing.start({QStringLiteral("--status"), QStringLiteral("500")}));
    QVERIFY(redirecting.start({QStringLiteral("--status"), QStringLiteral("302"), QStringLiteral("--body"),
                               accepting.url().toString()}));
    QVERIFY(accepting.start());
    // The addresses are tried in order, and both the 500 and the 302 count as failures. The
    // redirect points at the accepting server, so following it would get there ahead of the "/c/"
    // address and break the path check below.
    StatisticPost::send({QStringLiteral("terminal"), QStringLiteral("x&version=9.9"), QString()},
                        {failing.url(QStringLiteral("/a/")).toString(), redirecting.url(QStringLiteral("/b/")).toString(),
                         accepting.url(QStringLiteral("/c/")).toString()});
    // Waiting for the last server is enough: by then the two before it have had their request.
    QVERIFY(accepting.waitForRequests(1));
    QCOMPARE(failing.requests().size(), 1);
    QCOMPARE(redirecting.requests().size(), 1);
    const HttpRecorder::Request first = failing.requests().at(0);
    const HttpRecorder::Request last = accepting.requests().at(0);
    QCOMPARE(first.method, QStringLiteral("POST"));
    QCOMPARE(first.path, QStringLiteral("/a/statistic.php"));
    QCOMPARE(last.path, QStringLiteral("/c/statistic.php"));
    QCOMPARE(last.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(last.body, first.body);
    QVERIFY(last.body.contains("&user=x%26version%3D9.9&"));
    // The object is gone after the success.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Gives a wrong further attempt time to arrive before the count is checked again.
    QTest::qWait(100);
    QCOMPARE(accepting.requests().size(), 1);
}

QTEST_GUILESS_MAIN(TestStatisticPost)
#include "tst_statisticpost.moc"
