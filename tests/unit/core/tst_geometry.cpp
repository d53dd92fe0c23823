/*
 * Checks how rectangles and points are fitted onto screens and how window geometry is saved to and
 * read back from the settings ini. The clamping tests pass in fixed screen layouts, so their
 * results do not depend on the machine; a few others use the real primary screen. The storage
 * tests write a WindowGeometryRecord, look at the raw keys where the stored form matters, and read
 * the record back. Before each test and each data row, init() deletes the settings and empties the
 * list of captured debug messages.
 */
#include "core/geometry/virtualdesktop.h"
#include "core/geometry/windowgeometry.h"
#include "core/settings/settingsdir.h"
#include "core/settings/settingsini.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>

// Supplies a class name for settingsKey(). Q_OBJECT is required: without it the meta object would
// report the name of the base class, QObject.
class HostingWindow : public QObject
{
    Q_OBJECT
};

namespace NYX {
// Its meta object reports "NYX::WebBrowser", which lets settingsKey() check that the namespace is
// cut off.
class WebBrowser : public QObject
{
    Q_OBJECT
};
} // namespace NYX

class TestGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void clampRectInto_data();
    void clampRectInto();
    void clampOntoScreens_data();
    void clampOntoScreens();
    void clampPoint_data();
    void clampPoint();
    void clampToTheRealScreen();
    void settingsKey_data();
    void settingsKey();
    void capture();
    void normalGeometryRoundTrip();
    void maximisedStateSurvivesRoundTrip();
    void smallSizes_data();
    void smallSizes();
    void partlyOffScreenKeepsStoredPosition();
    void skipFlags();
    void offScreenRectangleComesBackVisible();

private:
    // qInstallMessageHandler takes a plain function pointer, so the handler is static, and so is
    // the list it fills.
    static void collectMessage(QtMsgType type, const QMessageLogContext &, const QString &message);
    static QStringList s_messages;
};

QStringList TestGeometry::s_messages;

namespace {

// Returns the value as text, so a stored number 640 compares as "640"; a missing key gives an
// empty string.
QString storedValue(const QString &group, const QString &key)
{
    QSettings store(NYX::settingsIniPath(), QSettings::IniFormat);
    return store.value(group + QLatin1Char('/') + key).toString();
}

// The keys are relative to the group, and sorting makes the comparison independent of the order in
// which the store lists them.
QStringList storedKeys(const QString &group)
{
    QSettings store(NYX::settingsIniPath(), QSettings::IniFormat);
    store.beginGroup(group);
    QStringList keys = store.allKeys();
    keys.sort();
    return keys;
}

// Describes a window that is not maximised. The maximised and skip flags keep their defaults, so
// writing this record stores both size and position.
NYX::WindowGeometryRecord normalRecord(const QRect &rect)
{
    NYX::WindowGeometryRecord record;
    record.rect = rect;
    record.valid = true;
    return record;
}

} // namespace

void TestGeometry::collectMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only debug messages are collected, because the clamping reports arrive as such. While the
    // handler is installed, messages of other types are dropped.
    if (type == QtDebugMsg)
        s_messages.append(message);
}

void TestGeometry::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    // The tests on the real screen dereference primaryScreen(), so without a screen the run ends
    // here.
    QVERIFY(QGuiApplication::primaryScreen());
}

void TestGeometry::init()
{
    // Stored geometry would otherwise leak from one test into the next: several of them use the
    // same group "w" and expect to start without keys.
    QDir(NYX::settingsDir()).removeRecursively();
    s_messages.clear();
    qInstallMessageHandler(collectMessage);
}

void TestGeometry::cleanup()
{
    // A null handler brings back Qt's default output.
    qInstallMessageHandler(nullptr);
}

void TestGeometry::clampRectInto_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QRect>("expected");
    const QRect hd(0, 0, 1920, 1080);
    // The size is cut to the area first, 2000x1500 to 1920x1080, and then only the position 0,0 is
    // left.
    QTest::newRow("larger than the area") << QRect(300, 200, 2000, 1500) << hd << QRect(0, 0, 1920, 1080);
    // Each axis moves on its own: 1800 + 400 passes 1920, so x becomes 1920 - 400 = 1520, while y
    // rises from -50 to 0.
    QTest::newRow("beyond right and top") << QRect(1800, -50, 400, 300) << hd << QRect(1520, 0, 400, 300);
    QTest::newRow("beyond left and bottom") << QRect(-500, 1000, 400, 300) << hd << QRect(0, 780, 400, 300);
    QTest::newRow("inside stays") << QRect(10, 20, 400, 300) << hd << QRect(10, 20, 400, 300);
    // 1520 + 400 is exactly 1920 and 780 + 300 exactly 1080, so a rectangle that ends flush with
    // the area is not moved.
    QTest::newRow("touching the far edges stays")
        << QRect(1520, 780, 400, 300) << hd << QRect(1520, 780, 400, 300);
    // The area covers x from -1280 to -1. The largest x that still fits a width of 800 is -800, so
    // negative positions are valid results.
    QTest::newRow("screen left of the primary")
        << QRect(100, 100, 800, 600) << QRect(-1280, 0, 1280, 1024) << QRect(-800, 100, 800, 600);
    // Bounds without an area give nothing to clamp to, and the rectangle comes back unchanged. The
    // next row shows the same for a width of 0.
    QTest::newRow("invalid bounds") << QRect(5000, 5000, 400, 300) << QRect() << QRect(5000, 5000, 400, 300);
    QTest::newRow("empty bounds") << QRect(5000, 5000, 400, 300) << QRect(0, 0, 0, 100)
                                  << QRect(5000, 5000, 400, 300);
}

void TestGeometry::clampRectInto()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, bounds);
    QFETCH(QRect, expected);
    QCOMPARE(NYX::clampRectInto(rect, bounds), expected);
}

void TestGeometry::clampOntoScreens_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("expected");
    // Primary 1920x1040 (task bar below), a second screen to its right.
    QTest::newRow("off every screen goes onto the primary")
        << QRect(9000, -3000, 800, 600) << QRect(1120, 0, 800, 600);
    // The centre lies near 3700,1000 and so on the second screen, which ends at 3840,1024. That
    // gives x = 3840 - 800 = 3040 and y = 1024 - 600 = 424.
    QTest::newRow("centre on the second screen") << QRect(3300, 700, 800, 600) << QRect(3040, 424, 800, 600);
    QTest::newRow("on the primary") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
}

void TestGeometry::clampOntoScreens()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, expected);
    const QList<QRect> screens{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1920, 1024)};
    QCOMPARE(NYX::clampRectOntoScreens(rect, screens), expected);
    // With no screens known the rectangle has to pass through untouched.
    QCOMPARE(NYX::clampRectOntoScreens(rect, {}), rect);
}

void TestGeometry::clampPoint_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<QStringList>("messages");
    // The messages print the rectangle in QDebug's format. This desktop spans x from -1280 to 1919
    // and y from 0 to 1079.
    const QString desktop = QStringLiteral("(virtual desktop:QRect(-1280,0 3200x1080))");
    // These are the largest coordinates that are accepted, one short of the last column and the
    // last row.
    QTest::newRow("inside") << QPoint(1918, 1078) << QPoint(1918, 1078) << QStringList();
    QTest::newRow("left screen") << QPoint(-1280, 0) << QPoint(-1280, 0) << QStringList();
    // 1919 is the last column but already counts as outside. A rejected coordinate becomes 0, not
    // the nearest valid value.
    QTest::newRow("last column") << QPoint(1919, 10) << QPoint(0, 10)
                                 << QStringList{QStringLiteral("Invalid PosX: 1919 ") + desktop};
    // Each axis is checked separately and x is reported before y. Both values lie just past their
    // limits, so both become 0 and two messages appear.
    QTest::newRow("both outside") << QPoint(-1281, 1079) << QPoint(0, 0)
                                  << QStringList{QStringLiteral("Invalid PosX: -1281 ") + desktop,
                                                 QStringLiteral("Invalid PosY: 1079 ") + desktop};
    QTest::newRow("above") << QPoint(5, -5) << QPoint(5, 0)
                           << QStringList{QStringLiteral("Invalid PosY: -5 ") + desktop};
}

void TestGeometry::clampPoint()
{
    QFETCH(QPoint, stored);
    QFETCH(QPoint, expected);
    QFETCH(QStringList, messages);
    QCOMPARE(NYX::clampPointToDesktop(stored.x(), stored.y(), QRect(-1280, 0, 3200, 1080)), expected);
    QCOMPARE(s_messages, messages);
}

void TestGeometry::clampToTheRealScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Holds when the primary screen is the whole desktop, so this test expects a run with a single
    // screen.
    QCOMPARE(NYX::virtualDesktopRect(), screen);
    const int w = screen.width();
    const int h = screen.height();
    // The largest accepted point again, now taken from the real screen: width 800 would give x =
    // 798.
    QCOMPARE(NYX::clampToVirtualDesktop(w - 2, h - 2), QPoint(w - 2, h - 2));
    QVERIFY(s_messages.isEmpty());
    // One coordinate fails at the far edge and the other at the near edge, which gives one message
    // for each, x first.
    QCOMPARE(NYX::clampToVirtualDesktop(w - 1, -5), QPoint(0, 0));
    QCOMPARE(s_messages.size(), 2);
    QVERIFY(s_messages.at(0).startsWith(QStringLiteral("Invalid PosX: %1 (virtual desktop:").arg(w - 1)));
    QVERIFY(s_messages.at(1).startsWith(QStringLiteral("Invalid PosY: -5 (virtual desktop:")));
    // The primary screen has to come first in the list, because clampRectOntoScreens falls back to
    // the first entry.
    QCOMPARE(NYX::availableScreenGeometries().value(0),
             QGuiApplication::primaryScreen()->availableGeometry());
}

void TestGeometry::settingsKey_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<bool>("namespaced");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("key");
    QTest::newRow("name alone") << QStringLiteral("kunde") << false << QString() << QStringLiteral("kunde");
    // A context goes in front of the name, joined by "--", so the same form keeps separate
    // geometry for each context.
    QTest::newRow("with context") << QStringLiteral("kunde") << false << QStringLiteral("FIBU_01")
                                  << QStringLiteral("FIBU_01--kunde");
    // A name made of digits alone is not used as a key; the class name takes its place, and the
    // context is still put in front.
    QTest::newRow("digits use the class")
        << QStringLiteral("123") << false << QStringLiteral("X") << QStringLiteral("X--HostingWindow");
    QTest::newRow("no name uses the class")
        << QString() << false << QString() << QStringLiteral("HostingWindow");
    QTest::newRow("class without namespace")
        << QStringLiteral("42") << true << QString() << QStringLiteral("WebBrowser");
    // A context of this form is dropped together with the "--", leaving the same key as without a
    // context.
    QTest::newRow("corrupt context") << QStringLiteral("kunde") << false << QStringLiteral("0X0p+0")
                                     << QStringLiteral("kunde");
}

void TestGeometry::settingsKey()
{
    QFETCH(QString, objectName);
    QFETCH(bool, namespaced);
    QFETCH(QString, context);
    QFETCH(QString, key);
    // The two branches create unrelated types, so both pointers are cast to QObject to give the
    // conditional one type.
    std::unique_ptr<QObject> object(namespaced ? static_cast<QObject *>(new NYX::WebBrowser)
                                               : static_cast<QObject *>(new HostingWindow));
    object->setObjectName(objectName);
    QCOMPARE(NYX::windowSettingsKey(object.get(), context), key);
    // Without an object the key is empty even if a context is given, and an empty key makes
    // writeWindowGeometry do nothing.
    QCOMPARE(NYX::windowSettingsKey(nullptr, context), QString());
}

void TestGeometry::capture()
{
    // A missing window yields an invalid record, and the maximised flag and the rectangle passed
    // along with it are ignored.
    const NYX::WindowGeometryRecord none = NYX::captureWindowGeometry(nullptr, true, QRect(1, 2, 300, 400));
    QVERIFY(!none.valid);
    QVERIFY(!none.maximized);
    QVERIFY(!none.rect.isValid());
    HostingWindow window;
    const NYX::WindowGeometryRecord record = NYX::captureWindowGeometry(&window, true, QRect(1, 2, 300, 400));
    QVERIFY(record.valid);
    QVERIFY(record.maximized);
    QCOMPARE(record.rect, QRect(1, 2, 300, 400));
    QVERIFY(!record.skipSize);
    QVERIFY(!record.skipPosition);
}

void TestGeometry::normalGeometryRoundTrip()
{
    // An empty group stores nothing: the ini is not even created, and reading with an empty group
    // gives an invalid record.
    NYX::writeWindowGeometry(QString(), normalRecord(QRect(1, 2, 300, 400)));
    QVERIFY(!QFileInfo::exists(NYX::settingsIniPath()));
    QVERIFY(!NYX::readWindowGeometry(QString()).valid);
    QVERIFY(!NYX::readWindowGeometry(QStringLiteral("kunde")).valid);

    NYX::writeWindowGeometry(QStringLiteral("FIBU--kunde"), normalRecord(QRect(100, 120, 640, 480)));
    // A group that never was maximised gets no maximised key.
    QCOMPARE(storedKeys(QStringLiteral("FIBU--kunde")),
             (QStringList{QStringLiteral("height"), QStringLiteral("posX"), QStringLiteral("posY"),
                          QStringLiteral("width")}));
    const NYX::WindowGeometryRecord read = NYX::readWindowGeometry(QStringLiteral("FIBU--kunde"));
    QVERIFY(read.valid);
    QVERIFY(!read.maximized);
    QCOMPARE(read.rect, QRect(100, 120, 640, 480));
}

void TestGeometry::maximisedStateSurvivesRoundTrip()
{
    const QString group = QStringLiteral("Korvel AG");
    NYX::writeWindowGeometry(group, normalRecord(QRect(100, 120, 640, 480)));
    HostingWindow window;
    // Saving a maximised window stores only the flag. Width 640 and x 100 from the save before
    // must survive, not 1920 and 0 from the maximised rectangle.
    NYX::writeWindowGeometry(group, NYX::captureWindowGeometry(&window, true, QRect(0, 0, 1920, 1040)));
    QCOMPARE(storedValue(group, QStringLiteral("windowIsMaximized")), QStringLiteral("1"));
    QCOMPARE(storedValue(group, QStringLiteral("width")), QStringLiteral("640"));
    QCOMPARE(storedValue(group, QStringLiteral("posX")), QStringLiteral("100"));

    NYX::WindowGeometryRecord read = NYX::readWindowGeometry(group);
    QVERIFY(read.valid);
    QVERIFY(read.maximized);
    QCOMPARE(read.rect, QRect(100, 120, 640, 480)); // the normal geometry to return to

    // A normal save after a maximised one sets the existing flag to "0" and replaces the size and
    // position.
    NYX::writeWindowGeometry(group, normalRecord(QRect(50, 60, 700, 500)));
    QCOMPARE(storedValue(group, QStringLiteral("windowIsMaximized")), QStringLiteral("0"));
    read = NYX::readWindowGeometry(group);
    QVERIFY(!read.maximized);
    QCOMPARE(read.rect, QRect(50, 60, 700, 500));
}

void TestGeometry::smallSizes_data()
{
    QTest::addColumn<QString>("maximized");
    QTest::addColumn<bool>("valid");
    // The same undersized group is read twice. A maximised window is still a usable record without
    // a size, a normal one is not.
    QTest::newRow("maximised") << QStringLiteral("1") << true;
    QTest::newRow("normal") << QStringLiteral("0") << false;
}

void TestGeometry::smallSizes()
{
    QFETCH(QString, maximized);
    QFETCH(bool, valid);
    // The width 49 is one below the smallest accepted size, so the rectangle stays invalid in both
    // rows and only the flag decides about valid.
    NYX::writeSettingsGroup(QStringLiteral("f"), {{QStringLiteral("width"), 49},
                                                  {QStringLiteral("height"), 300},
                                                  {QStringLiteral("windowIsMaximized"), maximized}});
    const NYX::WindowGeometryRecord read = NYX::readWindowGeometry(QStringLiteral("f"));
    QCOMPARE(read.valid, valid);
    QCOMPARE(read.maximized, valid);
    QVERIFY(!read.rect.isValid());

    // A size below 50 is never written.
    NYX::writeWindowGeometry(QStringLiteral("g"), normalRecord(QRect(10, 10, 49, 300)));
    // Size and position are judged separately: the width 49 keeps both size keys out, while the
    // position is stored.
    QCOMPARE(storedKeys(QStringLiteral("g")), (QStringList{QStringLiteral("posX"), QStringLiteral("posY")}));
}

void TestGeometry::partlyOffScreenKeepsStoredPosition()
{
    NYX::writeWindowGeometry(QStringLiteral("w"), normalRecord(QRect(30, 40, 640, 480)));
    // The x of -8 keeps the whole position from being replaced, but the new size is taken. The
    // record read back mixes both saves: 30,40 from the first and 800x600 from the second.
    NYX::writeWindowGeometry(QStringLiteral("w"), normalRecord(QRect(-8, 40, 800, 600)));
    QCOMPARE(NYX::readWindowGeometry(QStringLiteral("w")).rect, QRect(30, 40, 800, 600));
}

void TestGeometry::skipFlags()
{
    NYX::writeWindowGeometry(QStringLiteral("w"), normalRecord(QRect(30, 40, 640, 480)));
    NYX::WindowGeometryRecord record = normalRecord(QRect(70, 80, 900, 700));
    // Only the size 900x700 is taken over; the position 30,40 remains from the first save.
    record.skipPosition = true;
    NYX::writeWindowGeometry(QStringLiteral("w"), record);
    QCOMPARE(NYX::readWindowGeometry(QStringLiteral("w")).rect, QRect(30, 40, 900, 700));
    record = normalRecord(QRect(70, 80, 100, 100));
    // The reverse case: the position moves to 70,80, and the size stays 900x700 instead of
    // becoming 100x100.
    record.skipSize = true;
    NYX::writeWindowGeometry(QStringLiteral("w"), record);
    QCOMPARE(NYX::readWindowGeometry(QStringLiteral("w")).rect, QRect(70, 80, 900, 700));
}

void TestGeometry::offScreenRectangleComesBackVisible()
{
    // Saved on a monitor that is gone now.
    NYX::writeWindowGeometry(QStringLiteral("WebBrowser"), normalRecord(QRect(4000, 2500, 640, 480)));
    const NYX::WindowGeometryRecord read = NYX::readWindowGeometry(QStringLiteral("WebBrowser"));
    QVERIFY(read.valid);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Reading returns the rectangle, and fitting it onto the present screens is a separate step
    // that the caller has to do.
    const QRect placed = NYX::clampRectOntoScreens(read.rect, NYX::availableScreenGeometries());
    QVERIFY2(available.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(placed.x())
                                                        .arg(placed.y())
                                                        .arg(placed.width())
                                                        .arg(placed.height())));
    // The size shrinks only where the screen is smaller than the window.
    QCOMPARE(placed.size(), read.rect.size().boundedTo(available.size()));
    // The stored position lies beyond the right and bottom edges, so the window ends up in that
    // corner. An available area of 800x800 at 0,0 would place 640x480 at 160,320.
    QCOMPARE(placed.bottomRight(), available.bottomRight());
}

// Screens exist only with a GUI application, so a QCoreApplication would not be enough.
QTEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
