/*
 * Checks how a style document, an XML tree of Style and StyleAttribute elements, becomes Qt style
 * sheet text. Most tests build a document from a fixture or an inline string, convert it and
 * compare the text, so blanks, quotes and the newline after a rule count. Two pieces of state
 * outlive a single conversion: the dark theme flag, which decides the colours, and the table row
 * height, which a document can set and which appears in no rule. The flag goes back to light after
 * each test, while the row height carries over from one test to the next.
 */
#include "core/settings/localsettings.h"
#include "forms/styles/defaultstylesheet.h"
#include "forms/styles/xml2style.h"
#include "support/fixturefiles.h"
#include "appearance/theme/themeflag.h"

#include <QDomDocument>
#include <QTest>

namespace {

QDomDocument fixture(const char *name)
{
    return fixtureDocument(QStringLiteral("styles/") + QLatin1String(name));
}

QString styleSheetOf(const QString &styles)
{
    // XML allows a single root element, so the StyleList wrapper lets a test pass several sibling
    // elements, or just one, as a fragment.
    return styleSheetFromDocument(documentFromText(QStringLiteral("<StyleList>%1</StyleList>").arg(styles)));
}

} // namespace

class TestStyleDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void windowStylesGiveTheRules();
    void darkThemeAdaptsTheValues();
    void selectors_data();
    void selectors();
    void attributeTranslation_data();
    void attributeTranslation();
    void rowHeightThatIsNoNumberStoresZero();
    void readXmlAppendsAndReturnsOne();
    void defaultStyleSheetPerTheme();
};

// Qt Test calls this after each test function and each data row, also after a failure. A failing
// check returns from its function at once, so a reset at the end of a test could be skipped and
// leave later tests dark.
void TestStyleDocuments::cleanup()
{
    setThemeDarkFlag(false);
}

void TestStyleDocuments::windowStylesGiveTheRules()
{
    // -1 is the height before a document has set one. This holds only while no earlier slot has
    // converted a row height; slots run in declaration order, so this test has to stay first.
    QCOMPARE(NYX::tableRowHeight(), -1);
    const QString styleSheet = styleSheetFromDocument(fixture("window.4st"));
    // The whole text is compared, which fixes the order as well: one rule per attribute, with the
    // selector repeated, rather than one block per selector.
    QCOMPARE(styleSheet, QStringLiteral("FglForm { qproperty-ringMenuPosition: \"none\" } \n"
                                        "FglForm { background-color: #ffffff } \n"
                                        "FglForm { font-size: 12px } \n"
                                        "FglForm[style=\"dialog\"] { qproperty-windowType: \"modal\" } \n"
                                        "FglForm[style=\"dialog\"] { font-family: Open Sans } \n"
                                        "FglForm[style=\"dialog\"] { color: black } \n"
                                        ".FglForm { FglFormTitle: x } \n"));
    // The row height leaves no trace in the text above. It shows only here, going from -1 to 28.
    QCOMPARE(NYX::tableRowHeight(), 28);
}

void TestStyleDocuments::darkThemeAdaptsTheValues()
{
    // The flag has to be set before the conversion, because the colours are chosen while the text
    // is built.
    setThemeDarkFlag(true);
    const QString styleSheet = styleSheetFromDocument(fixture("window.4st"));
    // Same fixture as in the light test: #ffffff turns into #333333 and black into #f1f1f1, while
    // the ring menu position and the font size come out unchanged.
    QVERIFY(styleSheet.contains(QStringLiteral("FglForm { background-color: #333333 } \n")));
    QVERIFY(styleSheet.contains(QStringLiteral("FglForm[style=\"dialog\"] { color: #f1f1f1 } \n")));
    QVERIFY(styleSheet.contains(QStringLiteral("FglForm { qproperty-ringMenuPosition: \"none\" } \n")));
    QVERIFY(styleSheet.contains(QStringLiteral("FglForm { font-size: 12px } \n")));
}

void TestStyleDocuments::selectors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selector");
    QTest::newRow("window") << "Window"
                            << "FglForm";
    QTest::newRow("window style") << "Window.dialog"
                                  << "FglForm[style=\"dialog\"]";
    QTest::newRow("widget style") << "QPushButton.rot"
                                  << "QPushButton[style=\"rot\"]";
    // With no type name before the dot there is nothing to carry a [style="..."] part, so the text
    // stays a plain class selector.
    QTest::newRow("leading dot kept") << ".dialog"
                                      << ".dialog";
    QTest::newRow("descendant") << "Window QLabel"
                                << "FglForm QLabel";
    // The replacement by FglForm is case-sensitive.
    QTest::newRow("only capital Window") << "window"
                                         << "window";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStyleDocuments::selectors()
{
    QFETCH(QString, name);
    QFETCH(QString, selector);
    QCOMPARE(XML2Style::selectorForStyleName(name), selector);
}

void TestStyleDocuments::attributeTranslation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("rule");
    // Names known as form or table properties become qproperty- rules with the value in quotes;
    // other names become plain rules without quotes.
    QTest::newRow("form property") << "toolBarPosition"
                                   << "left"
                                   << "FglForm { qproperty-toolBarPosition: \"left\" } \n";
    QTest::newRow("table property") << "showGrid"
                                    << "false"
                                    << "FglForm { qproperty-showGrid: \"false\" } \n";
    QTest::newRow("start menu") << "startMenuExecShortcut2"
                                << "F2"
                                << "FglForm { qproperty-startMenuExecShortcut2: \"F2\" } \n";
    QTest::newRow("hide buttons") << "hideButtons"
                                  << "1"
                                  << "FglForm { qproperty-hideButtons: \"1\" } \n";
    QTest::newRow("font size with px") << "fontSize"
                                       << "12px"
                                       << "FglForm { font-size: 12pxpx } \n";
    QTest::newRow("plain property") << "background-color"
                                    << "red"
                                    << "FglForm { background-color: red } \n";
    // The capital T misses the known property name, so the attribute falls through to a plain,
    // unquoted rule.
    QTest::newRow("names are case-sensitive") << "ToolBarPosition"
                                              << "left"
                                              << "FglForm { ToolBarPosition: left } \n";
}

void TestStyleDocuments::attributeTranslation()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, rule);
    // The two-argument arg() fills both places in one pass, so a percent sign inside the name
    // would not be taken for the second place.
    QCOMPARE(styleSheetOf(
                 QStringLiteral("<Style name=\"Window\"><StyleAttribute name=\"%1\" value=\"%2\"/></Style>")
                     .arg(name, value)),
             rule);
}

void TestStyleDocuments::rowHeightThatIsNoNumberStoresZero()
{
    // The text is no number, yet the height is still written: it becomes 0 instead of keeping its
    // earlier value. The nested color attribute yields no rule either.
    QVERIFY(styleSheetOf(QStringLiteral("<StyleAttribute name=\"row-min-height\" value=\"hoch\">"
                                        "<StyleAttribute name=\"color\" value=\"red\"/></StyleAttribute>"))
                .isEmpty());
    QCOMPARE(NYX::tableRowHeight(), 0);
    QVERIFY(styleSheetOf(QStringLiteral("<Other/>")).isEmpty());
}

void TestStyleDocuments::readXmlAppendsAndReturnsOne()
{
    XML2Style style;
    QCOMPARE(
        style.readXML(documentFromText(QStringLiteral("<S><Style name=\"A\"/>"
                                                      "<StyleAttribute name=\"color\" value=\"red\"/></S>"))),
        1);
    // This document has no Style element, so margin falls under the "A" of the first document, and
    // its rule is added behind the earlier text.
    style.readXML(documentFromText(QStringLiteral("<S><StyleAttribute name=\"margin\" value=\"0\"/></S>")));
    // The selector stays in force across documents.
    QCOMPARE(style.getStyleSheet(), QStringLiteral("A { color: red } \nA { margin: 0 } \n"));
}

void TestStyleDocuments::defaultStyleSheetPerTheme()
{
    const QString light = defaultStyleSheet();
    QVERIFY(light.contains(QStringLiteral("FglForm { background-color: #ffffff } \n")));
    setThemeDarkFlag(true);
    const QString dark = defaultStyleSheet();
    QVERIFY(dark.contains(QStringLiteral("FglForm { background-color: #333333 } \n")));
    setThemeDarkFlag(false);
    // Comparing the complete text shows that the sheet follows the flag at each call: a result
    // kept from the dark call would differ here.
    QCOMPARE(defaultStyleSheet(), light);
}

// Supplies main(). Q_OBJECT is used inside a .cpp file, so the generated moc file has to be
// included after the class.
QTEST_MAIN(TestStyleDocuments)

#include "tst_styledocuments.moc"
