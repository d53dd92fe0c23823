/*
 * Sends FRONTCALL commands through the dispatcher of a test host and checks the replies that the
 * host has collected. Most tests register a small function under a test name, build the command
 * text with one helper, dispatch it and read the outcome straight afterwards, so they rely on
 * dispatch running the function before it returns. Each test builds its own controller and host,
 * so neither registered functions nor replies carry over. The last test skips the dispatcher and
 * checks that a reply built from a list of values reads back as the same list.
 */
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcallfamily.h"
#include "protocol/dispatch/frontcallregistry.h"
#include "protocol/dispatch/frontcallreply.h"

#include "dispatchcontroller.h"
#include "dispatchtesthost.h"
#include "dispatchtests.h"

#include <QTest>

// The frontcall branch: which calls run a function, when a reply goes back, its one-line shape, and the
// registry that the families of functions join.
class TestFrontcall : public QObject
{
    Q_OBJECT

private slots:
    void replyWithoutValues_data();
    void replyWithoutValues();
    void registeredFunctionValues();
    void parametersByPosition();
    void functionAnsweredByController();
    void familyJoinsTheRegistry();
    void replyShape_data();
    void replyShape();
};

using DispatchTest::replyValues;

namespace {

// A null expect leaves the EXPECT attribute out altogether, while a null module still yields an
// empty MODULE attribute. Nothing is escaped, so parameters can be ready-made XML and the other
// arguments must hold no markup characters.
QString frontcall(const QString &module, const QString &name, const QString &expect,
                  const QString &parameters = QString())
{
    // The arg call with several strings replaces all places in one pass, so a percent sign and
    // digit inside a parameter are not taken for a place marker.
    return QStringLiteral("<FRONTCALL MODULE=\"%1\" NAME=\"%2\"%3>%4</FRONTCALL>")
        .arg(module, name, expect.isNull() ? QString() : QStringLiteral(" EXPECT=\"%1\"").arg(expect),
             parameters);
}

// A family with state of its own: the answer depends on how often this very object was called,
// which shows whether it is kept between two commands.
class EchoFamily : public FrontcallFamily
{
public:
    void registerFunctions(FrontcallRegistry &registry) override
    {
        // The function captures this, so the family must live as long as the registry can call it.
        // The increment comes first, so the first call answers 1 and the second 2.
        registry.add(QStringLiteral("test.count"),
                     [this](FrontcallCall &call) { call.addResult(QString::number(++m_calls)); });
    }

private:
    int m_calls = 0; // state of the connection, kept between frontcalls
};

} // namespace

// Where a reply is due in these rows it carries no values. It is due for EXPECT 1 and 2, whether
// or not a function was found, and not for 0, a negative number, other text or a missing
// attribute.
void TestFrontcall::replyWithoutValues_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("replied");
    QTest::newRow("unknown INTERNAL name, EXPECT 1")
        << frontcall(QStringLiteral("INTERNAL"), QStringLiteral("ui.nyx.nosuchthing"), QStringLiteral("1"))
        << true;
    QTest::newRow("unknown INTERNAL name, EXPECT 2")
        << frontcall(QStringLiteral("INTERNAL"), QStringLiteral("ui.nyx.nosuchthing"), QStringLiteral("2"))
        << true;
    // The name is registered and the parameter is x, so a function run by mistake would show up as
    // the value x in the reply.
    QTest::newRow("registered name of another module")
        << frontcall(QStringLiteral("Standard"), QStringLiteral("test.echo"), QStringLiteral("1"),
                     QStringLiteral("<P><V>x</V></P>"))
        << true;
    // Module names are matched with their case, and so are function names in the TEST.ECHO row
    // below.
    QTest::newRow("lower-case module") << frontcall(QStringLiteral("internal"), QStringLiteral("test.echo"),
                                                    QStringLiteral("1"), QStringLiteral("<P><V>x</V></P>"))
                                       << true;
    // There is no parameter here, yet a run of the function would still be seen: it would add one
    // empty value, which differs from a list without values.
    QTest::newRow("empty module") << frontcall(QString(), QStringLiteral("test.echo"), QStringLiteral("1"))
                                  << true;
    QTest::newRow("name in other case") << frontcall(QStringLiteral("INTERNAL"), QStringLiteral("TEST.ECHO"),
                                                     QStringLiteral("1"), QStringLiteral("<P><V>x</V></P>"))
                                        << true;
    // Module and name both match here, so EXPECT alone holds the reply back.
    QTest::newRow("EXPECT 0") << frontcall(QStringLiteral("INTERNAL"), QStringLiteral("test.echo"),
                                           QStringLiteral("0"), QStringLiteral("<P><V>x</V></P>"))
                              << false;
    QTest::newRow("EXPECT missing") << frontcall(QStringLiteral("INTERNAL"), QStringLiteral("x"), QString())
                                    << false;
    QTest::newRow("EXPECT not a number")
        << frontcall(QStringLiteral("INTERNAL"), QStringLiteral("x"), QStringLiteral("yes")) << false;
    QTest::newRow("EXPECT negative") << frontcall(QStringLiteral("INTERNAL"), QStringLiteral("x"),
                                                  QStringLiteral("-1"))
                                     << false;
}

void TestFrontcall::replyWithoutValues()
{
    QFETCH(QString, command);
    QFETCH(bool, replied);
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    // Echoing the parameter makes an unwanted run visible, because the rows expect an empty list
    // of values.
    host.dispatcher().frontcalls().registry().add(
        QStringLiteral("test.echo"), [](FrontcallCall &call) { call.addResult(call.parameter(0)); });
    host.dispatch(command);
    QCOMPARE(host.replies().size(), replied ? 1 : 0);
    // Calling first() on an empty list is not allowed, so the values are read just for rows that
    // have a reply.
    if (replied) {
        QCOMPARE(replyValues(host.replies().first()), QStringList());
    }
    // The reply goes out at once, never through the controller's pending list.
    QCOMPARE(controller.calls(), QStringList{QStringLiteral("stopProtocolTimer()")});
}

// The values come back in the order in which the function added them.
void TestFrontcall::registeredFunctionValues()
{
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatcher().frontcalls().registry().add(QStringLiteral("test.sort"), [](FrontcallCall &call) {
        call.addResult(QStringLiteral("3"));
        call.addResult(QStringLiteral("DESC"));
    });
    host.dispatch(frontcall(QStringLiteral("INTERNAL"), QStringLiteral("test.sort"), QStringLiteral("1")));
    QCOMPARE(host.replies().size(), 1);
    QCOMPARE(replyValues(host.replies().first()), (QStringList{QStringLiteral("3"), QStringLiteral("DESC")}));
}

// The function writes into locals of this test by reference and they are read right after
// dispatch. EXPECT is 0 in both commands, so this also shows that a function runs when no reply is
// wanted.
void TestFrontcall::parametersByPosition()
{
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    QStringList seen;
    // The numbers start at -1 so that a function that never ran cannot be mistaken for one that
    // saw 0.
    int count = -1;
    int asNumber = -1;
    int missingNumber = -1;
    host.dispatcher().frontcalls().registry().add(QStringLiteral("test.params"), [&](FrontcallCall &call) {
        count = call.parameterCount();
        seen = {call.parameter(0), call.parameter(1), call.parameter(2), call.parameter(7)};
        asNumber = call.intParameter(1);
        missingNumber = call.intParameter(9);
    });
    // Names and attributes of the parameter elements do not matter; only the first child is the list.
    host.dispatch(
        frontcall(QStringLiteral("INTERNAL"), QStringLiteral("test.params"), QStringLiteral("0"),
                  QStringLiteral("<PARAMS><A x=\"1\">first</A><B>42</B><C><D>nested</D></C></PARAMS>"
                                 "<OTHER><E>ignored</E></OTHER>")));
    // A, B and C are counted. C is one parameter with the text of its nested element, and the
    // children of OTHER add nothing.
    QCOMPARE(count, 3);
    QCOMPARE(seen, (QStringList{QStringLiteral("first"), QStringLiteral("42"), QStringLiteral("nested"),
                                QString()}));
    QCOMPARE(asNumber, 42);
    // A position past the end reads as 0, just as parameter(7) above reads as an empty string.
    QCOMPARE(missingNumber, 0);

    // Set back so that the 0 expected below can come from the second command alone.
    count = -1;
    host.dispatch(frontcall(QStringLiteral("INTERNAL"), QStringLiteral("test.params"), QStringLiteral("0")));
    QCOMPARE(count, 0);
    QCOMPARE(seen, (QStringList{QString(), QString(), QString(), QString()}));
}

// Once the function hands the answer to the controller no reply is sent, although EXPECT is 1 and
// a result was already added.
void TestFrontcall::functionAnsweredByController()
{
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    host.dispatcher().frontcalls().registry().add(QStringLiteral("test.own"), [](FrontcallCall &call) {
        call.addResult(QStringLiteral("ignored"));
        call.answeredByController();
    });
    host.dispatch(frontcall(QStringLiteral("INTERNAL"), QStringLiteral("test.own"), QStringLiteral("1")));
    QVERIFY(host.replies().isEmpty());
}

void TestFrontcall::familyJoinsTheRegistry()
{
    DispatchController controller;
    DispatchTestHost host;
    host.setController(&controller);
    // The ownership of the family moves to the frontcall branch, which keeps the captured this
    // valid for the commands below.
    host.dispatcher().frontcalls().addFamily(std::make_unique<EchoFamily>());
    const QString command =
        frontcall(QStringLiteral("INTERNAL"), QStringLiteral("test.count"), QStringLiteral("1"));
    host.dispatch(command);
    // The second answer is 2 because the same family object serves both commands; a new object for
    // each would answer 1 twice.
    host.dispatch(command);
    QCOMPARE(host.replies().size(), 2);
    QCOMPARE(replyValues(host.replies().at(1)), QStringList{QStringLiteral("2")});
}

void TestFrontcall::replyShape_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::newRow("none") << QStringList();
    // The second value is the end mark of a CDATA section, which would cut the text short if
    // values were wrapped in one unchanged.
    QTest::newRow("markup characters") << QStringList{QStringLiteral("a<b>&c\"d'"), QStringLiteral("]]>")};
    // An XML parser reads a raw CR LF as a single LF, so carriage returns are the part most easily
    // lost on the way back.
    QTest::newRow("line breaks") << QStringList{QStringLiteral("line 1\nline 2\r\n"), QStringLiteral("\n")};
    // Outer blanks must not be trimmed, and an empty last value must still count as a value.
    QTest::newRow("blanks and umlauts") << QStringList{QStringLiteral("  Grüße  "), QString()};
}

void TestFrontcall::replyShape()
{
    QFETCH(QStringList, values);
    const QString reply = FrontcallReply::build(values);
    QCOMPARE(replyValues(reply), values);
}

// Returns 0 when all tests passed, and takes the command line so that the usual Qt Test options
// work.
int runFrontcallTests(int argc, char *argv[])
{
    TestFrontcall suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_frontcall.moc"
