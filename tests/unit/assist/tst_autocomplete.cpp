// nyx-test: x11
// The list's window never takes the activation from the field's window: that needs a real window system
// (the offscreen platform activates every window it shows).
#include "assist/autocomplete/autocompletemanager.h"
#include "assist/autocomplete/autocompletepopup.h"
#include "forms/fglform.h"
#include "protocol/background/backgroundclient.h"
#include "screen/screenhandler.h"
#include "support/stderrcapture.h"
#include "widgets/fields/lineedit.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A form layout with the line-edit field "f0"; the field names an autocompletion request when it is given.
QDomDocument layoutWithField(const QString &request)
{
    const QString attribute = request.isNull() ? QString() : u"autocomplete=\"%1\""_s.arg(request);
    QDomDocument document;
    document.setContent(
        u"<Form name=\"f_ac\" width=\"20\" height=\"1\"><Grid width=\"20\" height=\"1\">"
        "<FormField name=\"formonly.f0\" colName=\"f0\" sqlTabName=\"formonly\" sqlType=\"CHAR(10)\" "
        "fieldId=\"0\" tabIndex=\"1\"><Edit width=\"10\" posX=\"0\" posY=\"0\" gridWidth=\"10\" %1/>"
        "</FormField></Grid></Form>"_s.arg(attribute));
    return document;
}

// A program's shown field with autocomplete for "kunden", the keyboard focus in it, and the requests that
// leave through the program's reply path.
struct CompletingField
{
    explicit CompletingField(const QString &table = u"kunden"_s)
    {
        handler.setFirmaAndDatabase(u"01"_s, u"erp"_s);
        QObject::connect(&handler, &ScreenHandler::fglFormResponse, &handler,
                         [this](const QString &reply) { requests << reply; });
        window.resize(300, 100);
        field.setGeometry(10, 10, 200, 24);
        window.show();
        window.activateWindow();
        AutocompleteManager::instance()->enableAutocomplete(&field, table, &handler);
        popup = AutocompleteManager::instance()->popupFor(&field);
    }

    bool focused()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        field.setFocus();
        return QTest::qWaitFor([this] { return field.hasFocus(); });
    }
    // The answer of the program to the pending request.
    void answer(const QJsonObject &data, const QString &status = u"ok"_s)
    {
        BackgroundClient::instance()->handleResponse(&handler, u"autocomplete"_s, status,
                                                     QString::fromUtf8(QJsonDocument(data).toJson()));
    }
    void answerRecords(int count, const QString &key = u"results"_s)
    {
        QJsonArray records;
        for (int n = 1; n <= count; ++n)
            records.append(QJsonObject{{u"id"_s, u"K%1"_s.arg(n)},
                                       {u"display"_s, n == 1 ? u"Anna Berg"_s : u"Kunde %1"_s.arg(n)},
                                       {u"secondary"_s, n == 1 ? u"4711"_s : QString()}});
        answer(QJsonObject{{u"id"_s, popup->pendingRequestId()}, {key, records}});
    }

    ScreenHandler handler;
    QWidget window;
    QLineEdit field{&window};
    QPointer<AutocompletePopup> popup;
    QStringList requests;
};

struct Request
{
    QString type;
    QString id;
    QJsonObject params;
};

Request parseRequest(const QString &line)
{
    QXmlStreamReader reader(line);
    reader.readNextStartElement();
    const QXmlStreamAttributes attributes = reader.attributes();
    return {attributes.value(u"TYPE"_s).toString(), attributes.value(u"ID"_s).toString(),
            QJsonDocument::fromJson(attributes.value(u"PARAMS"_s).toUtf8()).object()};
}

} // namespace

class TestAutocomplete : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldIsBoundOnlyWithEverythingGiven_data();
    void fieldIsBoundOnlyWithEverythingGiven();
    void secondBindingOfAFieldKeepsTheFirst();
    void formLayoutBindsFieldsThatNameARequest_data();
    void formLayoutBindsFieldsThatNameARequest();
    void requestLeavesAfterAPauseOfTypingWithTheTrimmedText();
    void fastTypingSendsOneRequestAndShortTextsNone_data();
    void fastTypingSendsOneRequestAndShortTextsNone();
    void answerListsTenRecordsAndReturnChoosesOne();
    void recordWithoutSecondaryTextOrStringIdFillsWhatItHas();
    void answersThatAreNotAwaitedChangeNothing_data();
    void answersThatAreNotAwaitedChangeNothing();
    void arrowsMoveWithinTheListAndEscapeClosesIt();
    void aListOfAnEarlierTextIsNeverTaken_data();
    void aListOfAnEarlierTextIsNeverTaken();
    void popupOpensAboveAFieldNearTheScreensBottom();
    void typedTextStaysOutOfTheLogWithoutTheKeyTrace();
    void popupGoesWithItsField();
    void listKeysReachTheListBeforeAnyWindowFilter();
    void aFieldLeftTakesItsListAlongWhereverThePointerIs();
    void answersComeOnlyFromTheFieldsOwnProgram();
};

void TestAutocomplete::fieldIsBoundOnlyWithEverythingGiven_data()
{
    QTest::addColumn<bool>("withField");
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("withController");
    QTest::addColumn<bool>("bound");
    QTest::newRow("all given") << true << u"kunde"_s << true << true;
    QTest::newRow("no request text") << true << QString() << true << false;
    QTest::newRow("no screen controller") << true << u"kunde"_s << false << false;
    QTest::newRow("no field") << false << u"kunde"_s << true << false;
}

void TestAutocomplete::fieldIsBoundOnlyWithEverythingGiven()
{
    QFETCH(bool, withField);
    QFETCH(QString, request);
    QFETCH(bool, withController);
    QFETCH(bool, bound);
    ScreenHandler controller;
    QLineEdit field;
    AutocompleteManager::instance()->enableAutocomplete(withField ? &field : nullptr, request,
                                                        withController ? &controller : nullptr);
    QCOMPARE(AutocompleteManager::isEnabledFor(&field), bound);
    QCOMPARE(AutocompleteManager::requestFor(&field), bound ? request : QString());
}

void TestAutocomplete::secondBindingOfAFieldKeepsTheFirst()
{
    ScreenHandler controller;
    QLineEdit field;
    AutocompleteManager::instance()->enableAutocomplete(&field, u"kunde"_s, &controller);
    QTest::ignoreMessage(QtDebugMsg, "AutocompleteManager: Autocomplete already enabled for this field");
    AutocompleteManager::instance()->enableAutocomplete(&field, u"artikel"_s, &controller);
    QCOMPARE(AutocompleteManager::requestFor(&field), u"kunde"_s);
}

void TestAutocomplete::formLayoutBindsFieldsThatNameARequest_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("withController");
    QTest::addColumn<bool>("bound");
    QTest::newRow("request, controller alive") << u"kunde"_s << true << true;
    QTest::newRow("request, no controller") << u"kunde"_s << false << false;
    QTest::newRow("no request") << QString() << true << false;
}

void TestAutocomplete::formLayoutBindsFieldsThatNameARequest()
{
    QFETCH(QString, request);
    QFETCH(bool, withController);
    QFETCH(bool, bound);
    auto controller = std::make_unique<ScreenHandler>();
    FglForm form(u"w_ac"_s);
    if (withController)
        form.setScreenHandler(controller.get());
    form.setFormLayout(layoutWithField(request));
    auto *field = form.formElements()->findChild<LineEdit *>();
    QVERIFY(field);
    QCOMPARE(AutocompleteManager::isEnabledFor(field), bound);
    QCOMPARE(AutocompleteManager::requestFor(field), bound ? request : QString());
}

void TestAutocomplete::requestLeavesAfterAPauseOfTypingWithTheTrimmedText()
{
    CompletingField completing;
    QVERIFY(completing.focused());
    QTest::keyClicks(&completing.field, u"a"_s);
    QTest::qWait(AutocompletePopup::debounceMs + 100);
    QVERIFY(completing.requests.isEmpty());
    // The request leaves once typing has paused, never earlier, however busy the machine.
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    QTest::keyClicks(&completing.field, u"n"_s);
    QVERIFY(completing.requests.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(completing.requests.size(), 1, 10000);
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(sinceLastKey.elapsed() >= AutocompletePopup::debounceMs * 19 / 20,
             qPrintable(QString::number(sinceLastKey.elapsed())));
    QTest::qWait(AutocompletePopup::debounceMs + 100);
    QCOMPARE(completing.requests.size(), 1);
    const Request request = parseRequest(completing.requests.first());
    QCOMPARE(request.type, u"autocomplete"_s);
    // The first request of the process; the counter is shared by every popup.
    QCOMPARE(request.id, u"autocomplete_kunden_1"_s);
    QCOMPARE(request.params, (QJsonObject{{u"db"_s, u"erp"_s},
                                          {u"firma"_s, u"01"_s},
                                          {u"limit"_s, 10},
                                          {u"search"_s, u"an"_s},
                                          {u"table"_s, u"kunden"_s}}));
    QCOMPARE(completing.popup->pendingRequestId(), request.id);

    CompletingField other(u"artikel"_s);
    QVERIFY(other.focused());
    QTest::keyClicks(&other.field, u"Schr"_s);
    QTRY_COMPARE(other.requests.size(), 1);
    QCOMPARE(parseRequest(other.requests.first()).id, u"autocomplete_artikel_2"_s);
}

void TestAutocomplete::fastTypingSendsOneRequestAndShortTextsNone_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("search"); // empty: no request
    QTest::newRow("three keys within the pause") << u"ann"_s << u"ann"_s;
    QTest::newRow("blanks around") << u" an "_s << u"an"_s;
    QTest::newRow("one letter and blanks") << u"a  "_s << QString();
}

void TestAutocomplete::fastTypingSendsOneRequestAndShortTextsNone()
{
    QFETCH(QString, typed);
    QFETCH(QString, search);
    CompletingField completing;
    QVERIFY(completing.focused());
    // All keys in one go, so that they come within one pause whatever the machine does meanwhile.
    QTest::keyClicks(&completing.field, typed);
    if (search.isEmpty()) {
        QTest::qWait(2 * AutocompletePopup::debounceMs);
        QVERIFY(completing.requests.isEmpty());
        QVERIFY(!completing.popup->isVisible());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(completing.requests.size(), 1, 10000);
    QTest::qWait(2 * AutocompletePopup::debounceMs);
    QCOMPARE(completing.requests.size(), 1);
    QCOMPARE(parseRequest(completing.requests.first()).params.value(u"search"_s).toString(), search);
}

void TestAutocomplete::answerListsTenRecordsAndReturnChoosesOne()
{
    CompletingField completing;
    QVERIFY(completing.focused());
    QTest::keyClicks(&completing.field, u"an"_s);
    QTRY_COMPARE(completing.requests.size(), 1);
    completing.answerRecords(15);
    AutocompletePopup *popup = completing.popup;
    QVERIFY(popup->isVisible());
    QCOMPARE(AutocompletePopup::visiblePopup(), popup);
    QCOMPARE(popup->list()->count(), 10);
    QCOMPARE(popup->list()->item(0)->text(), u"Anna Berg (4711)"_s);
    QCOMPARE(popup->list()->item(1)->text(), u"Kunde 2"_s);
    QCOMPARE(popup->list()->currentRow(), 0);
    // Under the field, at least as wide, and the keyboard stays in the field.
    QCOMPARE(popup->pos(), completing.field.mapToGlobal(QPoint(0, completing.field.height())));
    QVERIFY(popup->minimumWidth() >= 200);
    QVERIFY(completing.field.hasFocus());

    QSignalSpy finished(&completing.field, &QLineEdit::editingFinished);
    QSignalSpy selected(popup, &AutocompletePopup::itemSelected);
    QTest::keyClick(&completing.field, Qt::Key_Return);
    QCOMPARE(completing.field.text(), u"4711"_s);
    QCOMPARE(completing.field.property("autocomplete_selected_id").toString(), u"K1"_s);
    QCOMPARE(completing.field.property("autocomplete_selected_display").toString(), u"Anna Berg"_s);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().first().value<AutocompleteItem>().tableName, u"kunden"_s);
    QVERIFY(!popup->isVisible());
    // Writing the choice is no edit: no new request.
    QTest::qWait(400);
    QCOMPARE(completing.requests.size(), 1);
}

void TestAutocomplete::recordWithoutSecondaryTextOrStringIdFillsWhatItHas()
{
    CompletingField completing;
    QVERIFY(completing.focused());
    QTest::keyClicks(&completing.field, u"Mu"_s);
    QTRY_COMPARE(completing.requests.size(), 1);
    completing.answer(
        QJsonObject{{u"id"_s, completing.popup->pendingRequestId()},
                    {u"items"_s, QJsonArray{QJsonObject{{u"id"_s, 42}, {u"display"_s, u"Müller & Co"_s}}}}});
    QCOMPARE(completing.popup->list()->item(0)->text(), u"Müller & Co"_s);
    completing.popup->onItemClicked(completing.popup->list()->item(0));
    QCOMPARE(completing.field.text(), u"Müller & Co"_s);
    QCOMPARE(completing.field.property("autocomplete_selected_id").toString(), QString());
}

void TestAutocomplete::answersThatAreNotAwaitedChangeNothing_data()
{
    QTest::addColumn<QString>("answeredId"); // "pending": the awaited id
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("leaveTheField");
    QTest::addColumn<bool>("withRecords");
    QTest::newRow("another request's answer") << u"autocomplete_kunden_999"_s << u"ok"_s << false << true;
    QTest::newRow("failed") << u"pending"_s << u"error"_s << false << true;
    QTest::newRow("neither results nor items") << u"pending"_s << u"ok"_s << false << false;
    QTest::newRow("field left before the answer") << u"pending"_s << u"ok"_s << true << true;
}

void TestAutocomplete::answersThatAreNotAwaitedChangeNothing()
{
    QFETCH(QString, answeredId);
    QFETCH(QString, status);
    QFETCH(bool, leaveTheField);
    QFETCH(bool, withRecords);
    CompletingField completing;
    QLineEdit next(&completing.window);
    next.setGeometry(10, 50, 200, 24);
    next.show();
    QVERIFY(completing.focused());
    QTest::keyClicks(&completing.field, u"an"_s);
    QTRY_COMPARE(completing.requests.size(), 1);
    const QString pending = completing.popup->pendingRequestId();
    if (leaveTheField) {
        next.setFocus();
        QTRY_VERIFY(next.hasFocus());
    }
    QJsonObject data{{u"id"_s, answeredId == u"pending"_s ? pending : answeredId}};
    if (withRecords)
        data.insert(u"results"_s, QJsonArray{QJsonObject{{u"id"_s, u"K1"_s}, {u"display"_s, u"Anna"_s}}});
    if (status != u"ok"_s)
        QTest::ignoreMessage(QtWarningMsg, "AutocompletePopup: Request failed");
    completing.answer(data, status);
    QVERIFY(!completing.popup->isVisible());
    QVERIFY(completing.field.text() == u"an"_s);
}

void TestAutocomplete::arrowsMoveWithinTheListAndEscapeClosesIt()
{
    CompletingField completing;
    QVERIFY(completing.focused());
    QTest::keyClicks(&completing.field, u"an"_s);
    QTRY_COMPARE(completing.requests.size(), 1);
    completing.answerRecords(3);
    QListWidget *list = completing.popup->list();
    QTest::keyClick(&completing.field, Qt::Key_Up);
    QCOMPARE(list->currentRow(), 0);
    for (int n = 0; n < 4; ++n)
        QTest::keyClick(&completing.field, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(completing.field.text(), u"an"_s);
    QTest::keyClick(&completing.field, Qt::Key_Escape);
    QVERIFY(!completing.popup->isVisible());
    QVERIFY(!completing.popup->shownForResults());
    QCOMPARE(completing.field.text(), u"an"_s);
}

void TestAutocomplete::aListOfAnEarlierTextIsNeverTaken_data()
{
    QTest::addColumn<bool>("typed");      // the "x" is a key press; else the text changes without one
    QTest::addColumn<bool>("viaTheForm"); // Return reaches the popup as the form hands it on
    QTest::newRow("typed, Return on the field") << true << false;
    QTest::newRow("typed, Return through the form") << true << true;
    QTest::newRow("text changed, Return on the field") << false << false;
    QTest::newRow("text changed, Return through the form") << false << true;
}

void TestAutocomplete::aListOfAnEarlierTextIsNeverTaken()
{
    QFETCH(bool, typed);
    QFETCH(bool, viaTheForm);
    CompletingField completing;
    QVERIFY(completing.focused());
    QTest::keyClicks(&completing.field, u"Mei"_s);
    QTRY_COMPARE(completing.requests.size(), 1);
    completing.answer(QJsonObject{
        {u"id"_s, completing.popup->pendingRequestId()},
        {u"results"_s, QJsonArray{QJsonObject{{u"id"_s, u"K1"_s}, {u"display"_s, u"Meier GmbH"_s}},
                                  QJsonObject{{u"id"_s, u"K2"_s}, {u"display"_s, u"Meister AG"_s}}}}});
    QVERIFY(completing.popup->isVisible());

    QSignalSpy selected(completing.popup.data(), &AutocompletePopup::itemSelected);
    if (typed) {
        QTest::keyClick(&completing.field, Qt::Key_X, Qt::NoModifier);
        // The typed key hides the list at once.
        QVERIFY(!completing.popup->isVisible());
    } else {
        completing.field.setText(u"Meix"_s);
    }
    // Return at once, well inside the pause before the next request.
    QWidget *target = viaTheForm ? static_cast<QWidget *>(completing.popup.data()) : &completing.field;
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(completing.field.text(), u"Meix"_s);
    QCOMPARE(selected.size(), 0);
    QVERIFY(!completing.popup->isVisible());
    QVERIFY(!completing.field.property("autocomplete_selected_id").isValid());
}

void TestAutocomplete::popupOpensAboveAFieldNearTheScreensBottom()
{
    CompletingField completing;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    completing.window.move(area.left() + area.width() - 250, area.top() + area.height() - 60);
    QVERIFY(completing.focused());
    QTest::keyClicks(&completing.field, u"an"_s);
    QTRY_COMPARE(completing.requests.size(), 1);
    completing.answerRecords(5);
    const QRect popup = completing.popup->geometry();
    QVERIFY(completing.popup->isVisible());
    QCOMPARE(popup.top(),
             completing.field.mapToGlobal(QPoint(0, 0)).y() - completing.popup->sizeHint().height());
    QVERIFY(popup.left() + completing.popup->sizeHint().width() <= area.left() + area.width());
}

void TestAutocomplete::typedTextStaysOutOfTheLogWithoutTheKeyTrace()
{
    StderrCapture stderrLog;
    QVERIFY(stderrLog.isActive());
    CompletingField completing;
    QVERIFY(completing.focused());
    QTest::ignoreMessage(
        QtDebugMsg,
        QRegularExpression(
            R"(^AutocompletePopup: Sent request "autocomplete_kunden_\d+" for 7 characters in "kunden"$)"));
    QTest::keyClicks(&completing.field, u"Geheim1"_s);
    QTRY_COMPARE(completing.requests.size(), 1);
    QVERIFY(completing.requests.first().contains(u"Geheim1"_s));
    const QByteArray text = stderrLog.text();
    QVERIFY2(!text.contains("Geheim1"), text.constData());
    QVERIFY(!text.contains("AutocompletePopup::eventFilter"));
    QVERIFY(text.contains("search text of 7 characters"));
}

void TestAutocomplete::popupGoesWithItsField()
{
    ScreenHandler controller;
    auto field = std::make_unique<QLineEdit>();
    AutocompleteManager::instance()->enableAutocomplete(field.get(), u"kunden"_s, &controller);
    QPointer<AutocompletePopup> popup = AutocompleteManager::instance()->popupFor(field.get());
    QVERIFY(popup);
    field.reset();
    QTRY_VERIFY(popup.isNull());
}

namespace {

// An application-wide filter installed before the list is shown, as a module container or a hosting
// window installs its own: it sees every key of the application and takes Escape as a close request.
class WindowKeyFilter : public QObject
{
public:
    WindowKeyFilter() { qApp->installEventFilter(this); }
    ~WindowKeyFilter() override { qApp->removeEventFilter(this); }
    QList<int> seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (!AutocompletePopup::choosesInList(key))
            return false;
        seen << key;
        if (key != Qt::Key_Escape)
            return false;
        event->accept();
        return true;
    }
};

} // namespace

void TestAutocomplete::listKeysReachTheListBeforeAnyWindowFilter()
{
    CompletingField completing;
    int interrupts = 0;
    auto *interrupt = new QShortcut(QKeySequence(Qt::Key_Escape), &completing.window);
    connect(interrupt, &QShortcut::activated, this, [&interrupts] { ++interrupts; });
    QLineEdit other(&completing.window);
    other.setGeometry(10, 50, 200, 24);
    other.show();
    WindowKeyFilter windowFilter;
    QVERIFY(completing.focused());
    QTest::keyClicks(&completing.field, u"an"_s);
    QTRY_COMPARE(completing.requests.size(), 1);
    completing.answerRecords(3);
    QVERIFY(completing.popup->isVisible());
    windowFilter.seen.clear();

    QTest::keyClick(&completing.field, Qt::Key_Down);
    QTest::keyClick(&completing.field, Qt::Key_Down);
    QTest::keyClick(&completing.field, Qt::Key_Up);
    QCOMPARE(completing.popup->list()->currentRow(), 1);
    QTest::keyClick(&completing.field, Qt::Key_Escape);
    QVERIFY(!completing.popup->isVisible());
    QCOMPARE(windowFilter.seen, QList<int>());
    QCOMPARE(interrupts, 0);
    QCOMPARE(completing.field.text(), u"an"_s);

    // With the list closed, Escape is the window's again.
    QTest::keyClick(&completing.field, Qt::Key_Escape);
    QVERIFY(windowFilter.seen.contains(Qt::Key_Escape));

    // Return takes the current row, and nothing else sees it.
    QTest::keyClicks(&completing.field, u"n"_s);
    QTRY_COMPARE(completing.requests.size(), 2);
    completing.answerRecords(3);
    QVERIFY(completing.popup->isVisible());
    windowFilter.seen.clear();
    QTest::keyClick(&completing.field, Qt::Key_Down);
    QTest::keyClick(&completing.field, Qt::Key_Return);
    QCOMPARE(completing.field.text(), u"Kunde 2"_s);
    QCOMPARE(windowFilter.seen, QList<int>());

    // Keys of another field never reach a list, and the router leaves once the list is gone.
    QTest::keyClick(&other, Qt::Key_Down);
    QVERIFY(windowFilter.seen.contains(Qt::Key_Down));
}

void TestAutocomplete::aFieldLeftTakesItsListAlongWhereverThePointerIs()
{
    CompletingField completing;
    QLineEdit other(&completing.window);
    other.setGeometry(10, 50, 200, 24);
    other.show();
    QVERIFY(completing.focused());
    QTest::keyClicks(&completing.field, u"an"_s);
    QTRY_COMPARE(completing.requests.size(), 1);
    completing.answerRecords(3);
    AutocompletePopup *popup = completing.popup;
    QVERIFY(popup->isVisible());
    // The pointer rests over the list.
    popup->setAttribute(Qt::WA_UnderMouse, true);
    popup->list()->setAttribute(Qt::WA_UnderMouse, true);

    other.setFocus();
    QTRY_VERIFY(other.hasFocus());
    // Before the list goes: keys typed in the other field are that field's.
    QSignalSpy selected(popup, &AutocompletePopup::itemSelected);
    QTest::keyClick(&other, Qt::Key_Down);
    QTest::keyClick(&other, Qt::Key_Return);
    QCOMPARE(popup->list()->currentRow(), 0);
    QCOMPARE(selected.size(), 0);
    QCOMPARE(completing.field.text(), u"an"_s);
    QVERIFY(other.hasFocus());
    QTRY_VERIFY(!popup->isVisible());
    QVERIFY(!popup->shownForResults());
}

void TestAutocomplete::answersComeOnlyFromTheFieldsOwnProgram()
{
    CompletingField completing;
    ScreenHandler otherProgram;
    QVERIFY(completing.focused());
    QTest::keyClicks(&completing.field, u"an"_s);
    QTRY_COMPARE(completing.requests.size(), 1);
    const QString pending = completing.popup->pendingRequestId();
    QCOMPARE(BackgroundClient::instance()->pendingRequestIds(&completing.handler), QStringList{pending});
    // Another program answers with the field's request id: not the field's answer.
    BackgroundClient::instance()->handleResponse(
        &otherProgram, u"autocomplete"_s, u"ok"_s,
        QString::fromUtf8(
            QJsonDocument(QJsonObject{{u"id"_s, pending},
                                      {u"results"_s, QJsonArray{QJsonObject{{u"display"_s, u"Fremd"_s}}}}})
                .toJson()));
    QVERIFY(!completing.popup->isVisible());
    QCOMPARE(completing.popup->pendingRequestId(), pending);
    // Its own program answers without an id: the newest request of the field's program.
    BackgroundClient::instance()->handleResponse(
        &completing.handler, u"autocomplete"_s, u"ok"_s,
        QString::fromUtf8(
            QJsonDocument(QJsonObject{{u"results"_s, QJsonArray{QJsonObject{{u"display"_s, u"Anna"_s}}}}})
                .toJson()));
    QVERIFY(completing.popup->isVisible());
    QCOMPARE(completing.popup->list()->item(0)->text(), u"Anna"_s);
    QVERIFY(BackgroundClient::instance()->pendingRequestIds().isEmpty());

    // A new request replaces the earlier one on the channel, and leaving the field drops it.
    QTest::keyClicks(&completing.field, u"n"_s);
    QTRY_COMPARE(completing.requests.size(), 2);
    QTest::keyClicks(&completing.field, u"a"_s);
    QTRY_COMPARE(completing.requests.size(), 3);
    QCOMPARE(BackgroundClient::instance()->pendingRequestIds(),
             QStringList{completing.popup->pendingRequestId()});
    QLineEdit other(&completing.window);
    other.show();
    other.setFocus();
    QTRY_VERIFY(other.hasFocus());
    QVERIFY(BackgroundClient::instance()->pendingRequestIds().isEmpty());
}

QTEST_MAIN(TestAutocomplete)
#include "tst_autocomplete.moc"
