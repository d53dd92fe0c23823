/*
 * Feeds small FormField elements to WidgetHelper and checks the widgets that come back: their
 * class, size, texts, flags and whether they are hidden. Expected sizes are plain pixel numbers,
 * which hold only because initTestCase() installs a font of known metrics for the whole
 * application. Several results also depend on stored settings (size factor, screenFormat,
 * hideColumn), so init() removes these before each test and row, and a test that needs one writes
 * it before it creates the widget. Most widgets get a FakeForm as parent and are deleted with it.
 */
#include "core/settings/localsettings.h"
#include "core/settings/settingsini.h"
#include "core/text/serverlocale.h"
#include "fakeform.h"
#include "webengineenvironment.h"
#include "widgets/factory/widgetfactory.h"
#include "widgets/fields/button.h"
#include "widgets/fields/buttonedit.h"
#include "widgets/fields/checkbox.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/dateedit.h"
#include "widgets/fields/edit.h"
#include "widgets/fields/formfield.h"
#include "widgets/fields/label.h"
#include "widgets/fields/progressbar.h"
#include "widgets/fields/textedit.h"
#include "widgets/fields/webview.h"

#include "support/stderrcapture.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Initialised before main(), and so before QTEST_MAIN creates the QApplication, because Qt
// WebEngine has to be prepared by then. initTestCase() only looks at the result.
const bool kWebEngineReady = prepareWebEngineForTests();

// The FormField element of a form layout.
QDomElement formField(const QString &xml)
{
    // Grows with each call and is kept until the program ends.
    static QList<QDomDocument> documents; // keep the documents alive with their elements
    QDomDocument document;
    const auto parsed = document.setContent(xml);
    // Broken XML is a mistake in the test itself, so the run is aborted; QVERIFY cannot be used in
    // a function that returns a value.
    if (!parsed)
        qFatal("bad test XML: %s", qPrintable(xml));
    // The stored copy shares its content with the local document, so the element returned below
    // belongs to a document that stays alive.
    documents.append(document);
    return document.documentElement();
}

// The fields are laid out in a font of known metrics, so that sizes are plain numbers: DejaVu Sans Mono at
// 10 px has an average character width of 6 px. A width of n characters is then 1.1 x 6 x n + 10 px (the
// factor 1.1 is the default of the local setting).
const char kFieldFontFamily[] = "DejaVu Sans Mono";
constexpr int kFieldFontPixels = 10;
constexpr int kFieldCharWidth = 6;
// Used for the heights of text fields: four lines give 4 x 11 + 6 = 50 px.
constexpr int kFieldLineSpacing = 11;

// A fixed width means that minimum and maximum are equal; a widget that merely has this size at
// the moment does not count.
bool hasFixedWidth(const QWidget *widget, int width)
{
    return widget->minimumWidth() == width && widget->maximumWidth() == width;
}

} // namespace

class TestWidgetFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test; init() below runs again for each data row.
    void initTestCase();
    void init();
    void kinds_data();
    void kinds();
    void sizeFactorIsTheLocalSetting();
    void editWidthByParent();
    void buttonWidths_data();
    void buttonWidths();
    void heights_data();
    void heights();
    void decimalFormat_data();
    void decimalFormat();
    void hideRule_data();
    void hideRule();
    void comboBoxItems();
    void checkBoxStates();
    void labels();
    void textEditStretch();
    void browser();
    void images();
    void descriptor();
    void editAttributes();
};

void TestWidgetFactory::initTestCase()
{
    // A failure in initTestCase() stops the whole run, so the later tests do not report wrong
    // sizes or missing pages one after the other.
    QVERIFY(kWebEngineReady);
    QFont font(QString::fromLatin1(kFieldFontFamily));
    font.setPixelSize(kFieldFontPixels);
    QApplication::setFont(font);
    // Qt replaces a missing font without an error. QFontInfo tells the font really in use, so a
    // machine without this one fails here and not in dozens of size checks.
    QCOMPARE(QFontInfo(QApplication::font()).family(), QString::fromLatin1(kFieldFontFamily));
    QCOMPARE(QFontMetrics(QApplication::font()).averageCharWidth(), kFieldCharWidth);
    QCOMPARE(QFontMetrics(QApplication::font()).lineSpacing(), kFieldLineSpacing);
    NYX::setServerLocale(QStringLiteral("de_DE.utf8"));
}

// Brings the stored values back to "nothing stored".
void TestWidgetFactory::init()
{
    NYX::removeLocalSetting(QString(), QStringLiteral("screenFormat"));
    // Without it, the factor 2.0 of sizeFactorIsTheLocalSetting() would stay in force and change
    // the widths expected in later tests.
    NYX::removeLocalSetting(QStringLiteral("Korvel AG"), QStringLiteral("fieldSizeFactor"));
    // Drops the hideColumn values that hideRule() writes.
    NYX::clearSettingsIni();
}

void TestWidgetFactory::kinds_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("width");      // pixels; -1: no fixed width from characters
    QTest::addColumn<int>("maxLength");  // -1: not a line edit
    QTest::addColumn<QString>("format");

    // 1.1 x 6 x 12 + 10 = 89.2, cut to 89 px. The maximum length comes from CHAR(20), not from the
    // width of 12.
    QTest::newRow("Edit")
        << R"X(<FormField name="kunde.name" colName="name" sqlType="CHAR(20)"><Edit width="12"/></FormField>)X"
        << "Edit" << 89 << 20 << "";
    // Without CHAR(n) the width of 6 is the maximum length as well. The format "###" is not taken
    // over for an INTEGER.
    QTest::newRow("Edit without CHAR takes its width")
        << R"X(<FormField colName="nr" sqlType="INTEGER"><Edit width="6" format="###"/></FormField>)X"
        << "Edit" << 49 << 6 << "";
    // Scrolling lifts the limit from the 20 of the column to 250, while the visible width stays at
    // 8 characters: 52.8 + 10, cut to 62 px.
    QTest::newRow("Edit with scroll")
        << R"X(<FormField colName="t" sqlType="CHAR(20)"><Edit width="8" scroll="1"/></FormField>)X"
        << "Edit" << 62 << 250 << "";
    // The parser turns "&amp;" into "&", so the expected format is shorter than the attribute
    // text.
    QTest::newRow("DECIMAL Edit keeps its format")
        << R"X(<FormField colName="b" sqlType="DECIMAL(10,2)"><Edit width="10" format="-,--&amp;.&amp;&amp;"/></FormField>)X"
        << "Edit" << 76 << 10 << "-,--&.&&";
    QTest::newRow("ButtonEdit")
        << R"X(<FormField colName="kd" sqlType="CHAR(8)"><ButtonEdit width="8" image="pics/lupe.png" action="F5"/></FormField>)X"
        << "ButtonEdit" << 62 << 8 << "";
    QTest::newRow("DateEdit")
        << R"X(<FormField colName="dat" sqlType="DATE"><DateEdit width="10"/></FormField>)X"
        << "DateEdit" << 76 << 10 << "";
    // 1.1 x 6 x 30 + 10 = 208. A TextEdit is not a LineEdit, so length and format are not
    // compared.
    QTest::newRow("TextEdit")
        << R"X(<FormField colName="memo" sqlType="CHAR(200)"><TextEdit width="30" height="3"/></FormField>)X"
        << "TextEdit" << 208 << -1 << "";
    QTest::newRow("Label") << R"X(<FormField colName="lbl"><Label width="9" text="Kunde"/></FormField>)X"
                           << "Label" << -1 << -1 << "";
    QTest::newRow("RipLabel") << R"X(<FormField colName="r"><RipLabel/></FormField>)X"
                              << "Label" << -1 << -1 << "";
    // An image field is a Label too; images() checks its pixel size.
    QTest::newRow("Image")
        << R"X(<FormField colName="bild"><Image pixelWidth="40" pixelHeight="30"/></FormField>)X"
        << "Label" << -1 << -1 << "";
    // The width of a button follows another rule, see buttonWidths().
    QTest::newRow("Button") << R"X(<FormField colName="ok"><Button width="6" action="accept"/></FormField>)X"
                            << "Button" << -1 << -1 << "";
    QTest::newRow("Browser") << R"X(<FormField colName="web"><Browser width="20"/></FormField>)X"
                             << "WebView" << 142 << -1 << "";
    QTest::newRow("ComboBox") << R"X(<FormField colName="land"><ComboBox width="7"/></FormField>)X"
                              << "ComboBox" << 56 << -1 << "";
    QTest::newRow("CheckBox")
        << R"X(<FormField colName="aktiv"><CheckBox width="5" text="Aktiv"/></FormField>)X"
        << "CheckBox" << 43 << -1 << "";
    QTest::newRow("ProgressBar")
        << R"X(<FormField colName="p"><ProgressBar width="15" valueMin="0" valueMax="50"/></FormField>)X"
        << "ProgressBar" << 109 << -1 << "";
    // An unknown element still gives a widget, a plain QWidget, so the caller does not get a null
    // pointer for it.
    QTest::newRow("unknown kind") << R"X(<FormField colName="x"><Slider/></FormField>)X"
                                  << "QWidget" << -1 << -1 << "";
    // Only the first child node counts. Here it is the text "text", so the Edit after it is passed
    // over and a Label is made.
    QTest::newRow("first child no element") << R"X(<FormField colName="y">text<Edit width="3"/></FormField>)X"
                                            << "Label" << -1 << -1 << "";
}

void TestWidgetFactory::kinds()
{
    QFETCH(QString, xml);
    QFETCH(QString, className);
    QFETCH(int, width);
    QFETCH(int, maxLength);
    QFETCH(QString, format);

    FakeForm form;
    QWidget *widget = WidgetHelper::createFormWidget(formField(xml), &form);
    QVERIFY(widget);
    QCOMPARE(widget->parent(), &form);
    // Compares the exact class name; a derived class with its own Q_OBJECT would fail.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    if (width >= 0)
        QVERIFY2(
            hasFixedWidth(widget, width),
            qPrintable(QStringLiteral("%1..%2").arg(widget->minimumWidth()).arg(widget->maximumWidth())));
    // The cast gives null for widgets that are not line edits, and these skip the two checks.
    if (auto *edit = qobject_cast<LineEdit *>(widget)) {
        QCOMPARE(edit->maxLength(), maxLength);
        QCOMPARE(edit->format, format);
    }
}

void TestWidgetFactory::sizeFactorIsTheLocalSetting()
{
    // Replaces the default 1.1 before the widget is made, since the width is worked out on
    // creation.
    NYX::setFieldSizeFactor(2.0);
    FakeForm form;
    QWidget *edit = WidgetHelper::createFormWidget(
        formField(R"X(<FormField colName="a"><Edit width="10"/></FormField>)X"), &form);
    // 2.0 x 6 x 10 + 10.
    QVERIFY(hasFixedWidth(edit, 130));
}

// The same element gives three results: without a parent the width is fixed, in an enabled plain
// widget the field only gets a starting size, and in a disabled one its size is left alone.
void TestWidgetFactory::editWidthByParent()
{
    const QDomElement element =
        formField(R"X(<FormField colName="a" sqlType="CHAR(10)"><Edit width="10"/></FormField>)X");

    QWidget *loose = WidgetHelper::createFormWidget(element, nullptr);
    QVERIFY(hasFixedWidth(loose, 76));
    // Without a parent nobody else deletes the widget; the other two go with their containers.
    delete loose;

    QWidget container;
    QWidget *inside = WidgetHelper::createFormWidget(element, &container);
    QCOMPARE(inside->size(), QSize(76, 21));
    // The size is right, but a layout may still change it.
    QVERIFY(!hasFixedWidth(inside, inside->width()));

    QWidget disabled;
    disabled.setEnabled(false);
    QWidget *untouched = WidgetHelper::createFormWidget(element, &disabled);
    // Measured against a new LineEdit under the same parent, so that no default size of Qt has to
    // be written down here.
    QCOMPARE(untouched->size(), LineEdit(&disabled).size());
}

void TestWidgetFactory::buttonWidths_data()
{
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("pixels");

    // 1.1 x 6 px per character, cut to whole pixels; only a one-character button gets 10 px more.
    QTest::newRow("width 1 is padded") << 1 << 16;
    // 1.1 x 6 x 2 = 13.2, cut to 13. With its padding, the one-character button above is wider: 6
    // + 10 = 16.
    QTest::newRow("width 2 is not") << 2 << 13;
    QTest::newRow("width 0") << 0 << 0;
    // 5000 characters would need 33000 px; the width stops at 10000.
    QTest::newRow("huge is clamped") << 5000 << 10000;
}

void TestWidgetFactory::buttonWidths()
{
    QFETCH(int, characters);
    QFETCH(int, pixels);

    FakeForm form;
    QWidget *button = WidgetHelper::createFormWidget(
        formField(
            QStringLiteral(R"X(<FormField colName="b"><Button width="%1"/></FormField>)X").arg(characters)),
        &form);
    QVERIFY2(hasFixedWidth(button, pixels),
             qPrintable(QStringLiteral("%1..%2").arg(button->minimumWidth()).arg(button->maximumWidth())));
}

// One row is 21 px high, and height counts rows: 3 gives 63. A missing height and a height of 0
// both count as one row.
void TestWidgetFactory::heights_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("pixels");

    QTest::newRow("CheckBox without height") << "CheckBox"
                                             << "" << 21;
    QTest::newRow("CheckBox height 3") << "CheckBox"
                                       << "3" << 63;
    QTest::newRow("ComboBox height 0") << "ComboBox"
                                       << "0" << 21;
    QTest::newRow("ProgressBar height 2") << "ProgressBar"
                                          << "2" << 42;
    QTest::newRow("Browser without height") << "Browser"
                                            << "" << 21;
    QTest::newRow("Browser height 2") << "Browser"
                                      << "2" << 42;
}

void TestWidgetFactory::heights()
{
    QFETCH(QString, kind);
    QFETCH(QString, height);
    QFETCH(int, pixels);

    // An empty height leaves the attribute out altogether, which is a different case from
    // height="".
    const QString heightAttribute =
        height.isEmpty() ? QString() : QStringLiteral(" height=\"%1\"").arg(height);
    FakeForm form;
    QWidget *widget = WidgetHelper::createFormWidget(
        formField(QStringLiteral(R"X(<FormField colName="h"><%1 width="4"%2/></FormField>)X")
                      .arg(kind, heightAttribute)),
        &form);
    // Minimum and maximum are both checked, so the height has to be fixed and not just the current
    // one.
    QCOMPARE(widget->minimumHeight(), pixels);
    QCOMPARE(widget->maximumHeight(), pixels);
}

// The form's own format is "##&.&&" in every row. What the widget ends up with depends on its
// kind, its SQL type and the stored screenFormat.
void TestWidgetFactory::decimalFormat_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sqlType");
    QTest::addColumn<QString>("screenFormat"); // empty: not stored
    QTest::addColumn<QString>("format");

    QTest::newRow("Edit, no screenFormat: the form's") << "Edit"
                                                       << "DECIMAL(8,2)"
                                                       << ""
                                                       << "##&.&&";
    // A stored "-1" counts like no setting at all, and the form's format stays.
    QTest::newRow("Edit, -1: the form's") << "Edit"
                                          << "FLOAT"
                                          << "-1"
                                          << "##&.&&";
    // "--" stands for a ready-made picture with two decimals that replaces the form's format. Text
    // that is no such code, like "#,###.##" in the next row, is used as the picture itself.
    QTest::newRow("Edit, --") << "Edit"
                              << "SMALLFLOAT"
                              << "--"
                              << "######&.&&";
    QTest::newRow("Edit, own picture") << "Edit"
                                       << "DECIMAL(8,2)"
                                       << "#,###.##"
                                       << "#,###.##";
    // An INTEGER field gets neither the stored picture nor the form's format; the same goes for
    // MONEY below.
    QTest::newRow("Edit, INTEGER never") << "Edit"
                                         << "INTEGER"
                                         << "--"
                                         << "";
    QTest::newRow("Edit, MONEY never") << "Edit"
                                       << "MONEY(8,2)"
                                       << "--"
                                       << "";
    QTest::newRow("ButtonEdit, -") << "ButtonEdit"
                                   << "DECIMAL(8,2)"
                                   << "-"
                                   << "######&.&&&&&&&&&&&&&&&&";
    // Here a ButtonEdit differs from an Edit: without a setting it does not fall back on the
    // form's format but has none.
    QTest::newRow("ButtonEdit, none") << "ButtonEdit"
                                      << "DECIMAL(8,2)"
                                      << ""
                                      << "";
    QTest::newRow("ButtonEdit, own picture") << "ButtonEdit"
                                             << "FLOAT"
                                             << "#.##"
                                             << "#.##";
    // A DateEdit stays without a format even for a DECIMAL column with a stored setting.
    QTest::newRow("DateEdit, none at all") << "DateEdit"
                                           << "DECIMAL(8,2)"
                                           << "--"
                                           << "";
}

void TestWidgetFactory::decimalFormat()
{
    QFETCH(QString, kind);
    QFETCH(QString, sqlType);
    QFETCH(QString, screenFormat);
    QFETCH(QString, format);

    // Written before the widget is created, because the format is checked straight after creation.
    if (!screenFormat.isEmpty())
        NYX::writeLocalSetting(QString(), QStringLiteral("screenFormat"), screenFormat);
    FakeForm form;
    auto *edit = qobject_cast<LineEdit *>(WidgetHelper::createFormWidget(
        formField(
            QStringLiteral(
                R"X(<FormField colName="f" sqlType="%1"><%2 width="8" format="##&amp;.&amp;&amp;"/></FormField>)X")
                .arg(sqlType, kind)),
        &form));
    QVERIFY(edit);
    QCOMPARE(edit->format, format);
}

// The rows give an order of precedence for text fields and labels. hidden="1" hides whatever is
// stored; next a stored 1 hides and a stored 0 shows; with nothing stored or a -1, noshow="1"
// decides. Buttons listen to hidden alone, and the check box row ignores both hidden and the
// stored value.
void TestWidgetFactory::hideRule_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("flags");  // attributes of the FormField element
    QTest::addColumn<QString>("stored"); // "<absent>": nothing stored
    QTest::addColumn<bool>("hidden");

    // A marker of its own, so that a row can tell "nothing stored" from a stored text.
    const QString absent = QStringLiteral("<absent>");
    QTest::newRow("nothing") << "Edit"
                             << "" << absent << false;
    QTest::newRow("stored 1 hides") << "Edit"
                                    << ""
                                    << "1" << true;
    QTest::newRow("stored 0 shows") << "TextEdit"
                                    << ""
                                    << "0" << false;
    QTest::newRow("hidden=1 wins over a stored 0") << "Edit"
                                                   << R"X(hidden="1")X"
                                                   << "0" << true;
    QTest::newRow("hidden=1 wins on a label") << "Label"
                                              << R"X(hidden="1")X"
                                              << "0" << true;
    QTest::newRow("noshow without setting hides") << "DateEdit"
                                                  << R"X(noshow="1")X" << absent << true;
    // A stored 0 beats noshow, but not hidden, as the rows above show.
    QTest::newRow("noshow with a stored 0 shows") << "ButtonEdit"
                                                  << R"X(noshow="1")X"
                                                  << "0" << false;
    // -1 is a stored value that means "no choice", so noshow takes effect again.
    QTest::newRow("noshow with a reset -1 hides") << "Label"
                                                  << R"X(noshow="1")X"
                                                  << "-1" << true;
    QTest::newRow("button: only hidden counts") << "Button"
                                                << ""
                                                << "1" << false;
    QTest::newRow("button: hidden") << "Button"
                                    << R"X(hidden="1")X"
                                    << "0" << true;
    QTest::newRow("check box ignores hidden") << "CheckBox"
                                              << R"X(hidden="1")X"
                                              << "1" << false;
}

void TestWidgetFactory::hideRule()
{
    QFETCH(QString, kind);
    QFETCH(QString, flags);
    QFETCH(QString, stored);
    QFETCH(bool, hidden);

    // The name given to the form is also the one the setting is stored under; with a different
    // name the stored value would not be found.
    FakeForm form(QStringLiteral("artikel"));
    if (stored != QLatin1String("<absent>"))
        NYX::writeSettingToIni(QStringLiteral("artikel"), QStringLiteral("preis/hideColumn"), stored);
    QWidget *widget = WidgetHelper::createFormWidget(
        formField(QStringLiteral(
                      R"X(<FormField name="artikel.preis" colName="preis" %1><%2 width="5"/></FormField>)X")
                      .arg(flags, kind)),
        &form);
    // isHidden() reports a hide made on the widget itself. isVisible() would be false in every
    // row, since the form is not shown.
    QCOMPARE(widget->isHidden(), hidden);
}

void TestWidgetFactory::comboBoxItems()
{
    FakeForm form;
    auto *combo = qobject_cast<ComboBox *>(WidgetHelper::createFormWidget(
        formField(R"X(<FormField colName="land" sqlTabName="adr" defaultValue="B"><ComboBox width="5">
                       <Item name="A" text="Alpha"/><!-- comment --><Item name="B" text="Beta"/><Other name="C"/>
                     </ComboBox></FormField>)X"),
        &form));
    QVERIFY(combo);
    // The XML comment and the element that is not an Item are skipped.
    QCOMPARE(combo->count(), 2);
    // The roles are easily confused: the item's name becomes the visible text, and its text
    // attribute goes into the item data.
    QCOMPARE(combo->itemText(0), QStringLiteral("A"));
    QCOMPARE(combo->itemData(0).toString(), QStringLiteral("Alpha"));
    QCOMPARE(combo->itemText(1), QStringLiteral("B"));
    QCOMPARE(combo->itemData(1).toString(), QStringLiteral("Beta"));
    QVERIFY(!combo->isEditable());
    // The combo box starts disabled although the XML does not ask for it; images() expects the
    // opposite for its image field.
    QVERIFY(!combo->isEnabled());
    // Checks that the default is stored with the widget, not that the item is selected.
    QCOMPARE(combo->defaultValue, QStringLiteral("B"));
    QCOMPARE(combo->sqlTabName, QStringLiteral("adr"));
}

void TestWidgetFactory::checkBoxStates()
{
    FakeForm form;
    auto *tristate = qobject_cast<CheckBox *>(WidgetHelper::createFormWidget(
        formField(
            R"X(<FormField colName="a"><CheckBox text="Aktiv" valueChecked="J" valueUnchecked=""/></FormField>)X"),
        &form));
    QVERIFY(tristate);
    QCOMPARE(tristate->text(), QStringLiteral("Aktiv"));
    // Without notNull the box needs a third state for "no value", and it starts there: partially
    // checked.
    QVERIFY(tristate->isTristate());
    QCOMPARE(tristate->checkState(), Qt::PartiallyChecked);
    QCOMPARE(tristate->checkedValue(), QStringLiteral("J"));
    // The attribute is present but empty, and the default "0" takes its place.
    QCOMPARE(tristate->uncheckedValue(), QStringLiteral("0"));

    auto *twoStates = qobject_cast<CheckBox *>(WidgetHelper::createFormWidget(
        formField(R"X(<FormField colName="b" notNull="1"><CheckBox/></FormField>)X"), &form));
    // notNull="1" rules out the missing value, so two states remain and the box starts unchecked.
    QVERIFY(!twoStates->isTristate());
    QCOMPARE(twoStates->checkState(), Qt::Unchecked);
}

void TestWidgetFactory::labels()
{
    FakeForm form;
    auto *formonly = qobject_cast<Label *>(WidgetHelper::createFormWidget(
        formField(
            R"X(<FormField name="FormOnly.x" colName="x"><Label width="7" comments="Hilfe"/></FormField>)X"),
        &form));
    QVERIFY(formonly);
    // The qualified name is left out for a field of FormOnly, whereas "kunde.name" below is kept.
    // The object name is the column name in either case.
    QVERIFY(formonly->accessibleName().isEmpty());
    QCOMPARE(formonly->objectName(), QStringLiteral("x"));
    // This is the member of Label that holds the width in characters. The label's pixel width is
    // not derived from it, as the minimum of 0 shows.
    QCOMPARE(formonly->width, 7);
    QCOMPARE(formonly->toolTip(), QStringLiteral("Hilfe"));
    QCOMPARE(formonly->minimumWidth(), 0);

    auto *named = qobject_cast<Label *>(WidgetHelper::createFormWidget(
        formField(R"X(<FormField name="kunde.name" colName="name" nohidemenu="1"><Label/></FormField>)X"),
        &form));
    QCOMPARE(named->accessibleName(), QStringLiteral("kunde.name"));
    QVERIFY(named->nohidemenu);
}

void TestWidgetFactory::textEditStretch()
{
    FakeForm form;
    auto *both = qobject_cast<TextEdit *>(WidgetHelper::createFormWidget(
        formField(
            R"X(<FormField colName="m" sqlType="CHAR(99)"><TextEdit width="20" height="4" stretch="Both" wantReturns="0"/></FormField>)X"),
        &form));
    QVERIFY(both);
    // Four lines of 11 px and 6 px around them.
    QCOMPARE(both->minimumSize(), QSize(142, 50));
    QCOMPARE(both->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(both->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    // Stored in lower case, although the form says "Both".
    QCOMPARE(both->stretch, QStringLiteral("both"));
    QVERIFY(both->stretchFlag);
    QVERIFY(!both->wantReturns);

    auto *fixed = qobject_cast<TextEdit *>(WidgetHelper::createFormWidget(
        formField(
            R"X(<FormField colName="n"><TextEdit width="20" scrollBars="X" wantTabs="1"/></FormField>)X"),
        &form));
    // No height counts as one line: 11 + 6 = 17.
    QCOMPARE(fixed->minimumHeight(), 17);
    // Without stretch the width is fixed, unlike in the field above.
    QVERIFY(hasFixedWidth(fixed, 142));
    QCOMPARE(fixed->stretch, QStringLiteral("none"));
    // Follows from scrollBars="X": a horizontal scroll bar makes sense only if lines are not
    // wrapped.
    QCOMPARE(fixed->lineWrapMode(), QTextEdit::NoWrap);
    // With wantTabs="1" the Tab key goes into the text and no longer moves to the next field.
    QVERIFY(!fixed->tabChangesFocus());
    // wantReturns is on unless the form turns it off, as the first field does.
    QVERIFY(fixed->wantReturns);
}

void TestWidgetFactory::browser()
{
    // The file has to exist before the widget is created, and under the same name as in the url
    // attribute: the relative address is expected to lead to the temporary directory.
    const QString page = QDir::tempPath() + QStringLiteral("/karte.html");
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
    file.close();

    FakeForm form;
    auto *view = qobject_cast<WebView *>(WidgetHelper::createFormWidget(
        formField(
            R"X(<FormField colName="karte"><Browser pixelWidth="300" pixelHeight="0" height="2" url="karte.html"/></FormField>)X"),
        &form));
    QVERIFY(view);
    // pixelWidth is used as it stands. The pixelHeight of 0 counts as not given, so height="2"
    // applies: 2 x 21 = 42.
    QCOMPARE(view->minimumSize(), QSize(300, 42));
    QCOMPARE(view->maximumSize(), QSize(300, 42));
    QCOMPARE(view->url(), QUrl::fromLocalFile(page));
}

void TestWidgetFactory::images()
{
    FakeForm form;
    // Has to be in place before the widget is created, since the line it looks for is written
    // during creation.
    StderrCapture capture;
    auto *image = qobject_cast<Label *>(WidgetHelper::createFormWidget(
        formField(
            R"X(<FormField name="artikel.bild" colName="bild" sqlTabName="artikel"><Image pixelWidth="40" pixelHeight="30" autoScale="1" action="zoom"/></FormField>)X"),
        &form));
    QVERIFY(image);
    QVERIFY(image->isImage());
    QVERIFY(image->isEnabled());
    QVERIFY(image->isHidden()); // until a picture is put in
    // Taken as pixels, with no size factor and no added margin.
    QCOMPARE(image->minimumSize(), QSize(40, 30));
    QCOMPARE(image->maximumSize(), QSize(40, 30));
    QVERIFY(image->autoScale);
    QCOMPARE(image->action, QStringLiteral("zoom"));
    QCOMPARE(capture
                 .linesContaining(
                     ">>> createImage: name=artikel.bild colName=bild tabName=artikel w=40 h=30 hidden=0")
                 .size(),
             1);

    auto *brand = qobject_cast<Label *>(WidgetHelper::createFormWidget(
        formField(
            R"X(<FormField colName="korvel_logo"><Image pixelWidth="200" pixelHeight="300"/></FormField>)X"),
        &form));
    // Unlike the image above, it is visible at once without a picture, because the widget is built
    // from labels of its own.
    QVERIFY(!brand->isHidden());
    QCOMPARE(brand->minimumSize(), QSize(200, 300));
    QVERIFY(qobject_cast<QVBoxLayout *>(brand->layout()));
    // Limited to direct children, so a label nested deeper would not change the count.
    const QList<QLabel *> parts = brand->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0)->text(), QStringLiteral("12"));
    QVERIFY(parts.at(0)->styleSheet().contains(QStringLiteral("color: #c8a862;")));
    // Only the start is compared; the colour itself may change without breaking the test.
    QVERIFY(brand->styleSheet().startsWith(QStringLiteral("background-color: #")));
}

// createFormField() reads the attributes of the FormField element into an object owned by the
// given parent; no form widget is asked for here.
void TestWidgetFactory::descriptor()
{
    QObject owner;
    FormField *field = WidgetHelper::createFormField(
        formField(
            R"X(<FormField name="kunde.nr" colName="nr" sqlTabName="kunde" sqlType="INTEGER" hidden="1" noshow="1" noEntry="x" notNull="1" required="2" defaultValue="7"><Edit/></FormField>)X"),
        &owner);
    QCOMPARE(field->parent(), &owner);
    QCOMPARE(field->name(), QStringLiteral("kunde.nr"));
    QCOMPARE(field->colName(), QStringLiteral("nr"));
    QCOMPARE(field->sqlTabName(), QStringLiteral("kunde"));
    QCOMPARE(field->sqlType(), QStringLiteral("INTEGER"));
    // Flags are read as numbers, and any value but 0 sets them: required="2" counts as true.
    QVERIFY(field->hidden() && field->noshow() && field->notNull() && field->required());
    QVERIFY(!field->noEntry()); // not a number: 0
    QCOMPARE(field->defaultValue(), QStringLiteral("7"));
    // Missing numbers are read as 0, so 0 does not tell whether the attribute was there.
    QCOMPARE(field->fieldId(), 0);
    QCOMPARE(field->tabIndex(), 0);

    FormField *numbered = WidgetHelper::createFormField(
        formField(R"X(<FormField colName="a" fieldId="12" tabIndex="3"><Edit/></FormField>)X"), &owner);
    QCOMPARE(numbered->fieldId(), 12);
    QCOMPARE(numbered->tabIndex(), 3);
}

void TestWidgetFactory::editAttributes()
{
    FakeForm form;
    StderrCapture capture;
    auto *edit = qobject_cast<Edit *>(WidgetHelper::createFormWidget(
        formField(
            R"X(<FormField name="kunde.nr" colName="nr" sqlTabName="kunde" sqlType="CHAR(8)" noEntry="1" defaultValue="abc"><Edit width="8" shift="up" autoNext="1" picture=" " comments="Nummer" autocomplete="kunden"/></FormField>)X"),
        &form));
    QVERIFY(edit);
    QCOMPARE(edit->accessibleName(), QStringLiteral("kunde.nr"));
    QCOMPARE(edit->objectName(), QStringLiteral("nr"));
    QCOMPARE(edit->sqlTabName, QStringLiteral("kunde"));
    QVERIFY(edit->noEntry);
    // noEntry is kept twice, as a member and as a dynamic property, and it also makes the field
    // read-only. A change to one place has to take the others along.
    QCOMPARE(edit->property("noEntry"), QVariant(true));
    QVERIFY(edit->isReadOnly());
    QVERIFY(edit->autoNext);
    QCOMPARE(edit->shift, QStringLiteral("up"));
    QCOMPARE(edit->defaultValue, QStringLiteral("abc"));
    // A picture of a single blank counts as none.
    QVERIFY(edit->picture.isEmpty());
    QCOMPARE(edit->toolTip(), QStringLiteral("Nummer"));
    QCOMPARE(edit->property("autocomplete").toString(), QStringLiteral("kunden"));
    QCOMPARE(capture.linesContaining("DEBUG nwidgets: SET autocomplete property on nr = kunden").size(), 1);
    // The field comes disabled from the factory and has to be enabled before anyone can type into
    // it.
    QVERIFY(!edit->isEnabled());

    auto *lookup = qobject_cast<ButtonEdit *>(WidgetHelper::createFormWidget(
        formField(
            R"X(<FormField colName="kd"><ButtonEdit width="5" image="lupe" action="F4"/></FormField>)X"),
        &form));
    QCOMPARE(lookup->action(), QStringLiteral("F4"));
    QVERIFY(lookup->getButtonObj());
    // Without noEntry in the form the property is missing altogether, so code that reads it gets
    // an invalid QVariant and not false.
    QVERIFY(!lookup->property("noEntry").isValid());

    auto *date = qobject_cast<DateEdit *>(WidgetHelper::createFormWidget(
        formField(R"X(<FormField colName="d" noEntry="1"><DateEdit width="10" noEntry="0"/></FormField>)X"),
        &form));
    // The noEntry="0" of the inner element ends up in the widget, despite the 1 on the FormField
    // around it.
    QVERIFY(!date->noEntry);
}

QTEST_MAIN(TestWidgetFactory)

#include "tst_widgetfactory.moc"
