/*
 * Checks two helpers of the table widget: the lookup from a cell's word to a status icon, and a
 * menu that remains open while its entries are clicked. One list of names feeds both the name
 * check and the icon check, so the two lookups must agree on what counts as a status. Icons are
 * compared as rendered pixels, and the menu is driven by simulated mouse clicks on the shown
 * popup.
 */
#include "widgets/table/contextmenu.h"
#include "widgets/table/tablestatusicons.h"

#include <QAction>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

// Both sides of a comparison get the same size and pixel format, since QImage's equality also
// compares the format.
QImage picture(const QIcon &icon, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(16, 16, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestTableServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusNames_data();
    void statusNames();
    void statusIcons_data();
    void statusIcons();
    void markAndXShareThePicture();
    void contextMenuStaysOpen();
};

void TestTableServices::statusNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("status");

    const QStringList words = {"mark",    "overdue", "ok",   "pending", "blocked", "high", "low",
                               "warning", "error",   "info", "new",     "edit",    "x"};
    for (const QString &word : words)
        QTest::newRow(qPrintable(word)) << word << true;
    // Near misses: the lookup is case-sensitive and takes the whole word, so "OK" and "ok." both
    // fail where "ok" passes.
    QTest::newRow("capitals") << "OK" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("picture file of a status") << "array_ok.svg" << false;
    QTest::newRow("word with a dot") << "ok." << false;
    QTest::newRow("other word") << "offen" << false;
}

void TestTableServices::statusNames()
{
    QFETCH(QString, name);
    QFETCH(bool, status);
    QCOMPARE(isTableStatusName(name), status);
}

void TestTableServices::statusIcons_data()
{
    statusNames_data();
}

void TestTableServices::statusIcons()
{
    QFETCH(QString, name);
    QFETCH(bool, status);
    const QIcon icon = tableStatusIcon(name);
    QCOMPARE(icon.isNull(), !status);
    // A null icon has no sizes or pixels to check; returning ends just this data row.
    if (!status)
        return;
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    // Drawn once: the selected look is the same picture, and a second call gives the same icon.
    QCOMPARE(picture(icon, QIcon::Selected), picture(icon));
    // Equal cache keys mean shared icon data; an icon built anew would fail here even with
    // identical pixels.
    QCOMPARE(tableStatusIcon(name).cacheKey(), icon.cacheKey());
    // Something is drawn.
    const QImage image = picture(icon);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    QVERIFY(opaque > 20);
}

void TestTableServices::markAndXShareThePicture()
{
    // Pixels are compared, not cache keys, so the two names may hold separate icon objects.
    QCOMPARE(picture(tableStatusIcon(QStringLiteral("x"))), picture(tableStatusIcon(QStringLiteral("mark"))));
    QVERIFY(picture(tableStatusIcon(QStringLiteral("ok"))) !=
            picture(tableStatusIcon(QStringLiteral("error"))));
}

void TestTableServices::contextMenuStaysOpen()
{
    ContextMenu menu(QStringLiteral("Show/Hide Fields"));
    QCOMPARE(menu.title(), QStringLiteral("Show/Hide Fields"));
    QVERIFY(!menu.parent());
    QAction *name = menu.addAction(QStringLiteral("Name"));
    name->setCheckable(true);
    name->setChecked(true);
    QAction *city = menu.addAction(QStringLiteral("Ort"));
    city->setCheckable(true);
    QAction *off = menu.addAction(QStringLiteral("Gesperrt"));
    off->setEnabled(false);
    QSignalSpy triggered(&menu, &QMenu::triggered);
    QSignalSpy nameToggled(name, &QAction::toggled);

    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // The position comes from the menu's own layout, so the menu must already be shown.
    const auto click = [&menu](QAction *action) {
        const QPoint point = menu.actionGeometry(action).center();
        QTest::mouseMove(&menu, point);
        QTest::mouseClick(&menu, Qt::LeftButton, {}, point);
    };

    click(name);
    QVERIFY(menu.isVisible());
    QVERIFY(!name->isChecked());
    QCOMPARE(nameToggled.size(), 1);
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(triggered.at(0).at(0).value<QAction *>(), name);

    // The triggered spy counts over the whole test: one from name, a second from city, and still
    // two after the disabled entry.
    click(city);
    QVERIFY(menu.isVisible());
    QVERIFY(city->isChecked());
    QCOMPARE(triggered.size(), 2);

    // A disabled entry does nothing.
    click(off);
    QVERIFY(menu.isVisible());
    QCOMPARE(triggered.size(), 2);
    QVERIFY(!off->isEnabled());
    menu.close();
}

int runTableServicesTests(int argc, char **argv)
{
    TestTableServices test;
    return QTest::qExec(&test, argc, argv);
}

#include "tableservicestest.moc"
