/*
 * Sends frontcalls by name through a dispatch host and compares, as text, the slot call that
 * reaches a recording controller and the reply the host gives. Dashboard calls are also run
 * against several controllers in ScreenHandlerList, whose registration order and company and
 * database decide who is served. That list is shared by the tests, so it is emptied after each of
 * them. The error report's text is checked separately, without host or controller, as a function
 * of its four inputs.
 */
#include "protocol/dispatch/fourglerrorreport.h"
#include "protocol/dispatch/windowformfrontcalls.h"
#include "protocol/seams/screenhandlerlist.h"

#include "frontcalltesthost.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An empty and a null text both come out as a pair of quotes, so a parameter that was left out is
// visible in the log as "". Quotes inside the text are not escaped.
QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

// A program's screen controller with the slots these frontcalls call, each call logged as
// "slot(arguments)", and a dashboard made for a company and a database (none while both are null).
class StandInController : public QObject
{
    Q_OBJECT

public:
    // Without arguments both texts are null, which stands for a program that has no dashboard.
    explicit StandInController(const QString &firma = QString(), const QString &db = QString())
        : m_firma(firma)
        , m_db(db)
    {
    }

    QStringList calls() const
    {
        // Returns a copy taken under the lock, since record() may be appending from another
        // thread.
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }
    // Every call ran on the GUI thread (this object's thread).
    bool onlyOnOwnThread() const { return m_ownThreadOnly; }

    // The null check matters because a null and an empty QString compare equal: without it a
    // controller with no dashboard would match a search for an empty company and database. The
    // query isn't logged, so searching leaves calls() unchanged.
    Q_INVOKABLE bool dashboardMatches(const QString &firma, const QString &db) const
    {
        return !m_firma.isNull() && m_firma == firma && m_db == db;
    }
    Q_INVOKABLE void removeDashboardTile(const QString &name)
    {
        record(u"removeDashboardTile(%1)"_s.arg(quoted(name)));
    }
    // Answers without logging, so a caller may ask for the form name without disturbing the
    // expected call list.
    Q_INVOKABLE QString currentFormName() const { return u"f_kunde"_s; }

public Q_SLOTS:
    // The code under test doesn't know this class and can reach it only through the meta-object.
    // Names and parameter types of these slots are therefore part of what is tested: changing one
    // here breaks the lookup, not the compilation.
    void setWindowTitle(const QString &title) { record(u"setWindowTitle(%1)"_s.arg(quoted(title))); }
    void setElementHidden(const QString &name, bool hidden)
    {
        record(u"setElementHidden(%1, %2)"_s.arg(quoted(name), flag(hidden)));
    }
    void setNewTabName(const QString &oldTitle, const QString &newTitle)
    {
        record(u"setNewTabName(%1, %2)"_s.arg(quoted(oldTitle), quoted(newTitle)));
    }
    void setAttributes(const QString &field, const QString &attribute, const QString &value)
    {
        record(u"setAttributes(%1, %2, %3)"_s.arg(quoted(field), quoted(attribute), quoted(value)));
    }
    void setFieldHidden(const QString &name, bool hidden)
    {
        record(u"setFieldHidden(%1, %2)"_s.arg(quoted(name), flag(hidden)));
    }
    void setColumnLabel(const QString &field, const QString &label)
    {
        record(u"setColumnLabel(%1, %2)"_s.arg(quoted(field), quoted(label)));
    }
    void createBrowser() { record(u"createBrowser()"_s); }
    // The fully encoded form makes the URL comparable as text: "a b" in a path is logged as
    // "a%20b". Both texts go into one arg() call, which doesn't search inserted text, so that %20
    // isn't taken for a placeholder.
    void setUrl(int id, const QUrl &url, bool isoEncoding)
    {
        record(
            u"setUrl(%1, %2, %3)"_s.arg(id).arg(quoted(url.toString(QUrl::FullyEncoded)), flag(isoEncoding)));
    }
    void closeBrowser(int id) { record(u"closeBrowser(%1)"_s.arg(id)); }
    // The list is joined first and inserted as one text, so a placeholder-like "%2" in an argument
    // stays as it is. The order of the list is the order of the slot's parameters.
    void addDashboardItem(const QString &activity, const QString &icon, const QString &text,
                          const QString &runText, bool subscribed, const QString &history,
                          const QString &widgetType, const QString &secondary)
    {
        record(u"addDashboardItem(%1)"_s.arg(QStringList{quoted(activity), quoted(icon), quoted(text),
                                                         quoted(runText), flag(subscribed), quoted(history),
                                                         quoted(widgetType), quoted(secondary)}
                                                 .join(u", ")));
    }
    void getAbonnements(const QString &client, const QString &firma)
    {
        record(u"getAbonnements(%1, %2)"_s.arg(quoted(client), quoted(firma)));
    }
    void dial(const QString &number) { record(u"dial(%1)"_s.arg(quoted(number))); }
    void playSound(const QString &file) { record(u"playSound(%1)"_s.arg(quoted(file))); }
    void openChartWindow(const QString &type, const QString &data)
    {
        record(u"openChartWindow(%1, %2)"_s.arg(quoted(type), quoted(data)));
    }
    void createTextEditor(const QString &file, const QString &mode, int columns, bool latin1, bool fixedFont)
    {
        // Each arg() call fills the lowest numbers still open, so the three calls have to follow
        // the order of the placeholders: %1 and %2, then the column count as %3, then the two
        // flags.
        record(u"createTextEditor(%1, %2, %3, %4, %5)"_s.arg(quoted(file), quoted(mode))
                   .arg(columns)
                   .arg(flag(latin1), flag(fixedFont)));
    }
    void printpdf(const QString &file) { record(u"printpdf(%1)"_s.arg(quoted(file))); }

private:
    void record(const QString &call)
    {
        // thread() is the thread this object lives in. One call from elsewhere clears the flag for
        // good, so a later correct call can't hide it.
        if (QThread::currentThread() != thread())
            m_ownThreadOnly = false;
        QMutexLocker locker(&m_mutex);
        m_calls.append(call);
    }

    QString m_firma;
    QString m_db;
    // Mutable because calls() is const but still has to lock.
    mutable QMutex m_mutex;
    QStringList m_calls;
    // Atomic because it is written and read outside the mutex.
    std::atomic<bool> m_ownThreadOnly{true};
};

// The frontcall branch with this family.
class WorkerHost : public FrontcallTestHost
{
public:
    // Only this one family is registered, so a frontcall name that gets an answer here was handled
    // by it or by the host itself.
    WorkerHost() { addFamily(std::make_unique<WindowFormFrontcalls>()); }
};

// The reply when the dispatcher answers and there are no values to return. Tests compare it as a
// whole text, so its form must match exactly.
const QString kEmptyReply = u"<TRIGGERED ID=\"-123\"><SVS/></TRIGGERED>"_s;

} // namespace

// The window, form, browser and dashboard frontcalls: which slot each reaches with which arguments, which
// are answered by the controller, the dashboard search across programs and the 4GL error report's text.
class TestWindowFormFrontcalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void parametersReachTheSlot_data();
    void parametersReachTheSlot();
    void tenParameterTileReachesEveryMatchingDashboard();
    void shortTilesGoToTheCurrentProgram_data();
    void shortTilesGoToTheCurrentProgram();
    void removeServesTheFirstMatchOnly();
    void errorReportText_data();
    void errorReportText();
};

// Runs after each test function and each data row, also after a failed check. The controllers are
// locals of the test and already gone, so a leftover entry would point at a dead object during the
// next search.
void TestWindowFormFrontcalls::cleanup()
{
    for (const ScreenHandlerList::Entry &entry : ScreenHandlerList::entries())
        ScreenHandlerList::remove(entry.controller);
}

void TestWindowFormFrontcalls::parametersReachTheSlot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("codeSet");
    QTest::addColumn<QString>("call");
    // Whether the controller answers (the dispatcher then sends nothing, whatever EXPECT says).
    QTest::addColumn<bool>("ownReply");

    // The code set matters in the openurl and texteditor rows, where it becomes the encoding flag.
    // The other rows carry it only because the column needs a value.
    const QString utf8 = u"en_US.utf8"_s;
    const QString latin1 = u"de_DE.8859-1"_s;
    // The first parameter is ignored, whatever it holds; the title is the second.
    QTest::newRow("settext") << u"ui.window.settext"_s << QStringList{u"x"_s, u"Kunden"_s} << utf8
                             << u"setWindowTitle(\"Kunden\")"_s << false;
    // A missing parameter becomes an empty text and the slot is still called, so the title is
    // cleared rather than left alone.
    QTest::newRow("settext without a title")
        << u"ui.window.settext"_s << QStringList{u"x"_s} << utf8 << u"setWindowTitle(\"\")"_s << false;
    QTest::newRow("setelementhidden")
        << u"ui.form.setelementhidden"_s << QStringList{u"x"_s, u"CUSTNO"_s, u"1"_s} << utf8
        << u"setElementHidden(\"CUSTNO\", true)"_s << false;
    // Parameters count by position only. With the first one left out, "CUSTNO" lands in the
    // ignored place, "1" is taken as the element name and the missing flag reads as false.
    QTest::newRow("setelementhidden, p0 left out")
        << u"ui.form.setelementhidden"_s << QStringList{u"CUSTNO"_s, u"1"_s} << utf8
        << u"setElementHidden(\"1\", false)"_s << false;
    // Here no leading parameter is ignored: the first is the old title and the second the new one.
    QTest::newRow("setpagetitle") << u"ui.form.setpagetitle"_s << QStringList{u"Address"_s, u"Delivery"_s}
                                  << utf8 << u"setNewTabName(\"Address\", \"Delivery\")"_s << false;
    QTest::newRow("setattributes") << u"ui.form.setattributes"_s
                                   << QStringList{u"logo"_s, u"image"_s, u"firm.png"_s} << utf8
                                   << u"setAttributes(\"logo\", \"image\", \"firm.png\")"_s << false;
    // The value "2" hides the field too, so the flag isn't limited to "1". The dashboard's
    // subscribed parameter is stricter and takes "2" as false.
    QTest::newRow("setfieldhidden") << u"ui.form.setfieldhidden"_s << QStringList{u"x"_s, u"nr"_s, u"2"_s}
                                    << utf8 << u"setFieldHidden(\"nr\", true)"_s << false;
    QTest::newRow("setcolumnlabel") << u"ui.table.setcolumnlabel"_s << QStringList{u"s.nr"_s, u"No."_s}
                                    << utf8 << u"setColumnLabel(\"s.nr\", \"No.\")"_s << false;
    // The controller answers this one itself, so a reply from the dispatcher would be a second
    // one.
    QTest::newRow("browser create") << u"ui.browser.create"_s << QStringList{} << utf8 << u"createBrowser()"_s
                                    << true;
    QTest::newRow("openurl, UTF-8 program")
        << u"ui.browser.openurl"_s << QStringList{u"3"_s, u"http://host/a b"_s} << utf8
        << u"setUrl(3, \"http://host/a%20b\", false)"_s << true;
    // The last argument isn't a parameter of the frontcall but follows from the program's code
    // set: true for Latin-1, false for UTF-8.
    QTest::newRow("openurl, Latin-1 program")
        << u"ui.browser.openurl"_s << QStringList{u"1"_s, u"http://h/"_s} << latin1
        << u"setUrl(1, \"http://h/\", true)"_s << true;
    // A missing number becomes 0 and a missing address an empty URL; the slot is called all the
    // same.
    QTest::newRow("openurl without parameters")
        << u"ui.browser.openurl"_s << QStringList{} << utf8 << u"setUrl(0, \"\", false)"_s << true;
    QTest::newRow("browser close") << u"ui.browser.close"_s << QStringList{u"2"_s} << utf8
                                   << u"closeBrowser(2)"_s << false;
    QTest::newRow("getabonnements") << u"ui.dashboard.getabonnements"_s << QStringList{u"100"_s, u"01"_s}
                                    << utf8 << u"getAbonnements(\"100\", \"01\")"_s << true;
    QTest::newRow("getabonnements, company left out")
        << u"ui.dashboard.getabonnements"_s << QStringList{u"100"_s} << utf8
        << u"getAbonnements(\"100\", \"\")"_s << true;
    QTest::newRow("dial") << u"ui.nyx.dial"_s << QStringList{u"030 123"_s} << utf8 << u"dial(\"030 123\")"_s
                          << false;
    QTest::newRow("playsound") << u"ui.nyx.playsound"_s << QStringList{u"ding.wav"_s} << utf8
                               << u"playSound(\"ding.wav\")"_s << true;
    QTest::newRow("openchartwindow") << u"ui.nyx.openchartwindow"_s << QStringList{u"pie"_s, u"{}"_s} << utf8
                                     << u"openChartWindow(\"pie\", \"{}\")"_s << true;
    // The column count arrives as a number, and the first flag follows from the code set. The
    // second flag is false in both texteditor rows.
    QTest::newRow("texteditor, Latin-1 program")
        << u"ui.nyx.texteditor"_s << QStringList{u"notes.txt"_s, u"wordwrap"_s, u"72"_s} << latin1
        << u"createTextEditor(\"notes.txt\", \"wordwrap\", 72, true, false)"_s << true;
    QTest::newRow("texteditor, UTF-8 program")
        << u"ui.nyx.texteditor"_s << QStringList{u"a.txt"_s} << utf8
        << u"createTextEditor(\"a.txt\", \"\", 0, false, false)"_s << true;
    QTest::newRow("printpdf") << u"ui.nyx.printpdf"_s << QStringList{u"x.pdf"_s} << utf8
                              << u"printpdf(\"x.pdf\")"_s << false;
}

void TestWindowFormFrontcalls::parametersReachTheSlot()
{
    QFETCH(QString, name);
    QFETCH(QStringList, parameters);
    QFETCH(QString, codeSet);
    QFETCH(QString, call);
    QFETCH(bool, ownReply);

    // Each row runs without and with an expected reply, each time with a new controller and host
    // so that no call or reply carries over. The slot must be reached in both cases, since EXPECT
    // affects only the reply.
    for (const int expect : {0, 1}) {
        StandInController controller;
        WorkerHost host;
        host.setController(&controller);
        host.setCodeSet(codeSet);
        host.frontcall(name, parameters, expect);
        // Read directly after frontcall() returns, with no waiting in between, so the slot must
        // have run by then. The list comparison also rules out a second call.
        QCOMPARE(controller.calls(), QStringList{call});
        QVERIFY(controller.onlyOnOwnThread());
        // One reply is due only when EXPECT is 1 and the controller doesn't answer itself. For
        // "browser close" that gives none and then one; for "browser create" none both times.
        const QStringList replies = expect > 0 && !ownReply ? QStringList{kEmptyReply} : QStringList{};
        QCOMPARE(host.replies(), replies);
    }
}

void TestWindowFormFrontcalls::tenParameterTileReachesEveryMatchingDashboard()
{
    StandInController first(u"01"_s, u"demo"_s);
    StandInController otherCompany(u"02"_s, u"demo"_s);
    StandInController otherDatabase(u"01"_s, u"test"_s);
    StandInController second(u"01"_s, u"demo"_s);
    StandInController current;
    // The last argument gives each controller its own number: with an empty list at the start they
    // run from 100 to 104.
    for (StandInController *controller : {&first, &otherCompany, &otherDatabase, &second, &current})
        ScreenHandlerList::add(controller, 1, int(ScreenHandlerList::count()) + 100);

    WorkerHost host;
    host.setController(&current);
    // The parameters are activity, icon, text, run text, company, database, subscribed, history,
    // widget type and secondary. Company and database only select the dashboards and aren't passed
    // on, so ten parameters become eight arguments.
    host.frontcall(u"ui.dashboard.additem"_s,
                   {u"umsatz"_s, u"chart.svg"_s, u"Umsatz"_s, u"run umsatz"_s, u"01"_s, u"demo"_s, u"1"_s,
                    u"[1,2]"_s, u"sparkline"_s, u"EUR"_s},
                   1);
    const QString tile =
        u"addDashboardItem(\"umsatz\", \"chart.svg\", \"Umsatz\", \"run umsatz\", true, \"[1,2]\", "
        "\"sparkline\", \"EUR\")"_s;
    // Both dashboards with company 01 and database demo get the same tile, while a match in just
    // one of the two values isn't enough. The current program gets nothing, as matches were found.
    QCOMPARE(first.calls(), QStringList{tile});
    QCOMPARE(second.calls(), QStringList{tile});
    QVERIFY(otherCompany.calls().isEmpty());
    QVERIFY(otherDatabase.calls().isEmpty());
    QVERIFY(current.calls().isEmpty());
    QVERIFY(first.onlyOnOwnThread() && second.onlyOnOwnThread());
    // Two slots were called, but the program still gets a single reply.
    QCOMPARE(host.replies(), QStringList{kEmptyReply});
}

void TestWindowFormFrontcalls::shortTilesGoToTheCurrentProgram_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("call");
    // With four parameters the text and run text are present but not used: the slot gets them
    // empty. They are passed on from five parameters upwards.
    QTest::newRow("four parameters: activity and icon only")
        << QStringList{u"a"_s, u"i"_s, u"t"_s, u"r"_s}
        << u"addDashboardItem(\"a\", \"i\", \"\", \"\", false, \"\", \"\", \"\")"_s;
    // The company alone would fit the registered dashboard, but the missing database counts as
    // empty and doesn't equal "demo". The tile therefore falls back to the current program.
    QTest::newRow("five parameters: company 01 with an empty database, no match")
        << QStringList{u"a"_s, u"i"_s, u"t"_s, u"r"_s, u"01"_s}
        << u"addDashboardItem(\"a\", \"i\", \"t\", \"r\", false, \"\", \"\", \"\")"_s;
    // Only "1" subscribes, so the "2" here gives false.
    QTest::newRow("seven parameters, subscribed not 1")
        << QStringList{u"a"_s, u"i"_s, u"t"_s, u"r"_s, u"09"_s, u"x"_s, u"2"_s}
        << u"addDashboardItem(\"a\", \"i\", \"t\", \"r\", false, \"\", \"\", \"\")"_s;
    QTest::newRow("eight parameters, no match")
        << QStringList{u"a"_s, u"i"_s, u"t"_s, u"r"_s, u"09"_s, u"x"_s, u"1"_s, u"[3]"_s}
        << u"addDashboardItem(\"a\", \"i\", \"t\", \"r\", true, \"[3]\", \"\", \"\")"_s;
}

void TestWindowFormFrontcalls::shortTilesGoToTheCurrentProgram()
{
    QFETCH(QStringList, parameters);
    QFETCH(QString, call);
    StandInController dashboard(u"01"_s, u"demo"_s);
    StandInController current;
    // Registered so that there is a dashboard to search, with a company and database that no row
    // names together. A tile arriving there would mean a match on too little.
    ScreenHandlerList::add(&dashboard, 1, 201);
    ScreenHandlerList::add(&current, 1, 202);
    WorkerHost host;
    host.setController(&current);
    host.frontcall(u"ui.dashboard.additem"_s, parameters);
    QCOMPARE(current.calls(), QStringList{call});
    QVERIFY(dashboard.calls().isEmpty());
}

void TestWindowFormFrontcalls::removeServesTheFirstMatchOnly()
{
    StandInController other(u"02"_s, u"demo"_s);
    StandInController first(u"01"_s, u"demo"_s);
    StandInController second(u"01"_s, u"demo"_s);
    for (StandInController *controller : {&other, &first, &second})
        ScreenHandlerList::add(controller, 1, int(ScreenHandlerList::count()) + 300);
    WorkerHost host;
    // The current program is itself a matching dashboard but registered later. That it gets no
    // call shows that the list order decides, not which program is current.
    host.setController(&second);

    // Without the database nothing matches. Unlike an added tile, a removal has no fallback to the
    // current program; the check that second stayed empty at the end covers this call too.
    host.frontcall(u"ui.dashboard.removeitem"_s, {u"umsatz"_s, u"01"_s});
    QVERIFY(first.calls().isEmpty());

    host.frontcall(u"ui.dashboard.removeitem"_s, {u"umsatz"_s, u"01"_s, u"demo"_s}, 1);
    QCOMPARE(first.calls(), QStringList{u"removeDashboardTile(\"umsatz\")"_s});
    QVERIFY(second.calls().isEmpty());
    QVERIFY(other.calls().isEmpty());
    // Just one reply in total, so the call without a match left none behind.
    QCOMPARE(host.replies(), QStringList{kEmptyReply});
}

void TestWindowFormFrontcalls::errorReportText_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("packageDate");
    QTest::addColumn<QString>("generated");
    QTest::addColumn<QString>("text");
    // The marker |NL| becomes a line break and |QT| a double quote, so "E|NL|x|QT|y" is printed as
    // E, a new line, then x"y. The package date is trimmed and turned from day first to year
    // first, and an empty generation time is printed as "unknown".
    QTest::newRow("markers, day.month.year")
        << u"E|NL|x|QT|y"_s << u" 15.12.2025 "_s << u""_s
        << u"NYX 4GL ERROR\nsignature : E\nx\"y\nbuild     : 2025-12-15\ngenerated : unknown\nd|nl|1"_s;
    // A date in another form isn't rejected or converted, only freed of the blanks around it. The
    // same goes for the generation time.
    QTest::newRow("other date kept trimmed")
        << u"s"_s << u" 2025-12-15 "_s << u" 2025-12-16 10:00 "_s
        << u"NYX 4GL ERROR\nsignature : s\nbuild     : 2025-12-15\ngenerated : 2025-12-16 10:00\nd|nl|1"_s;
    // The signature can hold text that looks like a placeholder. It must come out unchanged, so
    // the report can't be built by filling in further values after the signature has been
    // inserted.
    QTest::newRow("no version file, placeholders of the signature kept")
        << u"%1 %2"_s << u""_s << u""_s
        << u"NYX 4GL ERROR\nsignature : %1 %2\nbuild     : unknown\ngenerated : unknown\nd|nl|1"_s;
}

void TestWindowFormFrontcalls::errorReportText()
{
    QFETCH(QString, signature);
    QFETCH(QString, packageDate);
    QFETCH(QString, generated);
    QFETCH(QString, text);
    // The markers are case-sensitive: "|nl|" in the details stays.
    QCOMPARE(FourGlErrorReport::text(signature, u"d|nl|1"_s, packageDate, generated), text);
}

// A main with a core application only, as the recording controller needs no windows.
QTEST_GUILESS_MAIN(TestWindowFormFrontcalls)

#include "tst_windowformfrontcalls.moc"
