/*
 * Checks how setDisplayAttributes() turns one integer of attribute bits into the look of a widget.
 * Text fields get a style sheet, labels a colour rule and a header colour, and the tested check
 * box a palette; fonts, echo mode and a trace line on stderr are covered too. The expected colours
 * depend on the process-wide dark flag, which a test sets before the call and cleanup() resets.
 * Text fields also carry the property nyxServerColor, which records whether their current style
 * sheet came from the attributes.
 */
#include "widgets/fields/checkbox.h"
#include "widgets/fields/displayattributes.h"
#include "widgets/fields/edit.h"
#include "widgets/fields/label.h"
#include "widgets/fields/textedit.h"
#include "appearance/theme/attributecolors.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"

#include "support/stderrcapture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

class TestDisplayAttributes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void textFieldStyleSheets_data();
    void textFieldStyleSheets();
    void serverColourIsClearedAgain();
    void noAttributesChangeNothing();
    void labels_data();
    void labels();
    void otherWidgetsTakeThePalette();
    void fontsAndInvisible();
    void cursorTrace();
};

// QtTest calls this slot before the first test, which puts the variable in place in time. Setting
// it in cursorTrace() would be too late, as earlier tests have already made attribute calls.
void TestDisplayAttributes::initTestCase()
{
    // Read once per process, at the first attribute call.
    qputenv("NYX_CURSORTRACE", "1");
}

// Runs after every test function and data row, also after a failed check, so a dark row cannot
// change the colours expected by the next one.
void TestDisplayAttributes::cleanup()
{
    setThemeDarkFlag(false);
}

void TestDisplayAttributes::textFieldStyleSheets_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("textEdit");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<int>("attr");
    QTest::addColumn<QString>("styleSheet");

    // Without reverse, focus changes the background, here from #ffffff to #e8d4a0, while the text
    // colour stays.
    QTest::newRow("red, light")
        << false << false << "kunde" << 0x100
        << "#kunde { background-color: #ffffff; color: #ff0000; selection-background-color: "
           "#005a9f; selection-color: #ff5555; } #kunde:focus { background-color: #e8d4a0; "
           "color: #ff0000; selection-background-color: #005a9f; selection-color: #ff5555; }";
    QTest::newRow("red, dark")
        << true << false << "kunde" << 0x100
        << "#kunde { background-color: #292828; color: #ff6b6b; selection-background-color: "
           "#264f78; selection-color: #ff6b6b; } #kunde:focus { background-color: #c8a862; "
           "color: #ff6b6b; selection-background-color: #264f78; selection-color: #ff6b6b; }";
    // An empty object name cannot form a #name selector, so the rule selects by widget class.
    // 0x1400 is reverse 0x1000 plus blue 0x400: the colour moves to the background and the text
    // takes a neutral tone.
    QTest::newRow("reverse blue, no name, dark")
        << true << true << "" << 0x1400
        << "QLineEdit, QTextEdit { background-color: #3f4f5f; color: #f1f1f1; "
           "selection-background-color: #264f78; selection-color: #ffffff; } "
           "QLineEdit, QTextEdit:focus { background-color: #3f4f5f; color: "
           "#f1f1f1; selection-background-color: #264f78; selection-color: "
           "#ffffff; }";
    // A reversed field keeps its coloured background under focus, so both rules hold the same
    // values.
    QTest::newRow("reverse green, light")
        << false << false << "menge" << 0x1200
        << "#menge { background-color: #c6e3c6; color: #2d2d2d; "
           "selection-background-color: #005a9f; selection-color: #ffffff; } "
           "#menge:focus { background-color: #c6e3c6; color: #2d2d2d; "
           "selection-background-color: #005a9f; selection-color: #ffffff; }";
    // The bold bit 0x4000 leaves no trace in the style sheet; the colours are those of 0x400
    // alone.
    QTest::newRow("blue with bold, light")
        << false << true << "memo" << 0x4400
        << "#memo { background-color: #ffffff; color: #0000ff; "
           "selection-background-color: #005a9f; selection-color: #9191ff; } "
           "#memo:focus { background-color: #e8d4a0; color: #0000ff; "
           "selection-background-color: #005a9f; selection-color: #9191ff; }";
}

void TestDisplayAttributes::textFieldStyleSheets()
{
    QFETCH(bool, dark);
    QFETCH(bool, textEdit);
    QFETCH(QString, objectName);
    QFETCH(int, attr);
    QFETCH(QString, styleSheet);

    // The flag must be set before the attributes are applied, because the colours go into the
    // style sheet as fixed values.
    setThemeDarkFlag(dark);
    std::unique_ptr<QWidget> field;
    if (textEdit)
        field = std::make_unique<TextEdit>();
    else
        field = std::make_unique<Edit>();
    field->setObjectName(objectName);
    QVERIFY(setDisplayAttributes(attr, field.get()));
    QCOMPARE(field->styleSheet(), styleSheet);
    // The mark is expected in every row, since each one applies a colour.
    QCOMPARE(field->property("nyxServerColor"), QVariant(true));
}

void TestDisplayAttributes::serverColourIsClearedAgain()
{
    Edit edit;
    edit.setObjectName(QStringLiteral("kunde"));
    setDisplayAttributes(0x100, &edit);
    QVERIFY(!edit.styleSheet().isEmpty());
    // Zero takes the server colour away: the style sheet is emptied and the mark goes to false.
    setDisplayAttributes(0, &edit);
    QVERIFY(edit.styleSheet().isEmpty());
    QCOMPARE(edit.property("nyxServerColor"), QVariant(false));

    // A style sheet the client set itself stays when no server colour was applied.
    edit.setStyleSheet(QStringLiteral("QLineEdit { border: 1px; }"));
    // The mark is false at this point, so the call has no style sheet of its own to remove.
    setDisplayAttributes(0x800, &edit);
    QCOMPARE(edit.styleSheet(), QStringLiteral("QLineEdit { border: 1px; }"));
}

void TestDisplayAttributes::noAttributesChangeNothing()
{
    Edit edit;
    edit.setObjectName(QStringLiteral("kunde"));
    setDisplayAttributes(0x100, &edit);
    const QString styled = edit.styleSheet();
    const QFont font = edit.font();
    // For a text field -1 differs from 0: zero would clear the red style sheet, while -1 must
    // leave style sheet, font and echo mode as they are.
    setDisplayAttributes(-1, &edit);
    QCOMPARE(edit.styleSheet(), styled);
    QCOMPARE(edit.font(), font);
    QCOMPARE(edit.echoMode(), QLineEdit::Normal);
}

void TestDisplayAttributes::labels_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("attr");
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<QColor>("header");

    QTest::newRow("default") << false << 0 << "color: #2d2d2d;" << QColor();
    // Labels treat -1 like 0 and fall back to the normal text colour, unlike the text field above.
    QTest::newRow("no attributes") << false << -1 << "color: #2d2d2d;" << QColor();
    QTest::newRow("green, light") << false << 0x200 << "color: #008000;" << QColor(QStringLiteral("#008000"));
    QTest::newRow("yellow, dark") << true << 0x300 << "color: #ffff00;" << QColor(QStringLiteral("#ffff00"));
    QTest::newRow("blue") << false << 0x400 << "color: #0000ff;" << QColor(Qt::blue);
    // 0x8400 still contains blue 0x400, but the added 0x8000 makes the label use the normal text
    // colour and drops the header colour.
    QTest::newRow("blue as text") << false << 0x8400 << "color: #2d2d2d;" << QColor();
    // An empty style sheet is expected here, not the normal text colour, so the earlier pink must
    // vanish without a replacement.
    QTest::newRow("no colour selection") << false << 0x900 << "" << QColor();
}

void TestDisplayAttributes::labels()
{
    QFETCH(bool, dark);
    QFETCH(int, attr);
    QFETCH(QString, styleSheet);
    QFETCH(QColor, header);

    setThemeDarkFlag(dark);
    Label label;
    // Pink and dark red occur in no expected result, so a value left untouched by the call would
    // show up as a failure.
    label.setStyleSheet(QStringLiteral("color: pink;"));
    label.setHeaderColor(QColor(Qt::darkRed));
    // Created after setHeaderColor(), so that the preparation is not counted. Rows expecting an
    // invalid colour still count one change, from dark red.
    QSignalSpy headerChanged(&label, &Label::headerColorChanged);
    setDisplayAttributes(attr, &label);
    QCOMPARE(label.styleSheet(), styleSheet);
    QCOMPARE(label.headerColor(), header);
    QCOMPARE(headerChanged.count(), 1);

    // The same colour again is no change.
    setDisplayAttributes(attr, &label);
    QCOMPARE(headerChanged.count(), 1);
}

void TestDisplayAttributes::otherWidgetsTakeThePalette()
{
    CheckBox box;
    setDisplayAttributes(0x500, &box);
    // Disabled and inactive boxes must show the colour as well, so the three palette groups are
    // checked one by one.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(box.palette().color(group, QPalette::Text), QColor(Qt::magenta));
    QVERIFY(box.styleSheet().isEmpty());

    setThemeDarkFlag(true);
    setDisplayAttributes(0x600, &box);
    QCOMPARE(box.palette().color(QPalette::Text), QColor(Qt::cyan));
}

void TestDisplayAttributes::fontsAndInvisible()
{
    Edit edit;
    setDisplayAttributes(0x2000 | 0x10000, &edit);
    QVERIFY(edit.font().underline());
    QCOMPARE(edit.font().weight(), QFont::Bold);
    QCOMPARE(edit.echoMode(), QLineEdit::Normal);

    // The echo mode was Normal after the previous attributes, so the change to Password comes from
    // 0x20000.
    setDisplayAttributes(0x20000, &edit);
    QCOMPARE(edit.echoMode(), QLineEdit::Password);

    // Labels take a font derived from the application font: semibold becomes bold "Open Sans".
    Label label;
    setDisplayAttributes(0, &label);
    QCOMPARE(label.font().weight(), QFont::Normal);
    setDisplayAttributes(0x4000, &label);
    QCOMPARE(label.font().weight(), QFont::Bold);

    const QFont applicationFont = QApplication::font();
    // Set before the label gets its attributes, because its font is derived during that call. The
    // family loses its "Semibold" suffix and the weight becomes bold even with attributes 0; the
    // size of 11 is kept.
    QApplication::setFont(QFont(QStringLiteral("Open Sans Semibold"), 11));
    Label semibold;
    setDisplayAttributes(0, &semibold);
    QCOMPARE(semibold.font().family(), QStringLiteral("Open Sans"));
    QCOMPARE(semibold.font().pointSize(), 11);
    QCOMPARE(semibold.font().weight(), QFont::Bold);
    // The application font is shared by the whole process and has to be put back for the tests
    // that follow.
    QApplication::setFont(applicationFont);
}

void TestDisplayAttributes::cursorTrace()
{
    Edit edit;
    edit.setObjectName(QStringLiteral("kd_nr"));
    // Has to exist before the two calls whose output it collects.
    StderrCapture capture;
    setDisplayAttributes(0x1100, &edit);
    // A null widget is accepted and still traced, with NULL as class and an empty name. The
    // original -1 is printed as 0xffffffff, while the attributes in use are 0.
    setDisplayAttributes(-1, nullptr);
    // 0x1100 splits into colour 0x100 and reverse 0x1000. A size of 1 also proves that the call
    // wrote its line once.
    QCOMPARE(capture
                 .linesContaining("AFLD setDisplayAttributes orig=0x1100 attr=0x1100 col_int=0x100 reverse=1 "
                                  "class=Edit objName='kd_nr'")
                 .size(),
             1);
    QCOMPARE(capture
                 .linesContaining("AFLD setDisplayAttributes orig=0xffffffff attr=0x0 col_int=0x0 reverse=0 "
                                  "class=NULL objName=''")
                 .size(),
             1);
}

QTEST_MAIN(TestDisplayAttributes)

#include "tst_displayattributes.moc"
