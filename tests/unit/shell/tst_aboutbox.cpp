// The About window's rows and status line, and the installation report.

#include "core/serverinfo/serverversion.h"
#include "core/update/installationverify.h"
#include "core/values/programenvironment.h"
#include "shell/login/aboutbox.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QTest>

using namespace NYX;

namespace {

// The value column of the version grid, row by row, as "caption value".
QStringList rows(QWidget *window)
{
    // Without the grid the list stays empty, so the comparison in the test fails and nothing is
    // dereferenced.
    auto *grid = window->findChild<QGridLayout *>(QStringLiteral("aboutVersions"));
    QStringList texts;
    if (!grid)
        return texts;
    for (int row = 0; row < grid->rowCount(); ++row) {
        // itemAtPosition() returns null for an empty cell, and the cast gives null for a widget
        // that is no label. Such rows are left out below.
        auto *caption = grid->itemAtPosition(row, 0) ? qobject_cast<QLabel *>(grid->itemAtPosition(row, 0)->widget())
                                                      : nullptr;
        auto *value = grid->itemAtPosition(row, 1) ? qobject_cast<QLabel *>(grid->itemAtPosition(row, 1)->widget())
                                                    : nullptr;
        if (caption && value)
            texts << caption->text() + QLatin1Char(' ') + value->text();
    }
    return texts;
}

// Numbers the names from 0: the prefix "lib/m" with a count of 3 gives lib/m0, lib/m1 and lib/m2.
QStringList names(const QString &prefix, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << prefix + QString::number(i);
    return list;
}

} // namespace

// Opens real About windows and compares their label texts with values the tests put in first. The
// server version and the stored "Install" settings are shared state, so each test sets what it
// relies on before it opens a window. The report text is checked without a window, from
// VerifyResult values built by hand.
class TestAboutBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsSessionVersions_data();
    void showsSessionVersions();
    void statusLineFollowsTheStoredCheck();
    void closesOnItsKeys();
    void reportListsAtMostTwentyFiles_data();
    void reportListsAtMostTwentyFiles();
};

void TestAboutBox::showsSessionVersions_data()
{
    QTest::addColumn<QString>("generated");
    QTest::addColumn<QString>("packageDate");
    QTest::addColumn<QStringList>("expected");
    // These three rows are expected in every case. The Qt version comes from the build's own
    // headers, and the other two show "?" while no program has reported a value.
    const QStringList start{QStringLiteral("Qt Version: ") + QString::fromLatin1(QT_VERSION_STR),
                            QStringLiteral("A4GL Version: ?"), QStringLiteral("XML Protocol: ?")};
    QTest::newRow("nothing connected") << QString() << QString() << start;
    // Both a package and a package date are given here, but the expected rows hold the package
    // alone.
    QTest::newRow("package wins")
        << QStringLiteral("pkg-7") << QStringLiteral("2025-02-01")
        << start + QStringList{QStringLiteral("KORVEL Version: 11.2"), QStringLiteral("Package: pkg-7"),
                               QStringLiteral("DB Change Nr: 4711")};
    // With the package name empty, its place in the list is taken by the date.
    QTest::newRow("package date instead")
        << QString() << QStringLiteral("2025-02-01")
        << start + QStringList{QStringLiteral("KORVEL Version: 11.2"), QStringLiteral("Package Date: 2025-02-01"),
                               QStringLiteral("DB Change Nr: 4711")};
}

void TestAboutBox::showsSessionVersions()
{
    QFETCH(QString, generated);
    QFETCH(QString, packageDate);
    QFETCH(QStringList, expected);
    ServerVersion version;
    // The row count tells the cases apart: the unconnected case expects 3 rows, the others 3 + 3 =
    // 6. A new unconnected case must keep to 3 rows, or it gets a version number and change number
    // as well.
    if (expected.size() > 3) {
        version.number = QStringLiteral("11.2");
        version.dbChange = QStringLiteral("4711");
    }
    version.generated = generated;
    version.packageDate = packageDate;
    setServerVersion(version);
    // Drops values that an earlier program may have left behind, so that the protocol rows show
    // "?".
    clearProgramEnvironment();
    QWidget *window = AboutBox::open();
    QCOMPARE(window->windowTitle(), QStringLiteral("About NYX5"));
    QCOMPARE(rows(window), expected);
    // The title bar offers the close button only.
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    delete window;
}

void TestAboutBox::statusLineFollowsTheStoredCheck()
{
    QSettings store(QStringLiteral("KORVEL"), QStringLiteral("NYX"));
    // Starts from no stored check at all. A record left by an earlier run would bring up the
    // status label that the next lines expect to be absent.
    store.remove(QStringLiteral("Install"));
    QWidget *none = AboutBox::open();
    QVERIFY(!none->findChild<QLabel *>(QStringLiteral("aboutInstallStatus")));
    delete none;

    store.setValue(QStringLiteral("Install/lastVerifyAt"), QStringLiteral("2026-12-03T10:00:00"));
    store.setValue(QStringLiteral("Install/lastVerifyChecked"), 120);
    store.setValue(QStringLiteral("Install/lastVerifyMissing"), 0);
    store.setValue(QStringLiteral("Install/lastVerifyMismatched"), 0);
    // Writes the values out before the next window is opened, since the window may read them
    // through a settings object of its own.
    store.sync();
    QWidget *ok = AboutBox::open();
    QVERIFY(ok->findChild<QLabel *>(QStringLiteral("aboutInstallStatus"))->text().contains(
        QStringLiteral("Install OK (120 files, 2026-12-03T10:00:00)")));
    delete ok;

    // Just this one count changes. The 0 missing files and the time remain from above, which is
    // why the text below reads "0 missing, 3 modified" with the same time.
    store.setValue(QStringLiteral("Install/lastVerifyMismatched"), 3);
    store.sync();
    QWidget *failed = AboutBox::open();
    QVERIFY(failed->findChild<QLabel *>(QStringLiteral("aboutInstallStatus"))->text().contains(
        QStringLiteral("Install FAILED: 0 missing, 3 modified (2026-12-03T10:00:00)")));
    delete failed;
    // Leaves the store as the test found it after its first step, with no check recorded.
    store.remove(QStringLiteral("Install"));
}

void TestAboutBox::closesOnItsKeys()
{
    for (const Qt::Key key : {Qt::Key_F12, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // The window may delete itself when it closes. QPointer then turns null, which makes both
        // the check and the delete below valid in either case.
        QPointer<QWidget> window = AboutBox::open();
        // The key is sent once the window is on screen; before that it might not take keyboard
        // input.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QTest::keyClick(window, key);
        // Closing may take a few turns of the event loop, so the check is repeated until it holds
        // or times out. The key's name is printed on failure.
        QTRY_VERIFY2(window.isNull() || !window->isVisible(), qPrintable(QKeySequence(key).toString()));
        delete window;
    }
    // Two calls, two windows.
    QWidget *first = AboutBox::open();
    QWidget *second = AboutBox::open();
    QVERIFY(first != second && first->isVisible() && second->isVisible());
    delete first;
    delete second;
}

void TestAboutBox::reportListsAtMostTwentyFiles_data()
{
    QTest::addColumn<int>("missing");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("restLine");
    // One case above the limit and one exactly on it: 25 files give 20 lines and a rest of 25 - 20
    // = 5, while 20 files fit and need no rest line.
    QTest::newRow("25") << 25 << 20 << QStringLiteral("… and 5 more missing files");
    QTest::newRow("20") << 20 << 20 << QString();
}

void TestAboutBox::reportListsAtMostTwentyFiles()
{
    QFETCH(int, missing);
    QFETCH(int, listed);
    QFETCH(QString, restLine);
    VerifyResult result;
    result.filesChecked = 40;
    result.missing = names(QStringLiteral("lib/m"), missing);
    result.mismatched = {QStringLiteral("bin/x")};
    // Starts as false, so the true expected below must have been set by the call.
    bool warning = false;
    const QStringList lines = AboutBox::installationReportText(result, &warning).split(QLatin1Char('\n'));
    QVERIFY(warning);
    QCOMPARE(lines.first(), QStringLiteral("%1 missing, 1 modified (out of 40 checked).").arg(missing));
    // The filter counts the lines containing this text. The two spaces after "[missing]" line the
    // paths up with those after "[modified]", and the test depends on them.
    QCOMPARE(lines.filter(QStringLiteral("[missing]  lib/m")).size(), listed);
    // An empty restLine means that no line with "… and " may appear at all.
    QCOMPARE(lines.filter(QStringLiteral("… and ")), restLine.isEmpty() ? QStringList() : QStringList{restLine});
    QVERIFY(lines.contains(QStringLiteral("[modified] bin/x")));
    QCOMPARE(lines.last(), QStringLiteral("Full report in verify.log"));

    // The flag is still true from the first report, so this case also shows that an intact
    // installation resets it to false.
    VerifyResult intact;
    intact.filesChecked = 7;
    QCOMPARE(AboutBox::installationReportText(intact, &warning),
             QStringLiteral("OK — 7 files checked, all SHA-256 hashes match."));
    QVERIFY(!warning);
    // With an error set, the whole report is the error and the expected path; no counts appear in
    // it.
    VerifyResult noManifest;
    noManifest.error = QStringLiteral("manifest.sha256 not found: /opt/nyx/manifest.sha256");
    noManifest.manifestPath = QStringLiteral("/opt/nyx/manifest.sha256");
    QCOMPARE(AboutBox::installationReportText(noManifest, &warning),
             QStringLiteral("Error: manifest.sha256 not found: /opt/nyx/manifest.sha256\nExpected manifest at: "
                            "/opt/nyx/manifest.sha256"));
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
