/*
 * Checks how the form's field widgets behave from outside: the events they raise, how a raised
 * event finds its registration, their initial states, validators, style sheets and the helpers
 * that name or describe a widget. Table-driven tests come in pairs, where the function ending in
 * _data fills rows and its partner fetches one row per run. The event type registration in
 * initTestCase must come first, because the queued delivery test relies on it. Tests build their
 * own widgets and share no state, so a failing row leaves nothing behind for the next one.
 */
#include "widgets/events/eventmatching.h"
#include "widgets/events/fglevent.h"
#include "widgets/fields/button.h"
#include "widgets/fields/buttonedit.h"
#include "widgets/fields/checkbox.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/cursortrace.h"
#include "widgets/fields/dateedit.h"
#include "widgets/fields/edit.h"
#include "widgets/fields/fieldvalues.h"
#include "widgets/fields/formfield.h"
#include "widgets/fields/label.h"
#include "widgets/fields/progressbar.h"
#include "widgets/fields/tablecolumn.h"
#include "widgets/fields/textedit.h"
#include "widgets/fields/widgethelper.h"
#include "widgets/table/myfilter.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QFile>
#include <QTest>

namespace {

// Sets just the three values a registration is matched by; field, count and the cells keep their
// defaults. The delivery test also starts from it and then adds cells.
Fgl::Event registered(Fgl::EventType type, const QString &id, const QString &attribute)
{
    Fgl::Event event;
    event.type = type;
    event.id = id;
    event.attribute = attribute;
    return event;
}

} // namespace

// Receives events through a queued connection, as the form does across threads.
class EventSink : public QObject
{
    Q_OBJECT

public:
    // Holds copies, so the tests can read an event after the sender's own has changed or gone.
    QList<Fgl::Event> received;

public Q_SLOTS:
    // The parameter type must stay spelled Fgl::Event, since the string-based SLOT() connection
    // finds this slot by its signature text.
    void fieldEvent(Fgl::Event event) { received.append(event); }
};

// Qt Test runs the private slots in the order declared here, with initTestCase before the rest. A
// slot ending in _data is not a test of its own; it is tied to its partner by name alone, so
// rename both together.
class TestFieldWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void eventRecordDefaultsAndQueuedDelivery();
    void eventMatching_data();
    void eventMatching();
    void formButtonRaisesItsActionOnce();
    void buttonEditRaisesActionWithKeyCode_data();
    void buttonEditRaisesActionWithKeyCode();
    void fieldButtons();
    void descriptorDefaults();
    void bornStates();
    void validators_data();
    void validators();
    void traceNeverShowsHiddenText_data();
    void traceNeverShowsHiddenText();
    void imageFileNames_data();
    void imageFileNames();
    void lengthBySqlType_data();
    void lengthBySqlType();
    void fieldIdentity();
};

void TestFieldWidgets::initTestCase()
{
    // A queued connection has to copy its arguments by type, and QMetaType::fromName finds only
    // registered names; both are used in the test that follows.
    Fgl::registerEventMetaTypes();
}

void TestFieldWidgets::eventRecordDefaultsAndQueuedDelivery()
{
    const Fgl::Event fresh;
    QCOMPARE(fresh.type, Fgl::BeforeField);
    QVERIFY(fresh.id.isEmpty() && fresh.attribute.isEmpty() && fresh.field.isEmpty());
    QCOMPARE(fresh.count, 0);
    QVERIFY(!fresh.previousCell.isValid() && !fresh.currentCell.isValid());
    QVERIFY(!fresh.hasCells);

    // Starts from a value that none of the expected results share, so a lookup that wrote nothing
    // would show.
    Fgl::EventType type = Fgl::BeforeField;
    // The menu command has no type of its own here: it maps to BeforeInput.
    QVERIFY(Fgl::eventTypeFromCommand(QStringLiteral("BEFORE_MENU_EVENT"), &type));
    QCOMPARE(type, Fgl::BeforeInput);
    QVERIFY(Fgl::eventTypeFromCommand(QStringLiteral("AFTER_DELETE_EVENT"), &type));
    QCOMPARE(type, Fgl::AfterDelete);
    // An unknown command returns false and must leave the output alone, so type still holds
    // AfterDelete from the call before.
    QVERIFY(!Fgl::eventTypeFromCommand(QStringLiteral("NO_SUCH_EVENT"), &type));
    QCOMPARE(type, Fgl::AfterDelete);

    // The record travels by value through queued connections, with its cells.
    QStandardItemModel model(3, 2);
    Button button;
    EventSink sink;
    // Both objects live in one thread, where a direct call would be the default; forcing the queue
    // makes the event be stored and copied as it would be between threads.
    connect(&button, SIGNAL(fieldEvent(Fgl::Event)), &sink, SLOT(fieldEvent(Fgl::Event)),
            Qt::QueuedConnection);
    Fgl::Event moved = registered(Fgl::AfterRow, QStringLiteral("7,8"), QStringLiteral("x"));
    moved.count = 1;
    moved.previousCell = model.index(1, 0);
    moved.hasCells = true;
    // A signal can be invoked by name like a slot, which lets the test emit an arbitrary event
    // without going through a click.
    QMetaObject::invokeMethod(&button, "fieldEvent", Q_ARG(Fgl::Event, moved));
    // Nothing arrives until the event loop runs. QTRY_COMPARE keeps processing events until the
    // size is 1 or it times out; a plain QCOMPARE would still see 0.
    QTRY_COMPARE(sink.received.size(), 1);
    QCOMPARE(sink.received.at(0).id, QStringLiteral("7,8"));
    QCOMPARE(sink.received.at(0).previousCell.row(), 1);

    // The persistent cell follows row moves of the model.
    model.insertRow(0);
    // The cell was taken at row 1 and a row was inserted at 0, so it now reports 2. A plain
    // QModelIndex would have stayed at 1.
    QCOMPARE(sink.received.at(0).previousCell.row(), 2);
    QVERIFY(QMetaType::fromName("QList<Fgl::Event>").isValid());
}

void TestFieldWidgets::eventMatching_data()
{
    QTest::addColumn<QList<Fgl::Event>>("events");
    // The enum is carried as an int and cast back in eventMatching.
    QTest::addColumn<int>("raisedType");
    QTest::addColumn<QString>("raisedAttribute");
    QTest::addColumn<bool>("withWidget");
    QTest::addColumn<QString>("matchedId"); // empty: no match

    // The accept entry with id -1 stands before the one with id 12, so a result of 12 proves that
    // the search passes over -1 instead of taking the first name that fits.
    const QList<Fgl::Event> actions{
        registered(Fgl::OnAction, QStringLiteral("-1"), QStringLiteral("accept")),
        registered(Fgl::OnAction, QStringLiteral("12"), QStringLiteral("accept")),
        registered(Fgl::OnKey, QStringLiteral("13"), QStringLiteral("F5")),
        registered(Fgl::OnAction, QStringLiteral("14"), QStringLiteral("drucken"))};
    // With nothing but -1 entries the search must come back empty rather than fall back to one of
    // them.
    const QList<Fgl::Event> defaultsOnly{
        registered(Fgl::OnAction, QStringLiteral("-1"), QStringLiteral("accept")),
        registered(Fgl::OnAction, QStringLiteral("-1"), QStringLiteral("cancel"))};
    // Entries 21 and 22 share an attribute and differ only in type, while 30 and 31 are alike
    // except for the id. This separates matching by type from matching by order.
    const QList<Fgl::Event> fields{
        registered(Fgl::BeforeField, QStringLiteral("20"), QStringLiteral("kunde.name")),
        registered(Fgl::BeforeField, QStringLiteral("21"), QStringLiteral("kd_nr")),
        registered(Fgl::AfterField, QStringLiteral("22"), QStringLiteral("kd_nr")),
        registered(Fgl::BeforeRow, QStringLiteral("30"), QString()),
        registered(Fgl::BeforeRow, QStringLiteral("31"), QString())};

    QTest::newRow("action ignores case") << actions << int(Fgl::OnAction) << "ACCEPT" << false << "12";
    QTest::newRow("default actions never match")
        << defaultsOnly << int(Fgl::OnAction) << "accept" << false << "";
    // The registration says F5 and the raised event says 3004; the two count as the same key.
    // ButtonEdit raises that same text for F5.
    QTest::newRow("key name matches its code") << actions << int(Fgl::OnKey) << "3004" << false << "13";
    QTest::newRow("key name matches itself") << actions << int(Fgl::OnKey) << "f5" << false << "13";
    // "drucken" is registered, but as OnAction, so raising it as OnKey finds nothing.
    QTest::newRow("kinds differ") << actions << int(Fgl::OnKey) << "drucken" << false << "";
    // The attribute is empty, so the names set on the widget must decide: its accessible name
    // kunde.name leads to 20.
    QTest::newRow("field by accessible name") << fields << int(Fgl::BeforeField) << "" << true << "20";
    // No AfterField entry is called kunde.name, so the object name kd_nr gives the match, 22.
    QTest::newRow("after field by object name") << fields << int(Fgl::AfterField) << "" << true << "22";
    QTest::newRow("field without widget by attribute")
        << fields << int(Fgl::BeforeField) << "kd_nr" << false << "21";
    QTest::newRow("unknown field is dropped") << fields << int(Fgl::BeforeField) << "other" << false << "";
    // Neither attribute nor widget is given; 30 wins over 31 by its position in the list.
    QTest::newRow("row events: the first of the kind")
        << fields << int(Fgl::BeforeRow) << "" << false << "30";
}

void TestFieldWidgets::eventMatching()
{
    QFETCH(QList<Fgl::Event>, events);
    QFETCH(int, raisedType);
    QFETCH(QString, raisedAttribute);
    QFETCH(bool, withWidget);
    QFETCH(QString, matchedId);

    Edit widget;
    widget.setAccessibleName(QStringLiteral("kunde.name"));
    widget.setObjectName(QStringLiteral("kd_nr"));
    // Takes the object name out of play for this type, leaving the accessible name as the widget's
    // only name that occurs among the registrations.
    if (raisedType == Fgl::BeforeField)
        widget.setObjectName(QStringLiteral("nothing"));

    Fgl::Event raised;
    raised.type = Fgl::EventType(raisedType);
    raised.attribute = raisedAttribute;
    // The registrations have an empty field. Finding kd_nr in the match therefore shows that the
    // result combines the registered id with the field of the raised event.
    raised.field = QStringLiteral("kd_nr");
    const std::optional<Fgl::Event> match =
        Fgl::findRegisteredEvent(events, raised, withWidget ? &widget : nullptr);
    QCOMPARE(match.has_value(), !matchedId.isEmpty());
    if (match) {
        QCOMPARE(match->id, matchedId);
        QCOMPARE(match->field, QStringLiteral("kd_nr"));
    }
}

void TestFieldWidgets::formButtonRaisesItsActionOnce()
{
    QWidget form;
    auto *button = new Button(&form);
    button->action = QStringLiteral("Drucken");
    QSignalSpy events(button, &Button::fieldEvent);

    button->click(); // born disabled: nothing
    QCOMPARE(events.count(), 0);

    button->setEnabled(true);
    form.show();
    // Sends a real press and release instead of calling click(), and the count of exactly one
    // would catch a click handled twice.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(events.count(), 1);
    // The first index picks the emission, the second its argument, which the spy stores as a
    // QVariant.
    const auto event = events.at(0).at(0).value<Fgl::Event>();
    QCOMPARE(event.type, Fgl::OnAction);
    QCOMPARE(event.attribute, QStringLiteral("Drucken"));
    // A button fills in no id; in eventMatching the id comes from the registration that was found.
    QVERIFY(event.id.isEmpty() && event.field.isEmpty() && !event.hasCells);

    // Without parent, action or being shown, an enabled button still raises its event.
    Button loose;
    loose.setEnabled(true);
    QSignalSpy looseEvents(&loose, &Button::fieldEvent);
    loose.click();
    QCOMPARE(looseEvents.count(), 1);
}

void TestFieldWidgets::buttonEditRaisesActionWithKeyCode_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("attribute"); // empty: nothing raised

    // A key name is translated to its code, whereas the next row's action name passes through
    // unchanged.
    QTest::newRow("function key") << "F5"
                                  << "3004";
    QTest::newRow("named action") << "zoom"
                                  << "zoom";
    QTest::newRow("no action") << ""
                               << "";
}

void TestFieldWidgets::buttonEditRaisesActionWithKeyCode()
{
    QFETCH(QString, action);
    QFETCH(QString, attribute);

    ButtonEdit edit(QStringLiteral("pics/lupe.png"));
    edit.colName = QStringLiteral("kd_nr");
    edit.setButtonKey(action);
    // ButtonEdit inherits the signal from LineEdit, so the spy names the base class.
    QSignalSpy events(&edit, &LineEdit::fieldEvent);
    // Calling the handler directly avoids having to show and enable the edit, which is born
    // disabled.
    edit.buttonClicked();
    QCOMPARE(events.count(), attribute.isEmpty() ? 0 : 1);
    // With no event recorded, events.at(0) below would read past the end of the list.
    if (attribute.isEmpty())
        return;
    const auto event = events.at(0).at(0).value<Fgl::Event>();
    QCOMPARE(event.type, Fgl::OnAction);
    QCOMPARE(event.attribute, attribute);
    QCOMPARE(event.field, QStringLiteral("kd_nr"));
}

void TestFieldWidgets::fieldButtons()
{
    // The braces matter: with round parentheses this line would declare a function taking a
    // function, not an object.
    ButtonEdit plain{QString()};
    QVERIFY(!plain.getButtonObj());
    QVERIFY(plain.styleSheet().isEmpty());

    ButtonEdit lookup(QStringLiteral("pics/lupe.png"));
    // The frame width depends on the running style, so the expected padding is computed. With a
    // frame of 2 the 24 pixel button needs 24 + 2 - 1 = 25 pixels.
    const int frame = lookup.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    QPushButton *button = lookup.getButtonObj();
    QVERIFY(button);
    QCOMPARE(button->size(), QSize(24, 28));
    // The button never takes focus itself, and focus given to it in code goes to the edit through
    // the proxy, so the cursor stays in the field.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(button->focusProxy(), &lookup);
    // The icon name is the picture's file name without folder and suffix.
    QCOMPARE(lookup.iconName(), QStringLiteral("lupe"));
    // The resource tree draws the magnifier as SVG: the button shows it as its icon, without a border image.
    QVERIFY(!button->icon().isNull());
    // Compared as a whole string, so even a changed space or rule order in the style sheet fails
    // here.
    QCOMPARE(lookup.styleSheet(),
             QStringLiteral("ButtonEdit QPushButton { outline: none; border: none; padding: 0px; }"
                            "QLineEdit { padding-right: %1px; }")
                 .arg(24 + frame - 1));
    // A picture without an SVG drawing is the button's border image, white on gold when focused.
    ButtonEdit pictured(QStringLiteral("pics/ok_gruen.png"));
    QVERIFY(pictured.getButtonObj()->icon().isNull());
    QCOMPARE(pictured.styleSheet(),
             QStringLiteral("ButtonEdit QPushButton { outline: none; border-image: url(:pics/ok_gruen.png); }"
                            "QPushButton:focus { border-image: url(:pics/open_weiss.png); }"
                            "QLineEdit { padding-right: %1px; }")
                 .arg(24 + frame - 1));

    // DateEdit is given no picture path and still reports its own icon name. Its wider button
    // gives a padding of 36 + 2 - 1 = 37 pixels for a frame of 2.
    DateEdit date;
    QCOMPARE(date.button()->size(), QSize(36, 30));
    QCOMPARE(date.iconName(), QStringLiteral("kalender"));
    // The calendar button shows the SVG icon when the resources have one, else the picture of the style sheet.
    if (QFile::exists(QStringLiteral(":pics/svg/kalender.svg")))
        QVERIFY(!date.button()->icon().isNull());
    else
        QVERIFY(date.styleSheet().contains(QStringLiteral("url(:pics/kalender.png)")));
    QVERIFY(date.styleSheet().contains(QStringLiteral("padding-right: %1px;").arg(36 + frame - 1)));
}

void TestFieldWidgets::descriptorDefaults()
{
    FormField field;
    QVERIFY(!field.hidden() && !field.noshow() && !field.noEntry() && !field.notNull() && !field.required());
    // An unset id or tab position is -1, which keeps it apart from a genuine 0.
    QCOMPARE(field.fieldId(), -1);
    QCOMPARE(field.tabIndex(), -1);
    TableColumn column;
    QCOMPARE(column.fieldId(), -1);

    // The descriptor points to its widget without owning it; the widget may go first.
    auto *widget = new Edit;
    field.addField(widget);
    QCOMPARE(field.widget(), widget);
    delete widget;
    // Deleting the widget clears the descriptor's pointer, so callers can test it for null instead
    // of holding a dangling address.
    QVERIFY(!field.widget());
}

void TestFieldWidgets::bornStates()
{
    // Owns the widgets created with new below and deletes them when the test ends, also when a
    // check returns early.
    QWidget parent;
    const QList<QWidget *> disabled{new Edit(&parent),     new ButtonEdit(QString(), &parent),
                                    new DateEdit(&parent), new TextEdit(&parent),
                                    new ComboBox(&parent), new Button(&parent)};
    for (QWidget *widget : disabled) {
        // The class name in the message tells which widget of the loop failed.
        QVERIFY2(!widget->isEnabled(), widget->metaObject()->className());
        // A missing property would give an invalid QVariant, which is not equal to false; this
        // checks that the property exists as well as its value.
        QCOMPARE(widget->property("touched"), QVariant(false));
    }
    // LineEdit itself starts enabled, although ButtonEdit, derived from it, does not.
    QVERIFY((new LineEdit(&parent))->isEnabled());
    QVERIFY((new Label(&parent))->isEnabled());
    QVERIFY(!(new ProgressBar(&parent))->isTextVisible());

    CheckBox box;
    QVERIFY(box.isTristate());
    // A fresh box stands in the third state, neither checked nor unchecked, until someone sets it.
    QCOMPARE(box.checkState(), Qt::PartiallyChecked);
    QCOMPARE(box.checkedValue(), QStringLiteral("1"));
    QCOMPARE(box.uncheckedValue(), QStringLiteral("0"));

    Edit edit;
    // Setting the text from code marks the field as touched too, not just typing.
    edit.setText(QStringLiteral("x"));
    QCOMPARE(edit.property("touched"), QVariant(true));
    QCOMPARE(edit.contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(edit.acceptDrops());

    // Barring entry also takes the field out of the focus chain, and lifting it must bring back
    // StrongFocus, or the field could no longer be reached by Tab or click.
    edit.setNoEntry(true);
    QVERIFY(edit.isReadOnly());
    QCOMPARE(edit.focusPolicy(), Qt::NoFocus);
    edit.setNoEntry(false);
    QCOMPARE(edit.focusPolicy(), Qt::StrongFocus);

    TextEdit text;
    QVERIFY(text.tabChangesFocus());
    QVERIFY(text.wantReturns);
    // TextEdit's style() returns this text and hides QWidget::style(). Were "style" not a declared
    // property, setProperty would merely add a dynamic one and style() would not change.
    text.setProperty("style", QStringLiteral("memo"));
    QCOMPARE(text.style(), QStringLiteral("memo"));
}

void TestFieldWidgets::validators_data()
{
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");
    // Validation may rewrite its input, so the text afterwards is expected separately from the
    // state.
    QTest::addColumn<QString>("shown");

    QTest::newRow("integer: minus and digits") << "INTEGER"
                                               << ""
                                               << "-12" << int(QValidator::Acceptable) << "-12";
    QTest::newRow("integer: no letters") << "INTEGER"
                                         << ""
                                         << "1a" << int(QValidator::Invalid) << "1a";
    // SERIAL refuses the sign that INTEGER accepts in the first row.
    QTest::newRow("serial: no minus") << "SERIAL"
                                      << ""
                                      << "-1" << int(QValidator::Invalid) << "-1";
    QTest::newRow("char: anything") << "CHAR(5)"
                                    << ""
                                    << "a-1 b" << int(QValidator::Acceptable) << "a-1 b";
    // The shift replaces the check of the type: "1a" is invalid for a plain INTEGER, yet here it
    // is accepted and becomes "1A".
    QTest::newRow("up: no pattern, upper case") << "INTEGER"
                                                << "up"
                                                << "1a" << int(QValidator::Acceptable) << "1A";
    QTest::newRow("down: lower case") << "CHAR(5)"
                                      << "down"
                                      << "AbC" << int(QValidator::Acceptable) << "abc";
}

void TestFieldWidgets::validators()
{
    QFETCH(QString, sqlType);
    QFETCH(QString, shift);
    QFETCH(QString, input);
    QFETCH(int, state);
    QFETCH(QString, shown);

    Edit edit;
    edit.width = 10;
    // Set before setSqlType because the expected validator depends on shift and type together;
    // keep this order.
    edit.shift = shift;
    edit.setSqlType(sqlType);
    const QValidator *validator = edit.validator();
    QVERIFY(validator);
    QCOMPARE(edit.installedValidator(), validator);
    // validate() takes text and position by reference and may change them, so it works on a copy.
    QString text = input;
    int position = 0;
    QCOMPARE(int(validator->validate(text, position)), state);
    QCOMPARE(text, shown);

    // A DATE field keeps no type validator of its own; another shift takes none.
    Edit date;
    date.setSqlType(QStringLiteral("DATE"));
    QVERIFY(!date.validator());
    Edit odd;
    // CHAR does get a validator with an empty shift, as the data rows show, so its absence here is
    // due to the unknown shift alone.
    odd.shift = QStringLiteral("sideways");
    odd.setSqlType(QStringLiteral("CHAR(3)"));
    QVERIFY(!odd.validator());
}

void TestFieldWidgets::traceNeverShowsHiddenText_data()
{
    QTest::addColumn<int>("echo");
    // -1 means no limit; other values cut the visible text to that many characters.
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<QString>("expected");

    QTest::newRow("normal") << int(QLineEdit::Normal) << -1 << "geheim12";
    QTest::newRow("normal, cut") << int(QLineEdit::Normal) << 3 << "geh";
    // Hidden text is replaced by three stars and its length, 8 for "geheim12". The limit of 3 does
    // not shorten this form.
    QTest::newRow("password") << int(QLineEdit::Password) << 3 << "***(8)";
    QTest::newRow("no echo") << int(QLineEdit::NoEcho) << -1 << "***(8)";
    QTest::newRow("password on edit") << int(QLineEdit::PasswordEchoOnEdit) << -1 << "***(8)";
}

void TestFieldWidgets::traceNeverShowsHiddenText()
{
    QFETCH(int, echo);
    QFETCH(int, maxChars);
    QFETCH(QString, expected);

    Edit edit;
    edit.setEchoMode(QLineEdit::EchoMode(echo));
    QCOMPARE(traceFieldText(&edit, QStringLiteral("geheim12"), maxChars), expected);
    TextEdit text;
    // A TextEdit has no echo mode, so its text is traced openly and just cut.
    QCOMPARE(traceFieldText(&text, QStringLiteral("geheim12"), 3), QStringLiteral("geh"));
}

void TestFieldWidgets::imageFileNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("image");

    QTest::newRow("png") << "logo.png" << true;
    // An earlier suffix that is no image type must not stop the search.
    QTest::newRow("second dot") << "scan.PDF.jpg" << true;
    QTest::newRow("typo jepg any case") << "photo.JEPG" << true;
    // The image suffix counts even when another one follows, so looking at the last suffix alone
    // would fail this row.
    QTest::newRow("gif inside") << "anim.gif.txt" << true;
    QTest::newRow("pdf") << "report.pdf" << false;
    // The bare word is no suffix; the dot is required.
    QTest::newRow("no dot") << "png" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFieldWidgets::imageFileNames()
{
    QFETCH(QString, text);
    QFETCH(bool, image);
    QCOMPARE(WidgetHelper::isImageFileName(text), image);
}

void TestFieldWidgets::lengthBySqlType_data()
{
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<int>("length");

    QTest::newRow("CHAR(10)") << "CHAR(10)" << 10;
    QTest::newRow("VARCHAR(100)") << "VARCHAR(100)" << 100;
    QTest::newRow("NCHAR(8)") << "NCHAR(8)" << 8;
    // 0 stands for "no length known" and also covers malformed types, such as a missing
    // parenthesis or a non-numeric length.
    QTest::newRow("bare CHAR") << "CHAR" << 0;
    QTest::newRow("no closing parenthesis") << "CHAR(10" << 0;
    QTest::newRow("no number") << "CHAR(x)" << 0;
    QTest::newRow("lower case is no CHAR") << "char(10)" << 0;
    // A number in parentheses is not enough: only the character types yield a length, so the 10 is
    // ignored.
    QTest::newRow("DECIMAL") << "DECIMAL(10,2)" << 0;
}

void TestFieldWidgets::lengthBySqlType()
{
    QFETCH(QString, sqlType);
    QFETCH(int, length);
    QCOMPARE(getLengthBySqlType(sqlType), length);
}

void TestFieldWidgets::fieldIdentity()
{
    Edit edit;
    edit.colName = QStringLiteral("kd_nr");
    edit.sqlTabName = QStringLiteral("kunde");
    Label label;
    label.colName = QStringLiteral("titel");
    ComboBox combo;
    combo.colName = QStringLiteral("land");
    combo.sqlTabName = QStringLiteral("adresse");
    // The screen-array table answers by its invokable getColumnName(int).
    TableModel model(2, 3);
    MyFilter proxy(nullptr);
    proxy.setSourceModel(&model);
    TableView table;
    // The model goes in before names and current cell, because a view's current index belongs to
    // the model it shows.
    table.setModel(&proxy);
    table.setColumnName(0, QStringLiteral("artikel"));
    table.setColumnName(1, QStringLiteral("menge"));
    // The index must come from the proxy, not from the source model behind it. Column 1 is chosen
    // so that the answer "menge" differs from the first column's name.
    table.setCurrentIndex(proxy.index(0, 1));
    QPushButton other;

    QCOMPARE(getWidgetColName(&edit), QStringLiteral("kd_nr"));
    QCOMPARE(getWidgetColName(&label), QStringLiteral("titel"));
    QCOMPARE(getWidgetColName(&combo), QStringLiteral("land"));
    QCOMPARE(getWidgetColName(&table), QStringLiteral("menge"));
    // A widget without a column name gives an empty string, so callers need no type check first.
    QCOMPARE(getWidgetColName(&other), QString());
    QCOMPARE(WidgetHelper::getWidgetTabName(&edit), QStringLiteral("kunde"));
    QCOMPARE(WidgetHelper::getWidgetTabName(&combo), QStringLiteral("adresse"));
    QCOMPARE(WidgetHelper::getWidgetTabName(&other), QString());

    QVERIFY(isFieldWidget(&edit));
    QVERIFY(isFieldWidget(&label));
    // A combo box has a column name but is not counted as a field widget, so having a name must
    // not be used as a substitute for this check.
    QVERIFY(!isFieldWidget(&combo));
    QVERIFY(!isFieldWidget(&other));
}

// Supplies main() and creates the QApplication that widgets need before the first is built. The
// moc include after it is required because the Q_OBJECT classes are defined in a source file, not
// a header.
QTEST_MAIN(TestFieldWidgets)

#include "tst_fieldwidgets.moc"
