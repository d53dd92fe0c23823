/*
 * Checks what ScreenHandler offers to the protocol side: the slots called by name, the answers
 * given to a worker thread, and the state a controller keeps or passes on when it dies. Calls by
 * name are resolved only at run time, so declaredSlots() reads the expected signatures from the
 * headers of the protocol tests' controllers and they are looked up in the meta-object.
 * Controllers enter a process-wide list and setEnv() writes process-wide values, both of which
 * cleanup() clears. The log file mdi.log serves as a second witness for the hand-over of a pending
 * run.
 */
#include "core/log/diagnosticlog.h"
#include "core/log/diagnosticlogwriter.h"
#include "core/settings/localsettings.h"
#include "core/text/fieldnames.h"
#include "core/values/programenvironment.h"
#include "protocol/seams/guithreadcall.h"
#include "protocol/seams/screenhandlerlist.h"
#include "screen/screenhandler.h"

#include <QFile>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The slots a stand-in controller of the protocol tests declares, read from its header: every member
// declared after "public slots:" up to the next access section, as normalised signatures.
QStringList declaredSlots(const QString &relativePath)
{
    QFile file(QStringLiteral(NYX_SOURCE_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString source = QString::fromUtf8(file.readAll());
    const qsizetype start = source.indexOf("public slots:"_L1);
    // Looks for an access keyword at the start of a line with the colon right behind it, so the
    // "public slots:" heading itself cannot match. If either end is missing the result is an empty
    // list, which the caller treats as a failure.
    const qsizetype end = source.indexOf(QRegularExpression(u"\\n(private|protected|public):"_s), start);
    if (start < 0 || end < 0)
        return {};
    QString section = source.mid(start, end - start);
    // Comments go first, since a declaration quoted in one would otherwise be taken for a slot.
    section.remove(QRegularExpression(u"//[^\\n]*"_s));

    QStringList signatures;
    // Collects void declarations that end in a semicolon, also when the parameters span several
    // lines. Inline bodies and other return types are passed over.
    const QRegularExpression declaration(u"void\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*;"_s);
    for (auto match = declaration.globalMatch(section); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        QStringList types;
        const QString parameters = m.captured(2).simplified();
        if (!parameters.isEmpty()) {
            for (QString parameter : parameters.split(u',')) {
                // Drop the parameter's name: the last word.
                parameter = parameter.trimmed();
                // Turns "const QString &name" into "const QString &" and "int row" into "int". The
                // header must name its parameters: from a lone "int" the type itself would be
                // removed.
                parameter.remove(QRegularExpression(u"\\s*\\w+$"_s));
                types.append(parameter);
            }
        }
        // Brings the text into the form the meta-object uses, for example "f(const QString &,int)"
        // into "f(QString,int)". Without this the lookup by string would miss slots that exist.
        signatures.append(QString::fromLatin1(QMetaObject::normalizedSignature(
            (m.captured(1) + u'(' + types.join(u',') + u')').toLatin1().constData())));
    }
    return signatures;
}

// Creates a controller and removes it from the process-wide list at the end of the test.
std::unique_ptr<ScreenHandler> makeController(int id, int pid)
{
    // The controller is listed as soon as it is constructed, before it has an identity.
    // setIdentity() then supplies the id and pid by which the list entry is known.
    auto handler = std::make_unique<ScreenHandler>();
    handler->setIdentity(id, pid);
    return handler;
}

// Flushes first so that lines still held by the log writer reach the file. A missing file reads as
// an empty log.
QString readMdiLog()
{
    NYX::flushDiagnosticLogs();
    QFile file(NYX::writableTmpDir() + u"/mdi.log"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestScreenHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void declaresEverySlotTheProtocolCalls_data();
    void declaresEverySlotTheProtocolCalls();
    void noSlotTakesAParsedDocument();
    void answersTheWorkerQueries();
    void objectNamesCountControllers();
    void normalizeFieldName_data();
    void normalizeFieldName();
    void appendFieldNameOnce();
    void pendingModeTwoRunPassesToAnHeir_data();
    void pendingModeTwoRunPassesToAnHeir();
    void companyAndDatabaseFromTheWorker();
    void dbmoneyKeepsItsValueWhileAWindowIsOpen();
};

void TestScreenHandler::cleanup()
{
    NYX::clearProgramEnvironment();
    // Controllers held by a unique_ptr in a test are already destroyed here, so this only catches
    // any that are still listed.
    for (const ScreenHandlerList::Entry &entry : ScreenHandlerList::entries())
        delete entry.controller.data();
}

void TestScreenHandler::declaresEverySlotTheProtocolCalls_data()
{
    QTest::addColumn<QString>("header");
    QTest::newRow("desktop adapter and element handlers")
        << u"tests/unit/protocol/support/recordingcontroller.h"_s;
    QTest::newRow("dispatcher") << u"tests/unit/protocol/tst_dispatch/dispatchcontroller.h"_s;
}

void TestScreenHandler::declaresEverySlotTheProtocolCalls()
{
    QFETCH(QString, header);
    const QStringList signatures = declaredSlots(header);
    // An unreadable or rearranged header yields no signatures, and then nothing would be missing.
    // The lower bound keeps the test from passing on an empty list.
    QVERIFY2(signatures.size() > 10, qPrintable(u"no slots read from "_s + header));
    const QMetaObject &meta = ScreenHandler::staticMetaObject;
    QStringList missing;
    for (const QString &signature : signatures) {
        const int index = meta.indexOfSlot(signature.toLatin1().constData());
        // The lookup finds private and protected slots too, so the access is checked separately.
        if (index < 0 || meta.method(index).access() != QMetaMethod::Public)
            missing.append(signature);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));

    // The signal the protocol handler connects, and the counters the adapter reads by name.
    QVERIFY(meta.indexOfSignal("fglFormResponse(QString)") >= 0);
    for (const char *reader : {"getCurrWindow()", "getCurrForm()"}) {
        const int index = meta.indexOfMethod(reader);
        QVERIFY2(index >= 0, reader);
        // The return type matters because the value is fetched by name into an int, as
        // answersTheWorkerQueries() does.
        QCOMPARE(meta.method(index).returnType(), int(QMetaType::Int));
    }
}

void TestScreenHandler::noSlotTakesAParsedDocument()
{
    // Slots are called across threads by name: a parsed document would be shared between the protocol
    // worker and the GUI thread, so documents travel as text.
    const QMetaObject &meta = ScreenHandler::staticMetaObject;
    QStringList offending;
    // Starting at methodOffset() leaves out the methods inherited from the base classes.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Slot && method.methodSignature().contains("QDom"))
            offending.append(QString::fromLatin1(method.methodSignature()));
    }
    QVERIFY2(offending.isEmpty(), qPrintable(offending.join(u", "_s)));
    // Makes sure the three document slots exist with a text parameter. Otherwise the check above
    // could pass simply because they were renamed or removed.
    for (const char *slot :
         {"parseXmlFile(QString)", "handleIconFile(QString)", "handleShortcutsFile(QString)"}) {
        QVERIFY2(meta.indexOfSlot(slot) >= 0, slot);
    }
}

void TestScreenHandler::answersTheWorkerQueries()
{
    const auto handler = makeController(3, 300);
    // 99 is neither of the expected answers, so a call that never ran shows up. The values are
    // atomic because they are shared across the thread boundary.
    std::atomic<int> window{99};
    std::atomic<int> fieldId{99};
    QThread *worker = QThread::create([&] {
        // The worker's way of asking: a blocking queued call with a bound.
        NYX::runOnObjectThread(
            handler.get(),
            [&] {
                int value = 0;
                // A direct call is right here because runOnObjectThread() has already moved this
                // function to the controller's thread.
                QMetaObject::invokeMethod(handler.get(), "getCurrWindow", Qt::DirectConnection,
                                          Q_RETURN_ARG(int, value));
                window = value;
                QMetaObject::invokeMethod(handler.get(), "fieldIdForName", Qt::DirectConnection,
                                          Q_RETURN_ARG(int, value), Q_ARG(QString, u"cust_no"_s));
                fieldId = value;
            },
            5000);
    });
    worker->start();
    // The controller lives in this thread, so events must be processed while the worker waits. A
    // plain wait() would block the very call the worker is waiting for.
    QTRY_VERIFY(worker->isFinished());
    delete worker;
    QCOMPARE(window.load(), -1);
    QCOMPARE(fieldId.load(), ScreenHandler::noCurrentFormFieldId);
}

void TestScreenHandler::objectNamesCountControllers()
{
    const auto first = makeController(1, 10);
    const auto second = makeController(2, 20);
    // Only the difference is compared, since controllers of earlier tests have already used up
    // numbers.
    QCOMPARE(second->objectName().toInt(), first->objectName().toInt() + 1);
    // Every controller is listed from its construction on, in creation order.
    const QList<ScreenHandlerList::Entry> entries = ScreenHandlerList::entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).controller.data(), first.get());
    QCOMPARE(entries.at(1).pid, 20);
}

// Names are trimmed and lower-cased, and a leading "formonly." is removed with the blanks after
// it, so "  FORMONLY. Cust_No " becomes "cust_no". Without the point the word is part of the name,
// and other prefixes such as "s_cust." stay.
void TestScreenHandler::normalizeFieldName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("prefix in capitals, blanks") << u"  FORMONLY. Cust_No "_s << u"cust_no"_s;
    QTest::newRow("plain") << u"Kunde"_s << u"kunde"_s;
    QTest::newRow("prefix without point") << u"FormonlyField"_s << u"formonlyfield"_s;
    QTest::newRow("record and column") << u"s_cust.name"_s << u"s_cust.name"_s;
    QTest::newRow("prefix alone") << u"formonly."_s << QString();
}

void TestScreenHandler::normalizeFieldName()
{
    QFETCH(QString, name);
    QFETCH(QString, normalized);
    QCOMPARE(NYX::normalizeFieldName(name), normalized);
}

// Names are compared after normalising. "FORMONLY.a" adds a, "a" is a duplicate, the blank becomes
// empty and is skipped, "B" adds b and "formonly.b" repeats it, which leaves a and b.
void TestScreenHandler::appendFieldNameOnce()
{
    QStringList names;
    for (const QString &name : {u"FORMONLY.a"_s, u"a"_s, u" "_s, u"B"_s, u"formonly.b"_s})
        NYX::appendFieldNameOnce(names, name);
    QCOMPARE(names, (QStringList{u"a"_s, u"b"_s}));
}

// The run parent inherits if it is still in the controller list. Failing that, the heir is the
// controller whose p_pid_p equals the dying pid, and with neither the pending run is dropped.
void TestScreenHandler::pendingModeTwoRunPassesToAnHeir_data()
{
    QTest::addColumn<bool>("parentListed");
    QTest::addColumn<bool>("pidMatch");
    QTest::addColumn<QString>("heir");
    QTest::newRow("listed run parent wins over the pid match") << true << true << u"parent"_s;
    QTest::newRow("run parent only") << true << false << u"parent"_s;
    QTest::newRow("unlisted run parent: the pid match") << false << true << u"match"_s;
    QTest::newRow("neither") << false << false << QString();
}

void TestScreenHandler::pendingModeTwoRunPassesToAnHeir()
{
    QFETCH(bool, parentListed);
    QFETCH(bool, pidMatch);
    QFETCH(QString, heir);
    // Flushing before the removal keeps lines of earlier tests from being written into the new
    // file afterwards.
    NYX::flushDiagnosticLogs();
    QFile::remove(NYX::writableTmpDir() + u"/mdi.log"_s);

    const auto parent = makeController(1, 100);
    const auto match = makeController(2, 200);
    auto dying = makeController(3, 300);
    dying->runParent = parent.get();
    dying->mode2Pending = true;
    dying->mode2ProgramName = u"p_kunde"_s;
    // The parent object stays alive and runParent still points to it. Being listed, not the
    // pointer, decides whether it may inherit.
    if (!parentListed)
        ScreenHandlerList::remove(parent.get());
    if (pidMatch)
        match->p_pid_p = 300;

    // The hand-over happens in the destructor, so the controller has to be destroyed before the
    // others are checked.
    dying.reset();

    ScreenHandler *expected = heir == u"parent"_s ? parent.get() : heir == u"match"_s ? match.get() : nullptr;
    // Both candidates are checked, so the test also fails if the run is given to the wrong
    // controller or to both.
    for (ScreenHandler *handler : {parent.get(), match.get()}) {
        const bool isHeir = handler == expected;
        QCOMPARE(handler->mode2Pending, isHeir);
        QCOMPARE(handler->mode2ProgramName, isHeir ? u"p_kunde"_s : QString());
        QCOMPARE(handler->programm_name_run, isHeir ? u"p_kunde"_s : QString());
        QCOMPARE(handler->b_runinfo, isHeir);
        QCOMPARE(handler->i_mode, isHeir ? 2 : 0);
    }
    const QString log = readMdiLog();
    // The text names runParent even when the heir was found by pid, so this line alone does not
    // tell the two ways apart. The handler address and pid below do.
    QCOMPARE(log.contains(u"DESTRUCTOR transfer mode2 to runParent"_s), expected != nullptr);
    if (expected)
        QVERIFY(log.contains(u"dyingPid=300 runParentHandler=%1 runParentPid=%2 programm_name_run='p_kunde'"_s
                                 .arg(QString::number(reinterpret_cast<quintptr>(expected), 16))
                                 .arg(expected->pid())));
}

void TestScreenHandler::companyAndDatabaseFromTheWorker()
{
    const auto handler = makeController(4, 400);
    QThread *worker = QThread::create([&] { handler->setFirmaAndDatabase(u"ACME"_s, u"erp1"_s); });
    worker->start();
    // Blocking is possible here, unlike in answersTheWorkerQueries(), because the setter runs in
    // the worker itself and needs no events from this thread. Once wait() succeeds, the values can
    // be read without a race.
    QVERIFY(worker->wait(5000));
    delete worker;
    QCOMPARE(handler->firma(), u"ACME"_s);
    QCOMPARE(handler->company(), u"ACME"_s);
    QCOMPARE(handler->database(), u"erp1"_s);
}

// While a window is open a new DBMONEY is ignored and "," remains. DBDATE is the counter-check: it
// changes to "MDY4/" under the same conditions, so the hold applies to DBMONEY and not to setEnv()
// as a whole.
void TestScreenHandler::dbmoneyKeepsItsValueWhileAWindowIsOpen()
{
    const auto handler = makeController(5, 500);
    handler->setEnv(u"DBMONEY"_s, u","_s);
    handler->setEnv(u"DBDATE"_s, u"DMY4."_s);
    QCOMPARE(NYX::programEnvironmentValue(u"DBMONEY"_s), u","_s);

    handler->createWindow(u"w_open"_s);
    handler->setEnv(u"DBMONEY"_s, u"."_s);
    handler->setEnv(u"DBDATE"_s, u"MDY4/"_s);
    QCOMPARE(NYX::programEnvironmentValue(u"DBMONEY"_s), u","_s);
    QCOMPARE(NYX::programEnvironmentValue(u"DBDATE"_s), u"MDY4/"_s);

    // A locally set DBMONEY replaces the server's value.
    handler->closeAllWindows();
    // The windows are closed first, as otherwise the old value would be kept anyway. The server
    // then sends "," but the local "." is what gets stored.
    NYX::writeLocalSetting(QString(), u"setDBMONEY"_s, u"."_s);
    handler->setEnv(u"DBMONEY"_s, u","_s);
    QCOMPARE(NYX::programEnvironmentValue(u"DBMONEY"_s), u"."_s);
}

QTEST_MAIN(TestScreenHandler)
#include "tst_screenhandler.moc"
