// The manifest forms and the decision between the offered and the installed build.

#include "support/filebytes.h"
#include "core/update/updatedecision.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace NYX;

using Manifest = QMap<QString, QString>;
// Lets the map travel through QVariant, which the data columns and QFETCH use. The alias keeps the
// comma of the template arguments out of the macro call, where it would split them into two
// arguments.
Q_DECLARE_METATYPE(Manifest)

namespace {

// A null required leaves UPDATE_REQUIRED out of the map, while an empty but non-null string would
// insert it. The release date is the same in every result, so no row depends on it.
Manifest build(const QString &version, const QString &checksum, const QString &required = QString())
{
    Manifest entries{{QStringLiteral("NYX_VERSION"), version},
                     {QStringLiteral("NYX_CHECKSUM"), checksum},
                     {QStringLiteral("NYX_RELEASE_DATE"), QStringLiteral("2025-01-01")}};
    if (!required.isNull())
        entries.insert(QStringLiteral("UPDATE_REQUIRED"), required);
    return entries;
}

} // namespace

class TestUpdateDecision : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parsesManifestForms_data();
    void parsesManifestForms();
    void decides_data();
    void decides();

private:
    // Shared by the rows of both tests, which reuse the same file names. That is why decides()
    // removes the marker of the row before it.
    QTemporaryDir m_dir;
    QStringList m_log;
    UpdateLogWriter logger()
    {
        // Captures this, so the lines end in m_log and the writer must not outlive the test
        // object.
        return [this](const QString &line) { m_log << line; };
    }
};

void TestUpdateDecision::parsesManifestForms_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<Manifest>("expected");
    QTest::newRow("flat, repeated key keeps the last")
        << QByteArray("<any><NYX_VERSION>5.1.167</NYX_VERSION><NYX_CHECKSUM>a</NYX_CHECKSUM>"
                      "<NYX_CHECKSUM>b</NYX_CHECKSUM></any>")
        << Manifest{{QStringLiteral("NYX_VERSION"), QStringLiteral("5.1.167")},
                    {QStringLiteral("NYX_CHECKSUM"), QStringLiteral("b")}};
    // The section may sit at any depth, and the first one in the document wins: 5.1.166 inside <x>
    // is taken, the later WINDOWS with 1 and the MAC section are not.
    QTest::newRow("platform section anywhere")
        << QByteArray("<root><MAC><NYX_VERSION>9</NYX_VERSION></MAC><x><WINDOWS><NYX_VERSION>5.1.166</NYX_VERSION>"
                      "</WINDOWS></x><WINDOWS><NYX_VERSION>1</NYX_VERSION></WINDOWS></root>")
        << Manifest{{QStringLiteral("NYX_VERSION"), QStringLiteral("5.1.166")}};
    QTest::newRow("no version, no section") << QByteArray("<root><OTHER>1</OTHER></root>") << Manifest();
    // The closing tag does not match, so the version 5 must not come through as a partial result.
    QTest::newRow("broken") << QByteArray("<root><NYX_VERSION>5</root>") << Manifest();
}

void TestUpdateDecision::parsesManifestForms()
{
    QFETCH(QByteArray, xml);
    QFETCH(Manifest, expected);
    const QString path = m_dir.filePath(QStringLiteral("manifest.xml"));
    QVERIFY(writeFileBytes(path, xml));
    // Starts false so that the check after the first call proves the function set it. The second
    // call then has to turn it back to false for the absent file. The flag is what tells the two
    // cases apart, since the row "broken" also yields an empty map.
    bool opened = false;
    QCOMPARE(parseUpdateManifest(path, logger(), &opened), expected);
    QVERIFY(opened);
    QVERIFY(parseUpdateManifest(m_dir.filePath(QStringLiteral("absent.xml")), logger(), &opened).isEmpty());
    QVERIFY(!opened);
}

void TestUpdateDecision::decides_data()
{
    QTest::addColumn<Manifest>("server");
    QTest::addColumn<Manifest>("client");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QString>("marker"); // null: no marker file
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("markerAfter"); // null: gone
    QTest::addColumn<QString>("logLine");

    const Manifest installed = build(QStringLiteral("5.1.166"), QStringLiteral("c166"));
    // A null string, which the marker columns tell apart from an empty one: it means no file
    // before the call, or no file after it.
    const QString none;
    QTest::newRow("newer") << build(QStringLiteral("5.1.167"), QStringLiteral("c167")) << installed << false << none
                           << true << false << QStringLiteral("5.1.167") << none
                           << QStringLiteral("[UPDATE] Update available: 5.1.166 -> 5.1.167\n");
    // Version parts compare as numbers: 99 is below 166, although as text "99" would sort after
    // "166". The different checksum does not turn an older version into an update.
    QTest::newRow("older, other checksum") << build(QStringLiteral("5.1.99"), QStringLiteral("x")) << installed << false
                                           << none << false << false << QString() << none
                                           << QStringLiteral("[UPDATE] SKIP: server version older than client\n");
    QTest::newRow("same build") << build(QStringLiteral("5.1.166"), QStringLiteral("c166")) << installed << false
                                << none << false << false << QString() << none
                                << QStringLiteral("[UPDATE] SKIP: same version and checksums match\n");
    // The checksums differ only in the case of the letter, and that counts as different. The
    // installed version is then offered again, hence 5.1.166 -> 5.1.166.
    QTest::newRow("same version, other checksum")
        << build(QStringLiteral("5.1.166"), QStringLiteral("C166")) << installed << false << none << true << false
        << QStringLiteral("5.1.166") << none << QStringLiteral("[UPDATE] Update available: 5.1.166 -> 5.1.166\n");
    QTest::newRow("required") << build(QStringLiteral("5.1.167"), QStringLiteral("c"), QStringLiteral("1"))
                              << installed << false << none << true << true << QStringLiteral("5.1.167") << none
                              << QStringLiteral("[UPDATE] Update available: 5.1.166 -> 5.1.167\n");
    // Text that is no number counts as not required, but the update itself is still offered.
    QTest::newRow("required not a number") << build(QStringLiteral("5.1.167"), QStringLiteral("c"), QStringLiteral("yes"))
                                           << installed << false << none << true << false << QStringLiteral("5.1.167")
                                           << none << QStringLiteral("[UPDATE] Update available: 5.1.166 -> 5.1.167\n");
    // The marker is compared without its line break, so "5.1.167\n" still blocks 5.1.167. The file
    // must stay as it was, line break included, or the next start would try again.
    QTest::newRow("skip marker, start-up")
        << build(QStringLiteral("5.1.167"), QStringLiteral("c")) << installed << false << QStringLiteral("5.1.167\n")
        << false << false << QString() << QStringLiteral("5.1.167\n")
        << QStringLiteral("[UPDATE] SKIP: version 5.1.167 previously failed to install; not retrying (user keeps "
                          "working)\n");
    // A manual check overrides the marker but does not delete it.
    QTest::newRow("skip marker, manual")
        << build(QStringLiteral("5.1.167"), QStringLiteral("c")) << installed << true << QStringLiteral("5.1.167")
        << true << false << QStringLiteral("5.1.167") << QStringLiteral("5.1.167")
        << QStringLiteral("[UPDATE] version 5.1.167 previously failed; manual check -> trying again\n");
    // The marker names 5.1.167 while 5.1.168 is offered, so it no longer applies: it is deleted
    // and the update goes ahead.
    QTest::newRow("stale skip marker")
        << build(QStringLiteral("5.1.168"), QStringLiteral("c")) << installed << false << QStringLiteral("5.1.167")
        << true << false << QStringLiteral("5.1.168") << none
        << QStringLiteral("[UPDATE] cleared stale skip marker (5.1.167); server now offers 5.1.168\n");
    // An empty client map gives an update without an offered version, although the server names
    // 5.1.167.
    QTest::newRow("nothing installed") << build(QStringLiteral("5.1.167"), QStringLiteral("c")) << Manifest() << false
                                       << none << true << false << QString() << none
                                       << QStringLiteral("[UPDATE] No client versions.xml — offering update\n");
    // Runs as an interactive check to show that even a manual request gives no update when the
    // server map is empty.
    QTest::newRow("no server data") << Manifest() << installed << true << none << false << false << QString() << none
                                    << QStringLiteral("[UPDATE] No server XML data — skipping update\n");
}

void TestUpdateDecision::decides()
{
    QFETCH(Manifest, server);
    QFETCH(Manifest, client);
    QFETCH(bool, interactive);
    QFETCH(QString, marker);
    QFETCH(bool, update);
    QFETCH(bool, required);
    QFETCH(QString, offered);
    QFETCH(QString, markerAfter);
    QFETCH(QString, logLine);

    const QString markerPath = m_dir.filePath(QStringLiteral("update_skip_version"));
    QFile::remove(markerPath);
    if (!marker.isNull())
        QVERIFY(writeFileBytes(markerPath, marker.toUtf8()));
    m_log.clear();
    const UpdateDecision decision = decideClientUpdate(server, client, interactive, markerPath, logger());
    QCOMPARE(decision.update, update);
    QCOMPARE(decision.updateRequired, required);
    QCOMPARE(decision.offeredVersion, offered);
    // The incident text goes with the offered version, not with the update flag: in "nothing
    // installed" the update is true while both texts are empty.
    QCOMPARE(decision.startedIncidentText.isEmpty(), offered.isEmpty());
    // Other lines may be logged as well, but the expected one has to match as a whole entry, line
    // break included. On failure the gathered log is shown.
    QVERIFY2(m_log.contains(logLine), qPrintable(m_log.join(QString())));
    QFile after(markerPath);
    // Tests for null, not for empty, so that a row could also expect a marker file without
    // content.
    if (markerAfter.isNull()) {
        QVERIFY(!after.exists());
    } else {
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(after.readAll()), markerAfter);
    }
}

QTEST_GUILESS_MAIN(TestUpdateDecision)
#include "tst_updatedecision.moc"
