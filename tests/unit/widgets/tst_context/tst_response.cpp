/*
 * Checks the XML line or lines that a queued event turns into. The fixtures join a fake form, a
 * context and either two fields or a sorted table; a test then registers events, sets the state to
 * be reported, builds an EventReply and compares its text. Building the reply also changes that
 * state, for instance the touched flag or the change marks of the table, so several tests look at
 * the fixture again afterwards. Replies are compared in a form that ignores attribute order and
 * indentation, except in the last test, which compares the written characters one by one.
 */
#include "dialogfakes.h"

#include "widgets/context/eventreply.h"
#include "widgets/context/response.h"
#include "widgets/fields/edit.h"
#include "widgets/fields/label.h"
#include "widgets/fields/textedit.h"

#include <QDomDocument>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamWriter>

#include <memory>

namespace {

// The number is handed to the reply and has to come back as the ENVELOPEID of each element, so it
// appears as 4711 in the expected texts.
constexpr int kEnvelopeId = 4711;

// "id:type:attribute" entries joined by ";".
QList<Fgl::Event> registeredEvents(const QString &spec)
{
    QList<Fgl::Event> events;
    // Skipping empty parts makes an empty spec an empty list rather than one event without id.
    for (const QString &entry : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        Fgl::Event e;
        // QStringList::value gives an empty string for a part that is missing, so a short entry
        // such as 12 would become type 0 without attribute instead of running past the end. From
        // 12:1:custno come id 12, type 1 and attribute custno.
        e.id = parts.value(0);
        e.type = Fgl::EventType(parts.value(1).toInt());
        e.attribute = parts.value(2);
        events.append(e);
    }
    return events;
}

// An element with its attributes as a set and its children in order.
QString canonical(const QDomElement &element)
{
    // QMap sorts by key, which removes the order of writing: T before FN and FN before T give the
    // same result. An SV with FN custno, T 1 and the text 42 becomes SV{FN=custno,T=1}[42].
    QMap<QString, QString> attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes.insert(map.item(i).nodeName(), map.item(i).nodeValue());
    QString text;
    QString children;
    // Expected texts may be indented over several lines, because QDomDocument drops text made of
    // blanks alone while parsing. Child elements keep their order; the texts between them are
    // joined into one.
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement())
            children += QLatin1Char('(') + canonical(node.toElement()) + QLatin1Char(')');
        else if (node.isText())
            text += node.nodeValue();
    }
    QStringList pairs;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    return element.tagName() + QLatin1Char('{') + pairs.join(QLatin1Char(',')) + QLatin1Char('}') +
           QLatin1Char('[') + text + QLatin1Char(']') + children;
}

QDomElement parsed(const QString &xml)
{
    QDomDocument document;
    QString error;
    // A parse error does not stop the test at this point. The warning puts the reason and the text
    // into the log, and the caller's comparison decides.
    if (!document.setContent(xml, &error))
        qWarning("not XML (%s): %s", qPrintable(error), qPrintable(xml));
    return document.documentElement();
}

// Takes the text of a whole document, so a reply and its handwritten expectation pass through the
// same parser and the same normal form.
QString canonical(const QString &xml)
{
    return canonical(parsed(xml));
}

bool isOneLine(const QString &line)
{
    // Replies of a batch are separated by line feeds, so a raw break inside one would cut it in
    // two. A raw tab or a blank between two tags fails as well; such characters in a value have to
    // travel as character references.
    return !line.isEmpty() && !line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')) &&
           !line.contains(QLatin1Char('\t')) && !line.contains(QLatin1String("> <"));
}

QList<int> subscripts(const QString &line)
{
    QList<int> rows;
    // elementsByTagName returns the rows in document order, and that order is part of what the
    // tests expect, as in 4, 2, 3, 5, 6.
    const QDomNodeList list = parsed(line).elementsByTagName(QStringLiteral("ROW"));
    for (int i = 0; i < list.count(); ++i)
        rows.append(list.at(i).toElement().attribute(QStringLiteral("SUBSCRIPT")).toInt());
    return rows;
}

// A form in INPUT, CONSTRUCT or MENU with the fields custno and custname, in that order; custno has the
// focus.
struct FieldForm
{
    // The edits are children of the form and the context is declared after it. The context is
    // therefore destroyed first, while the form and its fields still exist.
    FakeDialogForm form;
    Context context;
    Edit *custno = nullptr;
    Edit *custname = nullptr;

    explicit FieldForm(int mode)
    {
        form.mode = mode;
        // The form points to a member of the same object, so a fixture must stay where it was
        // built and not be copied.
        form.context = &context;
        // Comes before the fields are added, because a context prepares a field according to its
        // type; CONSTRUCT, for one, turns it into free text.
        context.setType(mode);
        custno = addEdit(QStringLiteral("custno"));
        custname = addEdit(QStringLiteral("custname"));
        form.currentField = custno;
        // Nothing is touched when the statement starts.
        custno->setProperty("touched", false);
        custname->setProperty("touched", false);
    }

    Edit *addEdit(const QString &name)
    {
        auto *edit = new Edit(&form);
        edit->setObjectName(name);
        // Object name and column name get the same text, so the expected FN and INFIELD hold
        // whichever of the two the reply reads.
        edit->colName = name;
        context.addField(edit);
        return edit;
    }
};

// A form in DISPLAY ARRAY or INPUT ARRAY over a client-sorted array of six rows: view row r shows model
// row 5 - r.
struct ArrayForm
{
    // The order of the members matters here: the table is built as a child of the form and needs
    // it first, and the context goes away before both.
    FakeDialogForm form;
    SortedArray array;
    Context context;

    explicit ArrayForm(int mode)
        : array(6, 2, &form)
    {
        form.mode = mode;
        form.context = &context;
        context.setType(mode);
        // The reply names a column through its delegate and skips columns without one, so both
        // columns need a delegate before rows can be reported.
        array.view->setItemDelegateForColumn(
            0, new FakeColumnDelegate(QStringLiteral("pos_nr"), nullptr, array.view));
        array.view->setItemDelegateForColumn(
            1, new FakeColumnDelegate(QStringLiteral("pos_text"), nullptr, array.view));
        context.addScreenRecord(array.view, false);
        // For an array the current field is the table itself. The column name in INFIELD comes
        // from the event in the tests that check it.
        form.currentField = array.view;
    }
};

// Carries no type, as an event from the queue is known by its id. The reply has to find type and
// attribute among the events registered on the form.
Fgl::Event queued(const QString &id, const QString &field = {})
{
    Fgl::Event e;
    e.id = id;
    e.field = field;
    return e;
}

} // namespace

// Each test but the one for passwords is driven by a data slot. The reply is built directly from a
// queued event, without an event loop or a connection.
class TestResponse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldDialogReply_data();
    void fieldDialogReply();
    void arrayCursor_data();
    void arrayCursor();
    void inputArraySyncRows_data();
    void inputArraySyncRows();
    void batches_data();
    void batches();
    void valuesTravelOnOneLine_data();
    void valuesTravelOnOneLine();
    void passwordValuesGoToTheProgramAsTyped();
    void lineIsWhatTheXmlWriterWrites_data();
    void lineIsWhatTheXmlWriterWrites();
};

void TestResponse::fieldDialogReply_data()
{
    // The first seven columns after the mode-independent ones describe the form before the reply;
    // touchedAfter is the form's flag once the reply was built. An empty field column means the
    // event names no field itself.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("registered");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("touched");
    QTest::addColumn<bool>("ringMenu");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("custno");
    QTest::addColumn<QString>("custname");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("touchedAfter");

    // The registered type 1 is AFTER FIELD. T tells whether a single field was touched,
    // BUFFERTOUCHED whether the form was; custname got no text, so it is sent empty with T 0.
    // Reporting the flag clears it.
    QTest::newRow("INPUT AFTER FIELD")
        << int(Context::Input) << "11:0:custno;12:1:custno"
        << "12"
        << "" << true << false << false << "42"
        << ""
        << R"(<TRIGGERED ID="12" BUFFERTOUCHED="1" LASTCURSOR="2016" INFIELD="custno" ENVELOPEID="4711">
              <SVS><SV FN="custno" T="1">42</SV><SV FN="custname" T="0"/></SVS></TRIGGERED>)"
        << false;
    // Type 6 is ON KEY. The field named by the event wins over custno, which has the focus, and
    // the form's touched flag is reported but kept for a later event.
    QTest::newRow("INPUT ON KEY names its field")
        << int(Context::Input) << "7:6:3011"
        << "7"
        << "custname" << true << false << false << "42"
        << "Meier"
        << R"(<TRIGGERED ID="7" BUFFERTOUCHED="1" LASTCURSOR="2016" INFIELD="custname" ENVELOPEID="4711">
              <SVS><SV FN="custno" T="1">42</SV><SV FN="custname" T="1">Meier</SV></SVS></TRIGGERED>)"
        << true;
    // ACCEPT is answered although just id 9 is registered. The two fields are touched while the
    // form's flag is off, which shows that T and BUFFERTOUCHED are kept apart. The bracket in the
    // criteria must be escaped.
    QTest::newRow("CONSTRUCT criteria")
        << int(Context::Construct) << "9:10:"
        << "ACCEPT"
        << "" << false << false << false << ">100"
        << "M*|S*"
        << R"(<TRIGGERED ID="ACCEPT" BUFFERTOUCHED="0" LASTCURSOR="2016" INFIELD="custno" ENVELOPEID="4711">
              <SVS><SV FN="custno" T="1">&gt;100</SV><SV FN="custname" T="1">M*|S*</SV></SVS></TRIGGERED>)"
        << false;
    // With no registered events at all, ACCEPT still produces a reply, and untouched fields are
    // sent as empty elements rather than left out.
    QTest::newRow("ACCEPT without registered events")
        << int(Context::Input) << ""
        << "ACCEPT"
        << "" << false << false << false << ""
        << ""
        << R"(<TRIGGERED ID="ACCEPT" BUFFERTOUCHED="0" LASTCURSOR="2016" INFIELD="custno" ENVELOPEID="4711">
              <SVS><SV FN="custno" T="0"/><SV FN="custname" T="0"/></SVS></TRIGGERED>)"
        << false;
    // A dialog on top takes the focus away from the field, so INFIELD is missing. The values of
    // the fields are still sent.
    QTest::newRow("INPUT under a dialog")
        << int(Context::Input) << ""
        << "INTERRUPT"
        << "" << false << false << true << "1"
        << ""
        << R"(<TRIGGERED ID="INTERRUPT" BUFFERTOUCHED="0" LASTCURSOR="2016" ENVELOPEID="4711">
              <SVS><SV FN="custno" T="1">1</SV><SV FN="custname" T="0"/></SVS></TRIGGERED>)"
        << false;
    // A MENU sends no values, even though custno holds 42. With the ring menu enabled there is no
    // current field to name either.
    QTest::newRow("MENU with an enabled ring menu")
        << int(Context::Menu) << "3:4:anzeigen"
        << "3"
        << "" << false << true << false << "42"
        << ""
        << R"(<TRIGGERED ID="3" BUFFERTOUCHED="0" LASTCURSOR="2016" ENVELOPEID="4711"/>)" << false;
    // The same event without a ring menu names custno again, so the attribute depends on the
    // menu's state and not on the MENU mode alone.
    QTest::newRow("MENU without ring menu")
        << int(Context::Menu) << "3:4:anzeigen"
        << "3"
        << "" << false << false << false << "42"
        << ""
        << R"(<TRIGGERED ID="3" BUFFERTOUCHED="0" LASTCURSOR="2016" INFIELD="custno" ENVELOPEID="4711"/>)"
        << false;
}

void TestResponse::fieldDialogReply()
{
    QFETCH(int, mode);
    QFETCH(QString, registered);
    QFETCH(QString, id);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    FieldForm fixture(mode);
    fixture.form.registered = registeredEvents(registered);
    // An arbitrary cursor value that has to reappear unchanged as LASTCURSOR.
    fixture.form.cursor = 2016;
    QFETCH(bool, touched);
    QFETCH(bool, ringMenu);
    QFETCH(bool, dialog);
    fixture.form.touched = touched;
    fixture.form.ringMenu = ringMenu;
    fixture.form.dialog = dialog;
    QFETCH(QString, custno);
    QFETCH(QString, custname);
    // The fixture cleared the touched marks after adding the fields, so setting a text here marks
    // a field again. Setting an empty text on an empty field changes nothing and leaves T at 0.
    fixture.custno->setText(custno);
    fixture.custname->setText(custname);

    const EventReply reply(queued(id, field), &fixture.form, kEnvelopeId);
    // A single id gives a single element, without the CNT and MAXCNT that a batch carries.
    QCOMPARE(reply.elementCount(), 1);
    QVERIFY2(isOneLine(reply.text()), qPrintable(reply.text()));
    QCOMPARE(canonical(reply.text()), canonical(expected));
    // Read after the reply was built, as building it is what may clear the form's flag.
    QTEST(fixture.form.touched, "touchedAfter");
}

void TestResponse::arrayCursor_data()
{
    QTest::addColumn<QString>("registered");
    QTest::addColumn<int>("arrCount");
    QTest::addColumn<int>("scrLine");
    QTest::addColumn<int>("arrLine");
    QTest::addColumn<int>("previousRow");
    QTest::addColumn<bool>("sortAllowed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("sorted, the cell left")
        << "20:3:" << 12 << 0 << 0 << 1 << true
        << R"(<TRIGGERED ID="20" BUFFERTOUCHED="0" LASTCURSOR="0" INFIELD="pos_nr" ARRCOUNT="12" SCRLINE="2"
              ARRLINE="5" ENVELOPEID="4711"/>)";
    // With sorting not allowed the array line is not translated through the sort order: view row 1
    // gives 2 for both lines.
    QTest::newRow("sorting not allowed")
        << "20:3:" << 12 << 0 << 0 << 1 << false
        << R"(<TRIGGERED ID="20" BUFFERTOUCHED="0" LASTCURSOR="0" INFIELD="pos_nr" ARRCOUNT="12" SCRLINE="2"
              ARRLINE="2" ENVELOPEID="4711"/>)";
    QTest::newRow("no cell: the context's lines")
        << "20:3:" << 12 << 3 << 4 << -1 << true
        << R"(<TRIGGERED ID="20" BUFFERTOUCHED="0" LASTCURSOR="0" INFIELD="pos_nr" ARRCOUNT="12" SCRLINE="3"
              ARRLINE="4" ENVELOPEID="4711"/>)";
    // Count and lines are all 0 in the context but must go out as 1.
    QTest::newRow("empty array counts at least 1")
        << "20:3:" << 0 << 0 << 0 << -1 << true
        << R"(<TRIGGERED ID="20" BUFFERTOUCHED="0" LASTCURSOR="0" INFIELD="pos_nr" ARRCOUNT="1" SCRLINE="1"
              ARRLINE="1" ENVELOPEID="4711"/>)";
    // The pending row change (view row 3, model row 2) is taken over before the lines are read.
    QTest::newRow("BEFORE ROW takes the pending row")
        << "20:2:" << 6 << 1 << 1 << -1 << true
        << R"(<TRIGGERED ID="20" BUFFERTOUCHED="0" LASTCURSOR="0" INFIELD="pos_nr" ARRCOUNT="6" SCRLINE="4"
              ARRLINE="3" ENVELOPEID="4711"/>)";
}

void TestResponse::arrayCursor()
{
    QFETCH(QString, registered);
    QFETCH(int, arrCount);
    QFETCH(int, scrLine);
    QFETCH(int, arrLine);
    QFETCH(int, previousRow);
    QFETCH(bool, sortAllowed);
    QFETCH(QString, expected);
    ArrayForm fixture(Context::DisplayArray);
    fixture.form.registered = registeredEvents(registered);
    fixture.form.sortAllowed = sortAllowed;
    // Done before the options are set, since a row change in DISPLAY ARRAY writes the lines of the
    // context itself. In the opposite order it would replace the data row's lines with 4 and 3.
    fixture.array.view->setCurrentIndex(fixture.array.proxy.index(3, 0));
    fixture.context.setOption(QStringLiteral("ARRCOUNT"), arrCount);
    fixture.context.setOption(QStringLiteral("SCRLINE"), scrLine);
    fixture.context.setOption(QStringLiteral("ARRLINE"), arrLine);
    fixture.array.view->pending = fixture.array.proxy.index(3, 0);

    Fgl::Event e = queued(QStringLiteral("20"), QStringLiteral("pos_nr"));
    // For -1 the cell stays an invalid index, which is how an event without a cell looks.
    if (previousRow >= 0)
        e.previousCell = fixture.array.proxy.index(previousRow, 0);
    const EventReply reply(e, &fixture.form, kEnvelopeId);
    QVERIFY2(isOneLine(reply.text()), qPrintable(reply.text()));
    QCOMPARE(canonical(reply.text()), canonical(expected));
}

void TestResponse::inputArraySyncRows_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("previousRow");
    QTest::addColumn<int>("arrCount");
    QTest::addColumn<bool>("arrCountChanged");
    QTest::addColumn<int>("syncFromRow");
    QTest::addColumn<QList<int>>("rows");

    // INTERRUPT and ACCEPT send the rows 1 up to ARRCOUNT, so the program gets the whole array
    // when the statement ends. With a count of 0 no row is sent.
    QTest::newRow("INTERRUPT sends every row") << "INTERRUPT" << -1 << 3 << false << 0 << QList<int>{1, 2, 3};
    // The list is empty, but the test still asks for one SYNCROWS element, so an empty array
    // differs from a reply that carries no rows at all.
    QTest::newRow("ACCEPT of an empty array") << "ACCEPT" << -1 << 0 << false << 0 << QList<int>{};
    // View row 3 was left and goes first as 4. Then follow the rows from 2 up to the count of 6,
    // with 4 left out because it was already sent.
    QTest::newRow("the cell left, then the changed rows")
        << "20" << 3 << 6 << false << 2 << QList<int>{4, 2, 3, 5, 6};
    QTest::newRow("count changed") << "20" << -1 << 5 << true << 0 << QList<int>{4, 5};
    QTest::newRow("count changed to 1") << "20" << -1 << 1 << true << 0 << QList<int>{2};
    // Without a left cell or any change, just the row of SCRLINE is sent.
    QTest::newRow("the screen line") << "20" << -1 << 5 << false << 0 << QList<int>{3};
}

void TestResponse::inputArraySyncRows()
{
    QFETCH(QString, id);
    QFETCH(int, previousRow);
    QFETCH(int, arrCount);
    QFETCH(bool, arrCountChanged);
    QFETCH(int, syncFromRow);
    ArrayForm fixture(Context::InputArray);
    fixture.form.registered = registeredEvents(QStringLiteral("20:3:"));
    fixture.context.setOption(QStringLiteral("ARRCOUNT"), arrCount);
    fixture.context.setOption(QStringLiteral("SCRLINE"), 3);
    // Setting ARRCOUNT above raised this mark, so it has to be given its value afterwards; earlier
    // it would be overwritten.
    fixture.context.setArrCountChanged(arrCountChanged);
    fixture.context.setSyncFromRow(syncFromRow);

    Fgl::Event e = queued(id);
    if (previousRow >= 0)
        e.previousCell = fixture.array.proxy.index(previousRow, 0);
    const EventReply reply(e, &fixture.form, kEnvelopeId);
    QVERIFY2(isOneLine(reply.text()), qPrintable(reply.text()));
    QCOMPARE(parsed(reply.text()).elementsByTagName(QStringLiteral("SYNCROWS")).count(), 1);
    QTEST(subscripts(reply.text()), "rows");
    // Sending the rows settles them. If the start row or the mark remained, the next reply would
    // send the same rows again.
    QCOMPARE(fixture.context.syncFromRow(), 0);
    QVERIFY(!fixture.context.arrCountChanged());

    // Each row carries the cells of its view row, without field names.
    const QDomNodeList rows = parsed(reply.text()).elementsByTagName(QStringLiteral("ROW"));
    for (int i = 0; i < rows.count(); ++i) {
        const QDomElement row = rows.at(i).toElement();
        // SUBSCRIPT counts from 1 in the order of the view. Subscript 4 is view row 3, which shows
        // model row 2, so its cells read r2c0 and r2c1.
        const int viewRow = row.attribute(QStringLiteral("SUBSCRIPT")).toInt() - 1;
        const int modelRow = 5 - viewRow;
        // A row number beyond the six shown rows has no cells to read and is expected with two
        // empty values.
        const QString values = viewRow < 6 ? QStringLiteral("<SV>r%1c0</SV><SV>r%1c1</SV>").arg(modelRow)
                                           : QStringLiteral("<SV/><SV/>");
        const QString expected =
            QStringLiteral("<ROW SUBSCRIPT=\"%1\"><SVS>%2</SVS></ROW>").arg(viewRow + 1).arg(values);
        // Compares the row element by itself. The SV elements must have no FN here, because any
        // attribute would show up in the normal form.
        QCOMPARE(canonical(row), canonical(expected));
    }
}

void TestResponse::batches_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("expected");

    // An id with commas is a batch: each part becomes a line of its own with its number in CNT and
    // the total in MAXCNT. The first one reports the touched flag and the values; by the second
    // the flag is cleared, and the values are not repeated.
    QTest::newRow("5,6") << "5,6" << QStringList{}
                         << QStringList{
                                R"(<TRIGGERED ID="5" BUFFERTOUCHED="1" LASTCURSOR="0" INFIELD="custno"
                                   ENVELOPEID="4711" CNT="1" MAXCNT="2"><SVS><SV FN="custno" T="1">42</SV>
                                   <SV FN="custname" T="0"/></SVS></TRIGGERED>)",
                                R"(<TRIGGERED ID="6" BUFFERTOUCHED="0" LASTCURSOR="0" INFIELD="custname"
                                   ENVELOPEID="4711" CNT="2" MAXCNT="2"/>)"};
    // One id is left after the empty part is dropped, but it is still numbered 1 of 1, so the
    // comma alone makes it a batch.
    QTest::newRow(",7 drops the empty part")
        << ",7" << QStringList{}
        << QStringList{
               R"(<TRIGGERED ID="7" BUFFERTOUCHED="1" LASTCURSOR="0" INFIELD="custname" ENVELOPEID="4711"
                          CNT="1" MAXCNT="1"><SVS><SV FN="custno" T="1">42</SV><SV FN="custname" T="0"/></SVS>
                          </TRIGGERED>)"};
    // The unknown id is warned about and skipped. It leaves no gap in the numbers: 6 is the second
    // of two.
    QTest::newRow("unknown id in the middle")
        << "5,99,6" << QStringList{QStringLiteral("^Event not found: id '99'")}
        << QStringList{
               R"(<TRIGGERED ID="5" BUFFERTOUCHED="1" LASTCURSOR="0" INFIELD="custno" ENVELOPEID="4711"
                          CNT="1" MAXCNT="2"><SVS><SV FN="custno" T="1">42</SV><SV FN="custname" T="0"/></SVS>
                          </TRIGGERED>)",
               R"(<TRIGGERED ID="6" BUFFERTOUCHED="0" LASTCURSOR="0" INFIELD="custname" ENVELOPEID="4711"
                          CNT="2" MAXCNT="2"/>)"};
    // The values go with the first element that is really sent, not with the first id of the list.
    // Otherwise they would be lost together with 99.
    QTest::newRow("the first sent carries the values")
        << "99,6" << QStringList{QStringLiteral("^Event not found: id '99'")}
        << QStringList{
               R"(<TRIGGERED ID="6" BUFFERTOUCHED="1" LASTCURSOR="0" INFIELD="custname" ENVELOPEID="4711"
                          CNT="1" MAXCNT="1"><SVS><SV FN="custno" T="1">42</SV><SV FN="custname" T="0"/></SVS>
                          </TRIGGERED>)"};
    // Here INFIELD is custname, the field of the queued event. The same id 5 followed by 6 names
    // custno, its registered attribute.
    QTest::newRow("trailing empty parts")
        << "5,," << QStringList{}
        << QStringList{
               R"(<TRIGGERED ID="5" BUFFERTOUCHED="1" LASTCURSOR="0" INFIELD="custname" ENVELOPEID="4711"
                          CNT="1" MAXCNT="1"><SVS><SV FN="custno" T="1">42</SV><SV FN="custname" T="0"/></SVS>
                          </TRIGGERED>)"};
    QTest::newRow("unknown event sends nothing")
        << "99" << QStringList{QStringLiteral("^Event not found: id '99'")} << QStringList{};
    // Nothing is left after the empty parts are dropped, and this is not worth a warning, unlike
    // an id that is empty from the start.
    QTest::newRow("only commas") << ",," << QStringList{} << QStringList{};
    QTest::newRow("empty id sends nothing")
        << "" << QStringList{QStringLiteral("^Response: event without id")} << QStringList{};
    // The id a_b is registered in this test, so it is not refused for being unknown. The
    // underscore at position 1 is the reason.
    QTest::newRow("invalid id sends nothing")
        << "a_b" << QStringList{QStringLiteral("^Response: event id 'a_b' .* position 1")} << QStringList{};
}

void TestResponse::batches()
{
    QFETCH(QString, id);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, expected);
    FieldForm fixture(Context::Input);
    fixture.form.registered = registeredEvents(QStringLiteral("5:1:custno;6:0:custname;7:6:3011;a_b:6:3012"));
    fixture.form.touched = true;
    fixture.custno->setText(QStringLiteral("42"));
    // The expected warnings must be announced before the reply is built, as its constructor writes
    // them.
    for (const QString &warning : warnings)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));

    const EventReply reply(queued(id, QStringLiteral("custname")), &fixture.form, kEnvelopeId);
    QCOMPARE(reply.isEmpty(), expected.isEmpty());
    QCOMPARE(reply.elementCount(), expected.size());
    if (expected.isEmpty()) {
        QVERIFY(reply.text().isEmpty());
        return;
    }
    // The lines are joined without a line feed at the end; one would show up here as an additional
    // empty line.
    const QStringList lines = reply.text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY2(isOneLine(lines.at(i)), qPrintable(lines.at(i)));
        QCOMPARE(canonical(lines.at(i)), canonical(expected.at(i)));
    }
}

void TestResponse::valuesTravelOnOneLine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("value");
    // onWire is looked for in the raw line, received in the parsed values. Together they show that
    // a value is escaped and that an XML parser gets it back.
    QTest::addColumn<QString>("onWire");
    QTest::addColumn<QString>("received");

    QTest::newRow("INPUT text with a line feed and markup")
        << int(Context::Input) << "first\nsecond <&\"> end"
        << "first&#x0A;second &lt;&amp;&quot;&gt; end"
        << "first\nsecond <&\"> end";
    // A parser turns a raw carriage return and line feed into a single line feed. Written as
    // character references both survive, so the value arrives with two characters.
    QTest::newRow("INPUT keeps the carriage return") << int(Context::Input) << "a\r\nb"
                                                     << "a&#x0D;&#x0A;b"
                                                     << "a\r\nb";
    // In table cells the pair of carriage return and line feed becomes one line feed, and a
    // carriage return alone becomes one too, so three lines stay three.
    QTest::newRow("INPUT ARRAY cells break with line feeds only") << int(Context::InputArray) << "a\r\nb\rc"
                                                                  << "a&#x0A;b&#x0A;c"
                                                                  << "a\nb\nc";
}

void TestResponse::valuesTravelOnOneLine()
{
    QFETCH(int, mode);
    QFETCH(QString, value);
    QFETCH(QString, onWire);
    QFETCH(QString, received);

    QString line;
    if (mode == Context::InputArray) {
        ArrayForm fixture(Context::InputArray);
        fixture.form.registered = registeredEvents(QStringLiteral("20:3:"));
        fixture.context.setOption(QStringLiteral("ARRCOUNT"), 6);
        // Model row 5 is shown in view row 0, the cell the event below has left. That makes sure
        // this row is among those sent.
        fixture.array.model.item(5, 1)->setData(value, kRawValueRole);
        Fgl::Event e = queued(QStringLiteral("20"));
        e.previousCell = fixture.array.proxy.index(0, 0);
        line = EventReply(e, &fixture.form, kEnvelopeId).text();
    } else {
        FakeDialogForm form;
        Context context;
        context.setType(Context::Input);
        form.mode = Context::Input;
        form.context = &context;
        auto *memo = new TextEdit(&form);
        memo->setObjectName(QStringLiteral("memo"));
        auto *label = new Label(&form);
        label->setObjectName(QStringLiteral("hint"));
        context.addField(memo);
        // The label is added last, so its value is the last SV of the reply. The check at the end
        // relies on that.
        context.addField(label);
        memo->setPlainText(value);
        label->setText(value);
        line = EventReply(queued(QStringLiteral("ACCEPT")), &form, kEnvelopeId).text();
    }

    QVERIFY2(isOneLine(line), qPrintable(line));
    QVERIFY2(line.contains(onWire), qPrintable(line));
    // An ampersand escaped twice would turn the reference into visible text, and the parsed value
    // would hold the characters of the reference instead of a line break.
    QVERIFY2(!line.contains(QLatin1String("&amp;#x0A;")), qPrintable(line));
    const QDomNodeList values = parsed(line).elementsByTagName(QStringLiteral("SV"));
    QStringList texts;
    for (int i = 0; i < values.count(); ++i)
        texts.append(values.at(i).toElement().text());
    // A table row holds more than one cell and the form two values, so the received text is looked
    // for among all of them.
    QVERIFY2(texts.contains(received), qPrintable(texts.join(QLatin1Char('|'))));
    if (mode == Context::Input) {
        // The memo drops the carriage return itself; the label sends the value as it is.
        QCOMPARE(texts.last(), received);
    }
}

// The program needs what the user typed; only the diagnostic copies of the reply are masked, by the
// protocol handler.
void TestResponse::passwordValuesGoToTheProgramAsTyped()
{
    FieldForm fixture(Context::Input);
    // The echo mode changes what is displayed, while QLineEdit::text still returns what was typed.
    // A reply built from the displayed text would send the mask characters.
    fixture.custname->setEchoMode(QLineEdit::Password);
    fixture.custno->setText(QStringLiteral("42"));
    fixture.custname->setText(QStringLiteral("geheim"));

    const EventReply reply(queued(QStringLiteral("ACCEPT")), &fixture.form, kEnvelopeId);
    QCOMPARE(
        canonical(reply.text()),
        canonical(
            R"(<TRIGGERED ID="ACCEPT" BUFFERTOUCHED="0" LASTCURSOR="0" INFIELD="custno" ENVELOPEID="4711">
                          <SVS><SV FN="custno" T="1">42</SV><SV FN="custname" T="1">geheim</SV></SVS></TRIGGERED>)"));
}

namespace {

// What QXmlStreamWriter writes for an element of one attribute, a text (line breaks as character
// references) and an empty child, the characters XML cannot carry left out first.
QString writtenByXmlWriter(const QString &attribute, const QString &text, bool child)
{
    // Keeps what XML 1.0 allows as a character. Tab, line feed and carriage return are the only
    // ones below 0x20, and 0xFFFE and 0xFFFF are out. The ranges leave a gap from 0xD800 to
    // 0xDFFF, so a surrogate that is not part of a pair is dropped.
    const auto xmlOnly = [](const QString &value) {
        QString kept;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char16_t u = value.at(i).unicode();
            if (QChar::isHighSurrogate(u) && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
                // Takes both halves of a pair at once. The extra step of i skips the low half,
                // which would be dropped if it were looked at alone.
                kept += value.mid(i++, 2);
            } else if (u == 0x09 || u == 0x0A || u == 0x0D || (u >= 0x20 && u <= 0xD7FF) ||
                       (u >= 0xE000 && u <= 0xFFFD)) {
                kept += QChar(u);
            }
        }
        return kept;
    };
    QString line;
    QXmlStreamWriter writer(&line);
    writer.writeStartElement(QStringLiteral("SV"));
    writer.writeAttribute(QStringLiteral("FN"), xmlOnly(attribute));
    const QString clean = xmlOnly(text);
    qsizetype start = 0;
    // Cuts the text at line breaks and writes the pieces in between. The text 1, two line feeds, 2
    // gives the piece 1, two references and the piece 2.
    for (qsizetype i = 0; i < clean.size(); ++i) {
        if (clean.at(i) != QLatin1Char('\n') && clean.at(i) != QLatin1Char('\r'))
            continue;
        // Two breaks in a row have nothing between them. writeCharacters would end the start tag
        // even for an empty string, so it is called for real text alone.
        if (i > start)
            writer.writeCharacters(clean.mid(start, i - start));
        // The writer puts an ampersand in front of the name and a semicolon behind it, so a name
        // beginning with # comes out as a character reference.
        writer.writeEntityReference(clean.at(i) == QLatin1Char('\n') ? QStringLiteral("#x0A")
                                                                     : QStringLiteral("#x0D"));
        start = i + 1;
    }
    // Writes what follows the last break. With an empty text nothing is written, and the element
    // can close as an empty tag.
    if (start < clean.size())
        writer.writeCharacters(clean.mid(start));
    if (child)
        writer.writeEmptyElement(QStringLiteral("ROW"));
    writer.writeEndElement();
    return line;
}

} // namespace

void TestResponse::lineIsWhatTheXmlWriterWrites_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("child");

    QString everyUnit;
    // The counter is an int because a 16-bit one would wrap to 0 and never reach 0x10000. In the
    // finished string 0xDBFF stands directly before 0xDC00, so these two form a pair, while the
    // other surrogates stand alone.
    for (int u = 0; u < 0x10000; ++u)
        everyUnit += QChar(char16_t(u));
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("empty with a child") << QString() << true;
    QTest::newRow("markup and blanks") << QStringLiteral("<a href=\"x\">&amp; 'b'\t\tc</a>") << false;
    QTest::newRow("line breaks") << QStringLiteral("\r\n1\n\n2\r") << true;
    // Nothing of this value may be left, so the element must look just like the one of the empty
    // row.
    QTest::newRow("only characters XML cannot carry") << QStringLiteral("\x01\x0B\x1F\uFFFE\uFFFF") << false;
    // After the real pair come a high half followed by a letter, a low half without a high one,
    // and a high half at the very end, where looking at the next unit would run past the string.
    QTest::newRow("surrogates, paired and alone") << QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0xD800) +
                                                         QStringLiteral("x") + QChar(0xDC00) + QChar(0xDBFF)
                                                  << false;
    QTest::newRow("every code unit") << everyUnit << true;
}

void TestResponse::lineIsWhatTheXmlWriterWrites()
{
    QFETCH(QString, value);
    QFETCH(bool, child);

    ReplyElement element(QStringLiteral("SV"));
    // The same value is used as attribute and as text, since the two places have different
    // escaping rules, for line breaks above all.
    element.setAttribute(QStringLiteral("FN"), value);
    element.setText(value);
    if (child)
        element.appendChild(ReplyElement(QStringLiteral("ROW")));
    // Compares the exact characters, unlike the other tests, so the choice of escapes and the way
    // an empty element is closed have to agree too.
    QCOMPARE(element.toLine(), writtenByXmlWriter(value, value, child));
}

// Gives main the test object as a plain QObject, so the class and its fixtures can stay private to
// this source.
std::unique_ptr<QObject> createResponseTest()
{
    return std::make_unique<TestResponse>();
}

#include "tst_response.moc"
