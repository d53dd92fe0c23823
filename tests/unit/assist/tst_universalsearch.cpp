/*
 * Tests the search popup together with the persistent list of recent records behind it. Records
 * enter through addRecord(), end up as a JSON array under one settings key, and are read back
 * either raw with storedKeys() or through the popup, where loadRecentItems() fetches them and
 * updateResults() turns them into model rows below headers. The settings and their lock file are
 * shared by all tests, so init() clears them before it creates a new popup, which also registers
 * itself as UniversalSearch::instance(). Key presses go to real widgets, and signal spies record
 * what would be opened.
 */
#include "assist/search/universalsearch.h"
#include "core/settings/recentrecordstore.h"
#include "screen/screenhandler.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QLockFile>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Opens the same user settings that RecentRecordStore writes, so tests can inspect the stored
// value or replace it behind the store's back.
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Korvel AG"_s,
                     u"Korvel Desktop Client"_s);
}

// Removing the group also removes the keys below it; sync() writes that out now instead of leaving
// it to the event loop.
void clearStore()
{
    QSettings settings = store();
    settings.remove(u"UniversalSearch"_s);
    settings.sync();
}

// Company and user are fixed, because the tests tell records apart by table and serial number.
void addRecord(const QString &table, int seriell, const QString &id, const QString &text,
               const QString &program = u"kunde_bearb"_s)
{
    RecentRecordStore::addRecentRecord(u"01"_s, u"alice"_s, program, table, seriell, id, text);
}

// The (table, seriell) keys of the stored array, newest first.
QStringList storedKeys()
{
    QStringList keys;
    for (const QJsonValue &value : RecentRecordStore::readRecords())
        keys << u"%1/%2"_s.arg(value[u"tableName"_s].toString()).arg(value[u"seriell"_s].toInt());
    return keys;
}

// Header rows are included, so expected lists have to name them too.
QStringList rowTexts(const UniversalSearch &search)
{
    QStringList texts;
    for (int row = 0; row < search.resultModel()->rowCount(); ++row)
        texts << search.resultModel()->item(row)->text();
    return texts;
}

} // namespace

class TestUniversalSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void recordIsStoredTrimmedAtTheFront();
    void recordsThatNameNoRecordAreNeitherStoredNorShown_data();
    void recordsThatNameNoRecordAreNeitherStoredNorShown();
    void repeatMovesToTheFrontAndTheTwentySixthDropsTheOldest();
    void unreadableStoreCountsAsEmptyAndIsReplaced();
    void twoProgramsStoringAtOnceKeepTheNewestRecords();
    void anotherClientHoldingTheStoreLockIsWaitedFor();
    void emptyQueryShowsTenEntriesUnderTheirHeaders();
    void queryMatchesSubstringsInAnyCase_data();
    void queryMatchesSubstringsInAnyCase();
    void queryWithoutMatchLeavesNothingToOpen();
    void navigationEntryOfAKnownProgramKeepsTheFirst();
    void showSearchCentresOnTheScreenAndFocusesTheField();
    void returnOpensTheCurrentRecentRecord();
    void arrowsWrapOverAllRowsAndOpenNoHeader();
    void escapeAndAPressOutsideHide();
    void recordStoredOnAWorkerReachesTheListQueued();
    void changedCompanyReloadsTheRecords();

private:
    // Held by pointer so that each test gets a new popup and cleanup() can check what its
    // destruction leaves behind.
    std::unique_ptr<UniversalSearch> m_search;
};

void TestUniversalSearch::init()
{
    // Cleared before the popup exists, so it cannot pick up records of the preceding test.
    clearStore();
    // A lock file left by an aborted run could otherwise hold up the first write.
    QFile::remove(RecentRecordStore::lockPath());
    m_search = std::make_unique<UniversalSearch>();
    QCOMPARE(UniversalSearch::instance(), m_search.get());
}

void TestUniversalSearch::cleanup()
{
    m_search.reset();
    // The destructor has to reset the instance pointer, otherwise static calls would reach a
    // deleted popup.
    QVERIFY(!UniversalSearch::instance());
}

void TestUniversalSearch::recordIsStoredTrimmedAtTheFront()
{
    // Stored first, so that the record under test has something to be placed in front of.
    addRecord(u"artikel"_s, 3, u"A3"_s, u"Schraube"_s);
    // Each text argument carries blanks on both sides; the comparisons below expect them gone.
    RecentRecordStore::addRecentRecord(u" 01 "_s, u" alice "_s, u" kunde_bearb "_s, u" kunden "_s, 17,
                                       u" AS1 "_s, u" Anna "_s);
    QSettings settings = store();
    QCOMPARE(QFileInfo(settings.fileName()).fileName(), u"Korvel Desktop Client.conf"_s);
    QCOMPARE(QFileInfo(settings.fileName()).dir().dirName(), u"Korvel AG"_s);
    const QJsonDocument document =
        QJsonDocument::fromJson(settings.value(u"UniversalSearch/RecentItems"_s).toByteArray());
    QVERIFY(document.isArray());
    const QJsonObject newest = document.array().first().toObject();
    // QJsonObject returns its keys sorted, so this list is alphabetical and does not show the
    // order of writing. An additional field would fail here as well.
    QCOMPARE(newest.keys(), (QStringList{u"firma"_s, u"id"_s, u"program"_s, u"seriell"_s, u"tableName"_s,
                                         u"text"_s, u"timestamp"_s, u"userId"_s}));
    QCOMPARE(newest[u"firma"_s], u"01"_s);
    QCOMPARE(newest[u"userId"_s], u"alice"_s);
    QCOMPARE(newest[u"program"_s], u"kunde_bearb"_s);
    QCOMPARE(newest[u"tableName"_s], u"kunden"_s);
    QCOMPARE(newest[u"seriell"_s], 17);
    QCOMPARE(newest[u"id"_s], u"AS1"_s);
    QCOMPARE(newest[u"text"_s], u"Anna"_s);
    const QDateTime stamp = QDateTime::fromString(newest[u"timestamp"_s].toString(), Qt::ISODate);
    // Allows for the time between storing and checking, in either direction.
    QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 5);
    // Nineteen characters are a date and time down to the second, as in 2024-01-31T08:15:00,
    // without milliseconds or zone.
    QCOMPARE(newest[u"timestamp"_s].toString().size(), 19);
    QCOMPARE(storedKeys(), (QStringList{u"kunden/17"_s, u"artikel/3"_s}));

    // No events have been processed since the records were stored, so the popup is told to load
    // them itself.
    m_search->loadRecentItems();
    const SearchItem item = m_search->recentItems().first();
    QCOMPARE(item.title, u"Anna"_s);
    // The subtitle joins id and table, which is why a query can match either of them.
    QCOMPARE(item.subtitle, u"AS1 \u2014 kunden"_s);
    QCOMPARE(item.program, u"kunde_bearb"_s);
    QCOMPARE(item.seriell, 17);
    QCOMPARE(item.timestamp, stamp);
}

void TestUniversalSearch::recordsThatNameNoRecordAreNeitherStoredNorShown_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("seriell");
    QTest::newRow("serial 0") << u"kunden"_s << 0;
    QTest::newRow("negative serial") << u"kunden"_s << -4;
    // Passes only if the table name is trimmed and compared without regard to case before it is
    // rejected.
    QTest::newRow("unknown table, any case, blanks") << u" UNKNOWN "_s << 5;
    QTest::newRow("empty table") << u"  "_s << 5;
}

// The rule is checked on both ways in: when a record is stored and when the popup loads what is
// already there.
void TestUniversalSearch::recordsThatNameNoRecordAreNeitherStoredNorShown()
{
    QFETCH(QString, table);
    QFETCH(int, seriell);
    addRecord(table, seriell, u"X"_s, u"nothing"_s);
    QVERIFY(storedKeys().isEmpty());

    // Written by someone else, such an element is still not listed.
    QJsonObject record{
        {u"tableName"_s, table}, {u"seriell"_s, seriell}, {u"id"_s, u"X"_s}, {u"text"_s, u"t"_s}};
    QSettings settings = store();
    settings.setValue(u"UniversalSearch/RecentItems"_s,
                      QJsonDocument(QJsonArray{record}).toJson(QJsonDocument::Compact));
    settings.sync();
    m_search->loadRecentItems();
    QVERIFY(m_search->recentItems().isEmpty());
}

void TestUniversalSearch::repeatMovesToTheFrontAndTheTwentySixthDropsTheOldest()
{
    // Fills the list to its limit; newest first it now runs from 25 down to 1.
    for (int n = 1; n <= 25; ++n)
        addRecord(u"kunden"_s, n, u"K%1"_s.arg(n), u"Kunde %1"_s.arg(n));
    // Known table and serial: the old element is replaced, so the order becomes 5, 25 to 6, 4 to 1
    // and the size stays 25. The new text replaces the stored one.
    addRecord(u"kunden"_s, 5, u"K5"_s, u"Kunde fünf"_s);
    QStringList keys = storedKeys();
    QCOMPARE(keys.size(), 25);
    QCOMPARE(keys.first(), u"kunden/5"_s);
    QCOMPARE(keys.count(u"kunden/5"_s), 1);
    QCOMPARE(RecentRecordStore::readRecords().first()[u"text"_s].toString(), u"Kunde fünf"_s);
    // The same serial in another table is another record; the table is compared with its case.
    addRecord(u"Kunden"_s, 25, u"K25"_s, u"other table"_s);
    keys = storedKeys();
    QCOMPARE(keys.size(), 25);
    QCOMPARE(keys.mid(0, 2), (QStringList{u"Kunden/25"_s, u"kunden/5"_s}));
    QVERIFY(keys.contains(u"kunden/25"_s));
    QVERIFY(!keys.contains(u"kunden/1"_s));
    QVERIFY(keys.contains(u"kunden/2"_s));
}

void TestUniversalSearch::unreadableStoreCountsAsEmptyAndIsReplaced()
{
    QSettings settings = store();
    // Cut-off JSON stands for a damaged value. It must neither show entries nor block the next
    // write, which starts again from an empty list.
    settings.setValue(u"UniversalSearch/RecentItems"_s, QByteArray("{not json"));
    settings.sync();
    m_search->loadRecentItems();
    QVERIFY(m_search->recentItems().isEmpty());
    addRecord(u"kunden"_s, 1, u"K1"_s, u"Kunde"_s);
    QCOMPARE(storedKeys(), QStringList{u"kunden/1"_s});
}

void TestUniversalSearch::twoProgramsStoringAtOnceKeepTheNewestRecords()
{
    constexpr int perProgram = 20;
    std::atomic<int> ready{0};
    // The counter is shared by reference, but the table is copied into the thread's function,
    // since the parameter is gone by the time the thread runs.
    auto program = [&ready](const QString &table) {
        return QThread::create([&ready, table] {
            ++ready;
            // Both threads spin until the other has arrived, so that their writes really overlap.
            while (ready.load() < 2) {
            }
            for (int n = 1; n <= perProgram; ++n)
                addRecord(table, n, u"%1-%2"_s.arg(table).arg(n), u"record %1"_s.arg(n));
        });
    };
    std::unique_ptr<QThread> first(program(u"p1"_s));
    std::unique_ptr<QThread> second(program(u"p2"_s));
    first->start();
    second->start();
    // Both threads have to be finished before the locals go, because destroying a running QThread
    // aborts the program.
    QVERIFY(first->wait(30000));
    QVERIFY(second->wait(30000));

    const QVariant raw = store().value(u"UniversalSearch/RecentItems"_s);
    QJsonParseError error;
    QVERIFY(QJsonDocument::fromJson(raw.toByteArray(), &error).isArray());
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QStringList keys = storedKeys();
    // Forty records were written and only the newest 25 remain.
    QCOMPARE(keys.size(), RecentRecordStore::maximumRecords);
    // Each program's records form its newest run, newest first, without a gap: nothing was lost.
    for (const QString &table : {u"p1"_s, u"p2"_s}) {
        QList<int> serials;
        for (const QString &key : keys) {
            if (key.startsWith(table + u'/'))
                serials << key.section(u'/', 1).toInt();
        }
        // If p1 finished first, the list could hold p2 from 20 to 1 and p1 from 20 to 16. A lost
        // write would leave a gap such as 20, 18, and 18 would fail against the expected 19.
        for (int i = 0; i < serials.size(); ++i)
            QCOMPARE(serials.at(i), perProgram - i);
    }
}

void TestUniversalSearch::anotherClientHoldingTheStoreLockIsWaitedFor()
{
    addRecord(u"kunden"_s, 1, u"K1"_s, u"first"_s);
    QLockFile otherClient(RecentRecordStore::lockPath());
    // Zero means no waiting: the lock has to be free at this point, or the test would prove
    // nothing.
    QVERIFY(otherClient.tryLock(0));
    std::unique_ptr<QThread> worker(QThread::create([] { addRecord(u"kunden"_s, 2, u"K2"_s, u"second"_s); }));
    worker->start();
    // A wait that times out is the expected result: the worker is still held up by the lock.
    QVERIFY(!worker->wait(300));
    // The other client writes meanwhile; its record survives the waiting one.
    QSettings settings = store();
    // Reading has to work while someone else holds the lock; the surviving kunden/1 confirms that
    // it did.
    QJsonArray records = RecentRecordStore::readRecords();
    records.prepend(QJsonObject{{u"tableName"_s, u"artikel"_s}, {u"seriell"_s, 9}, {u"id"_s, u"A9"_s}});
    settings.setValue(u"UniversalSearch/RecentItems"_s,
                      QJsonDocument(records).toJson(QJsonDocument::Compact));
    settings.sync();
    otherClient.unlock();
    QVERIFY(worker->wait(15000));
    // The order shows that the worker read the list only after it got the lock. Had it read before
    // waiting, its write would have wiped out artikel/9.
    QCOMPARE(storedKeys(), (QStringList{u"kunden/2"_s, u"artikel/9"_s, u"kunden/1"_s}));
}

void TestUniversalSearch::emptyQueryShowsTenEntriesUnderTheirHeaders()
{
    // Two records more than the popup shows, so the limit takes effect.
    for (int n = 1; n <= 12; ++n)
        addRecord(u"kunden"_s, n, u"K%1"_s.arg(n), u"Kunde %1"_s.arg(n));
    m_search->addNavigationItem(u"kunde_bearb"_s, u"Kunden bearbeiten"_s, u"Stammdaten"_s);
    m_search->loadRecentItems();
    m_search->updateResults(QString());
    QStringList texts = rowTexts(*m_search);
    // One header and the ten newest records, 12 down to 3. They use up the limit, which leaves no
    // room for the navigation entry and the command.
    QCOMPARE(texts.size(), 11);
    QCOMPARE(texts.first(), u"RECENT"_s);
    QCOMPARE(texts.at(1), u"\U0001F4C4 Kunde 12  \u2014  K12 \u2014 kunden"_s);
    // Eleven rows at 36 plus 50 would be 446, so the height is capped at 400.
    QCOMPARE(m_search->resultList()->minimumHeight(), 400);
    // The header is neither enabled nor selectable; the first entry is current.
    QCOMPARE(m_search->resultModel()->item(0)->flags(), Qt::NoItemFlags);
    QCOMPARE(m_search->resultList()->currentIndex().row(), 1);

    // Narrowed, the navigation entries and the commands come into view.
    m_search->updateResults(u"e"_s);
    texts = rowTexts(*m_search);
    QCOMPARE(texts.count(u"RECENT"_s), 1);
    QVERIFY(!texts.contains(u"NAVIGATION"_s));
    // The records were stored with the program kunde_bearb, yet none is listed: a recent record's
    // program is not searched, a navigation entry's title is.
    m_search->updateResults(u"bearb"_s);
    QCOMPARE(rowTexts(*m_search),
             (QStringList{u"NAVIGATION"_s, u"\U0001F4C1 Kunden bearbeiten  [Stammdaten]"_s}));
    m_search->updateResults(u"theme"_s);
    QCOMPARE(rowTexts(*m_search), (QStringList{u"COMMANDS"_s, u"\u26A1 Toggle Theme (Light/Dark)"_s}));
    // Below the cap each row, header included, counts 36 on top of the fixed 50: 122 here.
    QCOMPARE(m_search->resultList()->minimumHeight(), 2 * 36 + 50);
    // Row 0 is the header, so the entry and its data roles are in row 1.
    const QModelIndex command = m_search->resultModel()->index(1, 0);
    QCOMPARE(command.data(UniversalSearch::ActionRole).toString(), u"toggle_theme"_s);
    QCOMPARE(command.data(UniversalSearch::KindRole).toInt(), int(SearchItemKind::Command));
}

void TestUniversalSearch::queryMatchesSubstringsInAnyCase_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("capitalised with blanks, mid-word")
        << u"  ANNA "_s << QStringList{u"Hanna Meier"_s, u"Anna Berg"_s};
    QTest::newRow("the id") << u"as7"_s << QStringList{u"Hanna Meier"_s};
    QTest::newRow("the table in the subtitle") << u"liefer"_s << QStringList{u"Anna Berg"_s};
    QTest::newRow("navigation group and program") << u"verkauf"_s << QStringList{u"Aufträge"_s};
}

void TestUniversalSearch::queryMatchesSubstringsInAnyCase()
{
    QFETCH(QString, query);
    QFETCH(QStringList, titles);
    addRecord(u"lieferanten"_s, 1, u"AS1"_s, u"Anna Berg"_s);
    addRecord(u"kunden"_s, 7, u"AS7"_s, u"Hanna Meier"_s);
    m_search->addNavigationItem(u"m_auftrag"_s, u"Aufträge"_s, u"Verkauf"_s);
    m_search->loadRecentItems();
    m_search->updateResults(query);
    QStringList shown;
    for (int row = 0; row < m_search->resultModel()->rowCount(); ++row) {
        const QStandardItem *item = m_search->resultModel()->item(row);
        // Headers have no flags at all, which leaves only the entries.
        if (item->flags() & Qt::ItemIsSelectable)
            shown << item->text().mid(3).section(u"  \u2014"_s, 0, 0).section(u"  ["_s, 0, 0);
    }
    QCOMPARE(shown, titles);
}

void TestUniversalSearch::queryWithoutMatchLeavesNothingToOpen()
{
    addRecord(u"kunden"_s, 1, u"AS1"_s, u"Anna"_s);
    m_search->showSearch();
    QSignalSpy opened(m_search.get(), &UniversalSearch::recentRecordSelected);
    QTest::keyClicks(m_search->searchField(), u"zzz"_s);
    QCOMPARE(m_search->resultModel()->rowCount(), 0);
    // No rows leave just the fixed part of the height.
    QCOMPARE(m_search->resultList()->minimumHeight(), 50);
    QVERIFY(!m_search->resultList()->currentIndex().isValid());
    // Without a current row Return does nothing, and the popup stays open for another query.
    QTest::keyClick(m_search->searchField(), Qt::Key_Return);
    QVERIFY(opened.isEmpty());
    QVERIFY(m_search->isVisible());
}

void TestUniversalSearch::navigationEntryOfAKnownProgramKeepsTheFirst()
{
    m_search->addNavigationItem(u"m_auftrag"_s, u"Aufträge"_s, u"Verkauf"_s);
    // Entries are identified by their program; a second one is ignored even with another title and
    // group.
    m_search->addNavigationItem(u"m_auftrag"_s, u"Anders"_s, u"Sonst"_s);
    m_search->addNavigationItem(u"m_angebot"_s, u"Angebote"_s, QString());
    QCOMPARE(m_search->navigationItems().size(), 2);
    QCOMPARE(m_search->navigationItems().first().title, u"Aufträge"_s);
    m_search->clearNavigationItems();
    QVERIFY(m_search->navigationItems().isEmpty());
}

void TestUniversalSearch::showSearchCentresOnTheScreenAndFocusesTheField()
{
    m_search->showSearch();
    QVERIFY(m_search->isVisible());
    QCOMPARE(m_search->width(), 500);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred across and a third of the way down: on a 1920 by 1080 screen at the origin that is
    // (710, 360).
    QCOMPARE(m_search->pos(),
             QPoint(screen.left() + (screen.width() - 500) / 2, screen.top() + screen.height() / 3));
    QTRY_VERIFY(m_search->searchField()->hasFocus());
    QTest::keyClicks(m_search->searchField(), u"abc"_s);
    // Ctrl+K again: rebuilt with an empty query.
    m_search->showSearch();
    QVERIFY(m_search->searchField()->text().isEmpty());
    // Without records and navigation entries the command is all there is to show.
    QCOMPARE(rowTexts(*m_search), (QStringList{u"COMMANDS"_s, u"\u26A1 Toggle Theme (Light/Dark)"_s}));
}

void TestUniversalSearch::returnOpensTheCurrentRecentRecord()
{
    RecentRecordStore::addRecentRecord(u"01"_s, u"alice"_s, u"kunde_bearb"_s, u"kunden"_s, 17, u"AS1"_s,
                                       u"Anna"_s);
    m_search->showSearch();
    QTRY_VERIFY(m_search->searchField()->hasFocus());
    QSignalSpy opened(m_search.get(), &UniversalSearch::recentRecordSelected);
    QTest::keyClicks(m_search->searchField(), u"anna"_s);
    // Has to be announced before the key press, and the test fails if the message does not appear.
    // The quotes come from qDebug() printing strings.
    QTest::ignoreMessage(
        QtDebugMsg,
        R"(UniversalSearch: Opening recent record: "AS1" program: "kunde_bearb" table: "kunden" seriell: 17)");
    QTest::keyClick(m_search->searchField(), Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    // Program, table, serial and id in this order are what a receiver needs to open the record.
    QCOMPARE(opened.first(), (QVariantList{u"kunde_bearb"_s, u"kunden"_s, 17, u"AS1"_s}));
    QVERIFY(!m_search->isVisible());
}

void TestUniversalSearch::arrowsWrapOverAllRowsAndOpenNoHeader()
{
    addRecord(u"kunden"_s, 1, u"K1"_s, u"Kunde"_s);
    m_search->showSearch();
    // RECENT, Kunde, COMMANDS, Toggle Theme; the first entry is current.
    QCOMPARE(m_search->resultModel()->rowCount(), 4);
    auto currentRow = [this] { return m_search->resultList()->currentIndex().row(); };
    QCOMPARE(currentRow(), 1);
    QTest::keyClick(m_search->searchField(), Qt::Key_Down);
    // The arrows also stop on headers: this one is COMMANDS, and Return on it neither emits a
    // signal nor closes the popup.
    QCOMPARE(currentRow(), 2);
    QSignalSpy commands(m_search.get(), &UniversalSearch::commandRequested);
    QTest::keyClick(m_search->searchField(), Qt::Key_Return);
    QVERIFY(commands.isEmpty());
    QVERIFY(m_search->isVisible());
    QTest::keyClick(m_search->searchField(), Qt::Key_Down);
    QTest::keyClick(m_search->searchField(), Qt::Key_Down);
    // From row 2 down to 3 and on past the end to 0; the next Up wraps back from 0 to 3.
    QCOMPARE(currentRow(), 0);
    QTest::keyClick(m_search->searchField(), Qt::Key_Up);
    QCOMPARE(currentRow(), 3);
    // Sent to the popup itself instead of the field, so Return has to work in both places.
    QTest::keyClick(m_search.get(), Qt::Key_Return);
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().first().toString(), u"toggle_theme"_s);
}

void TestUniversalSearch::escapeAndAPressOutsideHide()
{
    m_search->showSearch();
    QTest::keyClick(m_search->searchField(), Qt::Key_Escape);
    QVERIFY(!m_search->isVisible());

    QWidget other;
    other.setGeometry(0, 0, 100, 100);
    other.show();
    m_search->showSearch();
    // Makes sure the later press really lands outside; an overlap would make the test meaningless.
    QVERIFY(!m_search->frameGeometry().contains(other.mapToGlobal(QPoint(10, 10))));
    // The top left corner of the list is the COMMANDS header, so this click inside opens nothing
    // and must not hide the popup either.
    QTest::mouseClick(m_search->resultList()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(m_search->isVisible());
    // The press alone has to hide the popup, although it goes to another window and no release
    // follows.
    QTest::mousePress(&other, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!m_search->isVisible());
}

void TestUniversalSearch::recordStoredOnAWorkerReachesTheListQueued()
{
    QVERIFY(m_search->recentItems().isEmpty());
    std::unique_ptr<QThread> worker(QThread::create([] {
        UniversalSearch::addRecentRecord(u"01"_s, u"alice"_s, u"kunde_bearb"_s, u"kunden"_s, 17, u"AS1"_s,
                                         u"Anna"_s);
    }));
    worker->start();
    // wait() blocks this thread without running its event loop, so a queued reload cannot have
    // been delivered when the next check runs.
    QVERIFY(worker->wait(10000));
    // Not touched from the worker; the reload comes through the event loop.
    QVERIFY(m_search->recentItems().isEmpty());
    QTRY_COMPARE(m_search->recentItems().size(), 1);
}

void TestUniversalSearch::changedCompanyReloadsTheRecords()
{
    // Set first, so that the second call with the same value is no change.
    m_search->setCompany(u"01"_s);
    addRecord(u"kunden"_s, 1, u"K1"_s, u"Kunde"_s);
    // Lets the reload queued by addRecord() happen now. It fills the list with one record, and
    // left pending it could hide whether setCompany() reloads.
    QCoreApplication::processEvents();
    // Written behind the popup's back: only a change of company reloads.
    QSettings settings = store();
    settings.remove(u"UniversalSearch/RecentItems"_s);
    settings.sync();
    m_search->setCompany(u"01"_s);
    // The record is gone from the settings but still listed, which proves that nothing was
    // reloaded.
    QCOMPARE(m_search->recentItems().size(), 1);
    m_search->setCompany(u"02"_s);
    // The store is empty, so an empty list shows that the new company did trigger a reload.
    QVERIFY(m_search->recentItems().isEmpty());
    QCOMPARE(m_search->company(), u"02"_s);

    // A program's window context names the company; an empty one keeps it.
    ScreenHandler program;
    program.setWindowContext(u"verkauf"_s, u"modul"_s, u"03"_s);
    QCOMPARE(m_search->company(), u"03"_s);
    program.setWindowContext(u"verkauf"_s, u"modul"_s, QString());
    QCOMPARE(m_search->company(), u"03"_s);
}

QTEST_MAIN(TestUniversalSearch)
#include "tst_universalsearch.moc"
