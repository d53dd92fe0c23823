/*
 * Feeds fixed numbers and texts to the tiles and the small widgets in them, then reads back label
 * texts, sizes and grabbed pixels; the rules without a widget are called directly. A slot ending
 * in _data fills a table, and QtTest calls its partner once for each row. The tile sizes hang on
 * the font size in the display settings, which outlives a single test, so the tests that write it
 * put the default back when they end. The expected pixels and sizes are plain numbers and must
 * follow a change of the widgets' layout.
 */
#include "core/settings/displaysettings.h"
#include "dashboard/settings/dashboardsettings.h"
#include "dashboard/tiles/dashboarditem.h"
#include "dashboard/tiles/gaugewidget.h"
#include "dashboard/tiles/sparklinewidget.h"
#include "dashboard/tiles/trendarrow.h"
#include "dashboard/worldclock/worldclockcity.h"
#include "dashboard/worldclock/worldclockwidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTimeZone>
#include <QTest>

using namespace Qt::StringLiterals;

// The tiles' values and texts, the small painted widgets, and the pure rules of the dashboard settings.
class TestDashboardTiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kpiValueText_data();
    void kpiValueText();
    void kpiTextSplitsNumberAndLabel_data();
    void kpiTextSplitsNumberAndLabel();
    void historySetsSparklineAndTrend();
    void plannerAndGaugeLayouts();
    void worldClockTileHasNoRemoveArea();
    void longTitleEndsWithEllipsis();
    void scaleFollowsTheFontSizeSetting_data();
    void scaleFollowsTheFontSizeSetting();
    void scaleSeesAFileWrittenByAnotherProgram();
    void sparklinePoints();
    void trendArrowText_data();
    void trendArrowText();
    void gaugeBarWidthAndColour_data();
    void gaugeBarWidthAndColour();
    void defaultCities_data();
    void defaultCities();
    void worldClockSkipsUnknownCodes();
    void tileInsertIndex_data();
    void tileInsertIndex();
    void everyDrawingHasASmallIcon();
};

void TestDashboardTiles::kpiValueText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // From 1000 on, a value is shortened to one decimal: 1260000 is 1.26 million and reads 1.3M.
    // Below that, the decimals apply only to a value with a fraction, so 999 stays 999 while 12.5
    // becomes 12.50.
    QTest::newRow("millions") << 1260000.0 << 2 << u"1.3M"_s;
    QTest::newRow("thousand") << 1000.0 << 2 << u"1.0K"_s;
    QTest::newRow("below thousand") << 999.0 << 2 << u"999"_s;
    QTest::newRow("fraction") << 12.5 << 2 << u"12.50"_s;
    // The limits are compared with the signed value, not its size, so -5000 is written out in
    // full.
    QTest::newRow("negative never abbreviated") << -5000.0 << 2 << u"-5000"_s;
    QTest::newRow("three decimals") << 0.125 << 3 << u"0.125"_s;
}

void TestDashboardTiles::kpiValueText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(DashboardItem::kpiValueText(value, decimals), text);
    DashboardItem tile(u"T"_s, u"verkaufs_modul"_s, u"Umsatz"_s, u"fglgo p_umsatz"_s);
    tile.setKpiValue(1500, u"EUR"_s, 2);
    QCOMPARE(tile.kpiValueLabel()->text(), u"1.5K EUR"_s);
}

void TestDashboardTiles::kpiTextSplitsNumberAndLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::newRow("number first") << u"42 Offene Posten"_s << u"42"_s << u"Offene Posten"_s;
    // The comma is read as a decimal point, and 1234.5 is then shortened like any other value to
    // 1.2K. The colon goes with neither part.
    QTest::newRow("label, colon, comma decimal") << u"Umsatz: 1234,5"_s << u"1.2K"_s << u"Umsatz"_s;
    QTest::newRow("decimals follow the text") << u"Quote: 0.125"_s << u"0.125"_s << u"Quote"_s;
    // Without a number the value shows 0 and the whole text becomes the label.
    QTest::newRow("no number") << u"Hallo"_s << u"0"_s << u"Hallo"_s;
}

void TestDashboardTiles::kpiTextSplitsNumberAndLabel()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, label);
    DashboardItem tile(u"T"_s, u"x"_s, u"Titel"_s, u"a b"_s);
    tile.setWidgetType(u"kpi"_s);
    // Starts with two decimals, so the row with 0.125 shows that the three decimals of the text
    // win over this setting.
    tile.setKpiValue(0, QString(), 2);
    tile.setText(text);
    QCOMPARE(tile.kpiValueLabel()->text(), value);
    QCOMPARE(tile.textLabel()->text(), label);
}

void TestDashboardTiles::historySetsSparklineAndTrend()
{
    DashboardItem tile(u"T"_s, u"x"_s, u"Umsatz"_s, u"a b"_s);
    // The trend compares the last value with the first: (120 - 100) / 100 is +20%. The 90 in
    // between only shapes the sparkline. Setting a history is enough to put the tile into KPI
    // mode.
    tile.setHistory({100, 90, 120});
    QVERIFY(tile.isKpiMode());
    QCOMPARE(tile.sparkline()->values().size(), 3);
    QCOMPARE(tile.trendArrow()->text(), u"+20%"_s);
    // A first value of 0, or a single value, leaves the arrow as it was.
    tile.setHistory({0, 50});
    tile.setHistory({7});
    QCOMPARE(tile.trendArrow()->text(), u"+20%"_s);
    // An explicit 0 does change the arrow, so the +20% above stood because setHistory() left the
    // arrow alone.
    tile.setTrend(0);
    QCOMPARE(tile.trendArrow()->text(), u"0%"_s);
}

void TestDashboardTiles::plannerAndGaugeLayouts()
{
    DashboardItem planner(u"P"_s, u"x"_s, u"Termine"_s, u"a b"_s);
    planner.setPlanerCounts(0, 3);
    // The labels are found by their object names; renaming one in the tile makes this pointer
    // null.
    auto *overdue = planner.findChild<QLabel *>(u"overdueCount"_s);
    auto *today = planner.findChild<QLabel *>(u"todayCount"_s);
    QVERIFY(overdue && today);
    // isHidden() and not isVisible(): the tile is never shown, so isVisible() would be false for
    // its children whatever the counts are. A count of 0 hides the number together with its icon.
    QVERIFY(overdue->isHidden());
    QVERIFY(planner.findChild<QLabel *>(u"overdueIcon"_s)->isHidden());
    QVERIFY(!today->isHidden());
    QCOMPARE(today->text(), u"3"_s);

    DashboardItem gauge(u"G"_s, u"x"_s, u"Quote"_s, u"a b"_s);
    gauge.setGaugeData(42.6, 100);
    QVERIFY(gauge.isGaugeMode());
    // Only the text is rounded, 42.6 to 43; the gauge keeps the exact percentage.
    QCOMPARE(gauge.gaugeLabel()->text(), u"43 / 100"_s);
    QCOMPARE(gauge.gauge()->percent(), 42.6);
}

void TestDashboardTiles::worldClockTileHasNoRemoveArea()
{
    DashboardItem tile(u"WORLDCLOCK"_s, u"clock_icon"_s, u"Weltzeit"_s, u"a b"_s);
    QVERIFY(tile.removeButtonArea().isValid());
    const int narrow = tile.width();
    tile.setWidgetType(u"kpi"_s);
    // Setting cities takes the tile out of the KPI mode chosen just before, makes it wider and
    // leaves it without a valid remove area.
    tile.setWorldClockCities({u"NYC"_s, u"LON"_s});
    QVERIFY(tile.isWorldClockMode());
    QVERIFY(!tile.isKpiMode());
    QVERIFY(!tile.removeButtonArea().isValid());
    QVERIFY(tile.width() > narrow);
    QCOMPARE(tile.worldClockCities(), QStringList({u"NYC"_s, u"LON"_s}));
}

void TestDashboardTiles::longTitleEndsWithEllipsis()
{
    QLabel label;
    const QString longTitle = u"Offene Posten der Kunden aus dem Verkauf mit Mahnstufe und Zahlungsziel "
                              "ueberschritten seit mehr als dreissig Tagen"_s;
    fitLabelText(&label, longTitle, 120, 3);
    QVERIFY(label.text().endsWith(QChar(0x2026)));
    // With the ellipsis chopped off, the rest must be an unchanged beginning of the title, so no
    // line break or other character may be put into the text. The full title stays reachable as
    // the tool tip.
    QVERIFY(longTitle.startsWith(label.text().chopped(1)));
    QCOMPARE(label.toolTip(), longTitle);
    // A single word too long for any line keeps its full text.
    const QString word = QString(60, u'W');
    fitLabelText(&label, word, 50, 1);
    QCOMPARE(label.text(), word);
}

void TestDashboardTiles::scaleFollowsTheFontSizeSetting_data()
{
    QTest::addColumn<QVariant>("fontSize");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("tile");
    // The scale is the font size divided by 10, held between 0.9 and 1.8, and the tile is 183 x
    // 112 times that, rounded. For 12: 1.2, 219.6 and 134.4, so 220 x 134. For 6: 0.6 is raised to
    // 0.9, giving 165 x 101. For 32: 3.2 is cut to 1.8, giving 329 x 202.
    QTest::newRow("5: below the font sizes, at least 0.9") << QVariant(5) << 0.9 << QSize(165, 101);
    QTest::newRow("6") << QVariant(6) << 0.9 << QSize(165, 101);
    QTest::newRow("12") << QVariant(12) << 1.2 << QSize(220, 134);
    QTest::newRow("32: at most 1.8") << QVariant(32) << 1.8 << QSize(329, 202);
    QTest::newRow("33: above the font sizes") << QVariant(33) << 1.8 << QSize(329, 202);
    QTest::newRow("not set: 10") << QVariant() << 1.0 << QSize(183, 112);
}

void TestDashboardTiles::scaleFollowsTheFontSizeSetting()
{
    QFETCH(QVariant, fontSize);
    QFETCH(double, scale);
    QFETCH(QSize, tile);
    const QString key = u"Display/fontSize"_s;
    // Every row changes the setting just before it looks: the scale must not lag behind it.
    const auto restore = qScopeGuard([&] { NYX::writeDisplaySetting(key, NYX::defaultFontSize()); });
    if (fontSize.isValid()) {
        NYX::writeDisplaySetting(key, fontSize);
    } else {
        // Writes 17 first so that there is a value to lose: a scale that lagged behind would be
        // 1.7 and not 1.0. The key is then removed from the display INI and from the native user
        // settings, so that neither store can supply it.
        NYX::writeDisplaySetting(key, 17);
        QSettings(NYX::displayIniPath(), QSettings::IniFormat).remove(key);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, u"KORVEL"_s, u"NYX"_s).remove(key);
    }
    QCOMPARE(dashboardScale(), scale);
    DashboardItem item(u"T"_s, u"verkaufs_modul"_s, u"Umsatz"_s, u"fglgo p"_s);
    QCOMPARE(item.size(), tile);
    item.setWidgetType(u"kpi"_s);
    // Changing the type must not change the size of the tile. The sparkline scales too: 18 * 1.2
    // is 21.6, rounded to 22.
    QCOMPARE(item.size(), tile);
    QCOMPARE(item.sparkline()->height(), qRound(18 * scale));
}

void TestDashboardTiles::scaleSeesAFileWrittenByAnotherProgram()
{
    const QString key = u"Display/fontSize"_s;
    // A failed QCOMPARE returns from the slot at once; the guard restores the default even then,
    // so later tests do not inherit this size.
    const auto restore = qScopeGuard([&] { NYX::writeDisplaySetting(key, NYX::defaultFontSize()); });
    NYX::writeDisplaySetting(key, 10);
    // Also makes the scale be read once before the file changes, so the check below sees a real
    // change and not a first read.
    QCOMPARE(dashboardScale(), 1.0);
    // Another client saves the display INI: the next tiles take its size. (QSettings tells a changed file by
    // its size and time stamp; the other client's file is not the same size as ours, since both writes can
    // fall into one tick of the file system's clock here.)
    QFile ini(NYX::displayIniPath());
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Display]\nfontSize=20\nscaleFactor=auto\n");
    ini.close();
    // The new file need not be noticed on the first call, so this waits. Size 20 would give 2.0
    // and is cut to 1.8. The tile below is built only afterwards, when the new scale is known to
    // be in force.
    QTRY_COMPARE(dashboardScale(), 1.8);
    QCOMPARE(DashboardItem(u"T"_s, u"x"_s, u"Umsatz"_s, u"a b"_s).size(), QSize(329, 202));
}

void TestDashboardTiles::sparklinePoints()
{
    SparklineWidget sparkline;
    sparkline.setData({0, 10});
    const QList<QPointF> points = sparkline.points(QSizeF(50, 18));
    QCOMPARE(points.size(), 2);
    QCOMPARE(points.first().x(), 2.0);
    // A margin of 2 leaves x from 2 to 48 and a height of 14 above y = 16. The value range 0 to 10
    // is widened by 1 at both ends to 12, so 0 lies at 1/12 of the height (y about 14.83) and 10
    // at 11/12 (y about 3.17).
    QVERIFY(qAbs(points.first().y() - (16 - 1.0 / 12 * 14)) < 1e-9);
    QCOMPARE(points.last().x(), 48.0);
    QVERIFY(qAbs(points.last().y() - (16 - 11.0 / 12 * 14)) < 1e-9);
    // Equal values have no range to scale by; they form a level line at half the height, 9 of 18.
    sparkline.setData({5, 5, 5});
    for (const QPointF &point : sparkline.points(QSizeF(50, 18)))
        QCOMPARE(point.y(), 9.0);
    // One value makes no line, so there are no points at all.
    sparkline.setData({5});
    QVERIFY(sparkline.points(QSizeF(50, 18)).isEmpty());

    // Painted: the line colour lies on the last point, nothing on an empty sparkline.
    sparkline.setFixedSize(50, 18);
    sparkline.setData({0, 10});
    const QImage painted = sparkline.grab().toImage();
    // Pixel (47, 3) lies next to the last point, which is at about (48, 3.17) in this size.
    QVERIFY(painted.pixelColor(47, 3).alpha() > 200);
    sparkline.setData({});
    const QImage empty = sparkline.grab().toImage();
    QCOMPARE(empty.pixelColor(47, 3), sparkline.palette().color(QPalette::Window));
}

void TestDashboardTiles::trendArrowText_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("color");
    // 0.5 still belongs to the level band, 0.6 is already outside and rounds to +1%. The empty
    // colour means that the row does not check one.
    QTest::newRow("level band") << 0.5 << u"0%"_s << QString();
    QTest::newRow("rising") << 0.6 << u"+1%"_s << u"#2ecc71"_s;
    QTest::newRow("falling") << -12.4 << u"-12%"_s << u"#e74c3c"_s;
}

void TestDashboardTiles::trendArrowText()
{
    QFETCH(double, percent);
    QFETCH(QString, text);
    QFETCH(QString, color);
    TrendArrow arrow;
    arrow.setValue(percent);
    QCOMPARE(arrow.text(), text);
    if (!color.isEmpty())
        QCOMPARE(arrow.currentColor().name(), color);
}

void TestDashboardTiles::gaugeBarWidthAndColour_data()
{
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<QString>("color");
    // The full bar is 50 wide: 50 of 100 gives 25. 1 of 100 would give 0.5 and is raised to 6, 150
    // of 100 is held at 50. A maximum of 0 gives no bar instead of a division by zero.
    QTest::newRow("no maximum: track only") << 5.0 << 0.0 << 0 << u"#555555"_s;
    QTest::newRow("half") << 50.0 << 100.0 << 25 << u"#f39c12"_s;
    QTest::newRow("minimum bar") << 1.0 << 100.0 << 6 << u"#e74c3c"_s;
    QTest::newRow("over the top") << 150.0 << 100.0 << 50 << u"#27ae60"_s;
}

void TestDashboardTiles::gaugeBarWidthAndColour()
{
    QFETCH(double, current);
    QFETCH(double, maximum);
    QFETCH(int, barWidth);
    QFETCH(QString, color);
    GaugeWidget gauge;
    gauge.setValues(current, maximum);
    QCOMPARE(gauge.barRect().width(), barWidth);
    // The pixel in the middle of the bar's start (or of the track) has the colour.
    const QImage image = gauge.grab().toImage();
    QCOMPARE(image.pixelColor(3, 15).name(), color);
    // Looks 2 pixels past the end of the bar, at 27 for the half gauge, where the track must show.
    // A bar of 48 or more leaves no room for that pixel, and without a bar the track was already
    // checked above.
    if (barWidth > 0 && barWidth < 48)
        QCOMPARE(image.pixelColor(barWidth + 2, 15).name(), u"#555555"_s);
}

void TestDashboardTiles::defaultCities_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("cities");
    // Blanks around the code and its case do not matter.
    QTest::newRow("de in any case") << u" de "_s << u"NYC,LON,SHA,TYO,DXB,HKG"_s;
    QTest::newRow("D") << u"D"_s << u"NYC,LON,SHA,TYO,DXB,HKG"_s;
    // The home city is left out and the next one moves up, so there are still six: without TYO the
    // list ends with SIN. A code with no city of its own in the list gets the first six.
    QTest::newRow("Japan skips Tokyo") << u"JP"_s << u"NYC,LON,SHA,DXB,HKG,SIN"_s;
    QTest::newRow("US skips New York") << u"US"_s << u"LON,SHA,TYO,DXB,HKG,SIN"_s;
    QTest::newRow("unknown") << u"XX"_s << u"NYC,LON,SHA,TYO,DXB,HKG"_s;
    QTest::newRow("CH") << u"CH"_s << u"NYC,LON,SHA,TYO,DXB,HKG"_s;
}

void TestDashboardTiles::defaultCities()
{
    QFETCH(QString, country);
    QFETCH(QString, cities);
    QCOMPARE(defaultWorldClockCities(country).join(u','), cities);
}

void TestDashboardTiles::worldClockSkipsUnknownCodes()
{
    WorldClockWidget clock;
    // Eight codes, of which XYZ is unknown: it leaves no empty place, so seven labels remain and
    // TYO moves up to index 1.
    clock.setCities({u"BER"_s, u"XYZ"_s, u"TYO"_s, u"NYC"_s, u"LON"_s, u"SHA"_s, u"DXB"_s, u"HKG"_s});
    QCOMPARE(clock.codeLabels().size(), 7);
    QCOMPARE(clock.codeLabels().at(1)->text(), u"TYO"_s);
    // The widget shows the current time, so only its form can be checked; the exact conversion is
    // tested below with a fixed moment.
    const QRegularExpression time(u"^\\d\\d:\\d\\d$"_s);
    QVERIFY(time.match(clock.timeLabels().at(0)->text()).hasMatch());
    QCOMPARE(worldClockTimeText(u"Nowhere/Nothing"_s, QDateTime::currentDateTimeUtc()), u"--:--"_s);
    // Tokyo is nine hours ahead of UTC all year, so 12:00 becomes 21:00.
    const QDateTime noonUtc(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());
    QCOMPARE(worldClockTimeText(u"Asia/Tokyo"_s, noonUtc), u"21:00"_s);
}

void TestDashboardTiles::tileInsertIndex_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    const QStringList abc = {u"a"_s, u"b"_s, u"c"_s};
    // The index is the place of the first present tile that is either stored behind the new one or
    // not stored at all; with no such tile it is the end. Here a is stored before b and c behind
    // it, so b goes to 1.
    QTest::newRow("between") << abc << QStringList{u"a"_s, u"c"_s} << u"b"_s << 1;
    // A name missing from the stored order goes to the end, whatever is present.
    QTest::newRow("not stored: appended") << abc << QStringList{u"a"_s, u"c"_s} << u"x"_s << 2;
    QTest::newRow("in front of a present tile not stored")
        << abc << QStringList{u"z"_s, u"a"_s} << u"b"_s << 0;
    // The tile z has no stored place, so the walk ends there: b lands at 1, in front of z, and c
    // is not looked at.
    QTest::newRow("stops at the first tile not stored")
        << abc << QStringList{u"a"_s, u"z"_s, u"c"_s} << u"b"_s << 1;
    QTest::newRow("first of all") << abc << QStringList{u"b"_s, u"c"_s} << u"a"_s << 0;
    QTest::newRow("last of all") << abc << QStringList{u"a"_s, u"b"_s} << u"c"_s << 2;
    QTest::newRow("nothing present") << abc << QStringList{} << u"c"_s << 0;
    QTest::newRow("nothing stored") << QStringList{} << QStringList{u"a"_s} << u"b"_s << 1;
    // "B" is not the stored "b", so it counts as not stored and is appended at 2.
    QTest::newRow("names compared exactly") << abc << QStringList{u"a"_s, u"c"_s} << u"B"_s << 2;
}

void TestDashboardTiles::tileInsertIndex()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, present);
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(DashboardSettings::tileInsertIndex(stored, present, name), index);
}

// The chooser's fallback pictures: one small PNG per drawing, painted from it.
void TestDashboardTiles::everyDrawingHasASmallIcon()
{
    const QStringList drawings = QDir(u":/pics/dashboard"_s).entryList({u"*.svg"_s});
    // Without this check an empty resource folder would pass, since the loop would have nothing to
    // run over.
    QVERIFY(drawings.contains(u"verkaufs_modul.svg"_s));
    for (const QString &drawing : drawings) {
        const QString small = u":/pics/dashboard/small_"_s + QFileInfo(drawing).completeBaseName() + u".png"_s;
        const QImage image(small);
        // A missing PNG loads as a null image of size 0 x 0 and fails here as well, with its path
        // in the message.
        QVERIFY2(image.size() == QSize(28, 28), qPrintable(small));
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        // Of the 784 pixels more than 50 must not be fully transparent, which catches an icon that
        // has the right size but came out blank.
        QVERIFY2(painted > 50, qPrintable(small));
    }
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below it;
// without that its meta-object code would be missing at link time.
QTEST_MAIN(TestDashboardTiles)
#include "tst_dashboardtiles.moc"
