/*
 * Exercises the theme manager end to end: the palettes, the mode read at start, switching,
 * following the desktop, and style metrics. The manager is a process-wide singleton and its choice
 * is kept in the user's settings, so each test first brings both into a known state. What a fresh
 * start reads cannot be seen in a process whose manager already exists; for that, the program
 * launches itself with a special option and main() prints the mode instead of running tests. The
 * desktop's colour scheme is played through an environment variable plus a theme-change event.
 */
#include "core/platform/systemcolorscheme.h"
#include "core/settings/displaysettings.h"
#include "widgets/fields/checkbox.h"
#include "appearance/theme/themeflag.h"
#include "appearance/theme/thememanager.h"
#include "appearance/theme/themepalettes.h"

#include <QApplication>
#include <QCheckBox>
#include <QProcess>
#include <QProxyStyle>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>

#include <cstdio>

namespace {

// configuredModeAtStart() passes this to the child and main() compares against it, so both sides
// must use this one constant.
const char kPrintModeOption[] = "--print-configured-mode";
// Decides what System mode resolves to during these tests. Child processes inherit it, so they see
// the same desktop scheme.
const char kSchemeVariable[] = "NYX_SYSTEM_COLOR_SCHEME";

// The store is opened by explicit names, independent of the application's own. They must match the
// place the manager writes to, or the checks would look at a different file. Returning by value
// works although QSettings cannot be copied, because the object is constructed directly in the
// caller.
QSettings themeStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Korvel AG"),
                     QStringLiteral("Korvel Desktop Client"));
}

// Gives an invalid QVariant when the key is absent, which configuredModeAtStart() compares for the
// row with nothing stored.
QVariant storedTheme()
{
    return themeStore().value(QStringLiteral("appearance/theme"));
}

// An invalid value removes the key. That is how a row asks for a first start, which differs from
// storing an empty value.
void storeTheme(const QVariant &value)
{
    QSettings store = themeStore();
    if (value.isValid())
        store.setValue(QStringLiteral("appearance/theme"), value);
    else
        store.remove(QStringLiteral("appearance/theme"));
    // Another process reads the store right after this, so the change must be written out now and
    // not at some later turn of the event loop.
    store.sync();
}

// The desktop switches its colour scheme: the platform sends theme-change events to the windows.
void switchDesktopScheme(const char *scheme)
{
    // Must come before the event: sendEvent() runs the handlers before it returns, and a handler
    // reading the variable would otherwise still find the previous scheme.
    qputenv(kSchemeVariable, scheme);
    QWindow window;
    QEvent event(QEvent::ThemeChange);
    QCoreApplication::sendEvent(&window, &event);
}

QColor effectiveColor(const QPalette &palette, QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return palette.color(group, role);
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void palettes_data();
    void palettes();
    void configuredModeAtStart_data();
    void configuredModeAtStart();
    void setThemeAppliesStoresAndAnnouncesOnce();
    void systemModeFollowsTheDesktop();
    void styleMetrics();
};

// Must run before a theme is applied, as the first setTheme(Dark) would turn the flag on. Fixing
// the scheme to light makes System mode independent of the machine the tests run on.
void TestTheme::initTestCase()
{
    QVERIFY2(!themeIsDark(), "the dark flag is off until a theme is applied");
    qputenv(kSchemeVariable, "light");
}

void TestTheme::palettes_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("dark");
    QTest::addColumn<QColor>("light");

    // Despite its name this holds just the Active group. Inactive and Disabled are separate groups
    // and have rows of their own below.
    const int all = QPalette::Active;
    QTest::newRow("Window") << all << int(QPalette::Window) << QColor(51, 51, 51) << QColor(255, 255, 255);
    QTest::newRow("WindowText") << all << int(QPalette::WindowText) << QColor(241, 241, 241)
                                << QColor(0, 0, 0);
    QTest::newRow("Base") << all << int(QPalette::Base) << QColor(60, 60, 60) << QColor(255, 255, 255);
    QTest::newRow("AlternateBase") << all << int(QPalette::AlternateBase) << QColor(70, 70, 70)
                                   << QColor(245, 245, 245);
    QTest::newRow("ToolTipBase") << all << int(QPalette::ToolTipBase) << QColor(60, 60, 60)
                                 << QColor(255, 255, 220);
    QTest::newRow("Text") << all << int(QPalette::Text) << QColor(255, 255, 255) << QColor(0, 0, 0);
    QTest::newRow("Button") << all << int(QPalette::Button) << QColor(85, 85, 85) << QColor(240, 240, 240);
    QTest::newRow("Highlight") << all << int(QPalette::Highlight) << QColor(253, 184, 19)
                               << QColor(0, 90, 159);
    QTest::newRow("HighlightedText") << all << int(QPalette::HighlightedText) << QColor(0, 0, 0)
                                     << QColor(255, 255, 255);
    QTest::newRow("Link") << all << int(QPalette::Link) << QColor(100, 160, 220) << QColor(0, 90, 159);
    QTest::newRow("LinkVisited") << all << int(QPalette::LinkVisited) << QColor(160, 120, 200)
                                 << QColor(100, 60, 130);
    // Inactive text must equal the active one, so a window does not change its text colour on
    // losing focus; the disabled rows below expect a dimmer value, 140 instead of 255 in dark.
    QTest::newRow("Text inactive") << int(QPalette::Inactive) << int(QPalette::Text) << QColor(255, 255, 255)
                                   << QColor(0, 0, 0);
    QTest::newRow("Text disabled") << int(QPalette::Disabled) << int(QPalette::Text) << QColor(140, 140, 140)
                                   << QColor(120, 120, 120);
    QTest::newRow("WindowText disabled") << int(QPalette::Disabled) << int(QPalette::WindowText)
                                         << QColor(140, 140, 140) << QColor(120, 120, 120);
    QTest::newRow("ButtonText disabled") << int(QPalette::Disabled) << int(QPalette::ButtonText)
                                         << QColor(160, 160, 160) << QColor(120, 120, 120);
    QTest::newRow("Base disabled") << int(QPalette::Disabled) << int(QPalette::Base) << QColor(50, 50, 50)
                                   << QColor(245, 245, 245);
}

void TestTheme::palettes()
{
    // The enums travel through the table as int, since the columns are declared that way, and are
    // cast back before use.
    QFETCH(int, group);
    QFETCH(int, role);
    QFETCH(QColor, dark);
    QFETCH(QColor, light);
    const auto g = QPalette::ColorGroup(group);
    const auto r = QPalette::ColorRole(role);

    QCOMPARE(effectiveColor(darkPalette(), g, r), dark);
    QCOMPARE(effectiveColor(lightPalette(), g, r), light);

    // What the manager installs is what the application paints with.
    ThemeManager::instance()->setTheme(ThemeManager::Dark);
    // Read straight after setTheme() without running the event loop, so the palette has to be
    // installed before that call returns.
    QCOMPARE(effectiveColor(QApplication::palette(), g, r), dark);
    ThemeManager::instance()->setTheme(ThemeManager::Light);
    QCOMPARE(effectiveColor(QApplication::palette(), g, r), light);
}

void TestTheme::configuredModeAtStart_data()
{
    // A QVariant column lets one table hold numbers, a string and the absence of a value.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("mode");

    QTest::newRow("nothing stored") << QVariant() << QStringLiteral("System");
    QTest::newRow("0") << QVariant(0) << QStringLiteral("Light");
    QTest::newRow("1") << QVariant(1) << QStringLiteral("Dark");
    QTest::newRow("2") << QVariant(2) << QStringLiteral("System");
    QTest::newRow("3 is out of range") << QVariant(3) << QStringLiteral("System");
    QTest::newRow("-1 is out of range") << QVariant(-1) << QStringLiteral("System");
    // The text converts to 0 and 0 is a legal mode, so it ends as Light. Out-of-range numbers such
    // as 3 or -1 end as System instead: the range is judged after the conversion.
    QTest::newRow("no number reads as 0") << QVariant(QStringLiteral("dunkel")) << QStringLiteral("Light");
}

// The mode is read once, when the manager is first used; a fresh process shows what a start sees.
void TestTheme::configuredModeAtStart()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, mode);

    // This process has its manager already and would not notice the new value, so it is stored for
    // the child started next.
    storeTheme(stored);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kPrintModeOption)});
    // False on a timeout as well as on a failed launch, so a hanging child ends the test after 30
    // seconds.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(), mode);
    // Reading the mode must not rewrite the store, even for values that were replaced by System.
    // The expectation is turned into a string because an INI-backed store hands numbers back as
    // text: 3 returns as "3".
    QCOMPARE(storedTheme(), stored.isValid() ? QVariant(stored.toString()) : QVariant());
}

void TestTheme::setThemeAppliesStoresAndAnnouncesOnce()
{
    ThemeManager *manager = ThemeManager::instance();
    // Light is set before the spy exists, so the change to Dark is a real one whatever ran
    // earlier, and counting starts at zero.
    manager->setTheme(ThemeManager::Light);
    QSignalSpy changed(manager, &ThemeManager::themeChanged);

    // Has to be registered before the call that logs. Qt Test also fails the function if the
    // announced message does not appear, so this checks the log line too.
    QTest::ignoreMessage(QtDebugMsg, "ThemeManager: Applying dark theme");
    manager->setTheme(ThemeManager::Dark);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<ThemeManager::Theme>(), ThemeManager::Dark);
    QCOMPARE(manager->theme(), ThemeManager::Dark);
    QVERIFY(themeIsDark());
    QCOMPARE(storedTheme().toInt(), 1);

    // The configured mode again: no write, no new style or palette, no signal.
    storeTheme(QStringLiteral("marker"));
    // The marker in the store and the style pointer both reveal hidden work: a repeated write
    // would replace the marker, and a newly installed style would normally have another address.
    const QStyle *style = QApplication::style();
    manager->setTheme(ThemeManager::Dark);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(storedTheme().toString(), QStringLiteral("marker"));
    QCOMPARE(QApplication::style(), style);

    QTest::ignoreMessage(QtDebugMsg, "ThemeManager: Applying light theme");
    manager->setTheme(ThemeManager::Light);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).value<ThemeManager::Theme>(), ThemeManager::Light);
    QVERIFY(!themeIsDark());
    // The marker is gone and 0 is stored, so a real change writes again after the skipped one.
    QCOMPARE(storedTheme().toInt(), 0);
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
}

void TestTheme::systemModeFollowsTheDesktop()
{
    ThemeManager *manager = ThemeManager::instance();
    // The desktop is light before System is chosen, and the manager stands on Dark, so that
    // selecting System has to change the visible theme.
    switchDesktopScheme("light");
    manager->setTheme(ThemeManager::Dark);
    QSignalSpy changed(manager, &ThemeManager::themeChanged);

    // Dark to System on a light desktop.
    manager->setTheme(ThemeManager::System);
    // The signal carries the theme in effect, Light, while the store keeps the chosen mode, 2.
    // Listeners can therefore use the argument without resolving System themselves.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<ThemeManager::Theme>(), ThemeManager::Light);
    QCOMPARE(manager->effectiveTheme(), ThemeManager::Light);
    QCOMPARE(storedTheme().toInt(), 2);
    QVERIFY(!themeIsDark());

    // The desktop turns dark: applied again and announced once, though every window got the event.
    switchDesktopScheme("dark");
    // The second event finds the effective theme already dark and must stay silent: the count is 2
    // afterwards, not 3.
    switchDesktopScheme("dark");
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).value<ThemeManager::Theme>(), ThemeManager::Dark);
    QVERIFY(themeIsDark());
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(51, 51, 51));

    // A fixed mode ignores the desktop.
    manager->setTheme(ThemeManager::Dark);
    // Going from System to Dark announces again although the screen was dark already, because the
    // configured mode changed. The count of 3 is then the base for showing that the desktop no
    // longer matters.
    QCOMPARE(changed.count(), 3);
    switchDesktopScheme("light");
    QCOMPARE(changed.count(), 3);
    QVERIFY(themeIsDark());
    QCOMPARE(manager->effectiveTheme(), ThemeManager::Dark);
}

void TestTheme::styleMetrics()
{
    // Installs the style even when this function is run alone, without a test before it that
    // applied a theme.
    ThemeManager::instance()->applyTheme();
    const auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
    QVERIFY(style);
    QCOMPARE(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));

    // The project's CheckBox gets a 17 pixel indicator, whereas a plain QCheckBox and a call
    // without a widget must give Fusion's own size. The null case matters because Qt may ask for a
    // metric without naming a widget.
    CheckBox field;
    QCheckBox plain;
    // QStyleFactory::create() hands ownership to the caller, hence the smart pointer.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QCOMPARE(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &field), 17);
    QCOMPARE(style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &field), 17);
    QCOMPARE(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &plain),
             fusion->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &plain));
    QCOMPARE(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, nullptr),
             fusion->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, nullptr));

    QCOMPARE(style->pixelMetric(QStyle::PM_TextCursorWidth), 2);
    NYX::writeDisplaySetting(QStringLiteral("Display/cursorWidth"), 5);
    // The new width is seen on the next query without applying the theme again, so the style may
    // not keep the value from its creation.
    QCOMPARE(style->pixelMetric(QStyle::PM_TextCursorWidth), 5);
}

int main(int argc, char *argv[])
{
    // Both the count and the text must match, so a normal run with one argument, such as a test
    // function's name, still reaches the tests. The branch creates its own application because the
    // manager is used inside it.
    if (argc == 2 && qstrcmp(argv[1], kPrintModeOption) == 0) {
        QApplication app(argc, argv);
        // Prints the enumerator's name, for instance "System", which is what the parent's rows
        // contain. The parent trims the line end before comparing.
        std::printf("%s\n",
                    QMetaEnum::fromType<ThemeManager::Theme>().valueToKey(ThemeManager::instance()->theme()));
        return 0;
    }
    // The application must exist before the tests run, as they read and set its palette and style.
    QApplication app(argc, argv);
    TestTheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_theme.moc"
