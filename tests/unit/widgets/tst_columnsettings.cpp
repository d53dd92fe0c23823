/*
 * Checks where the hide-column settings of a form are stored and which stored value wins when they
 * are read. Values are looked up in a visibility group, named after company, database, module and
 * form, and then in the form's own settings group; writes go to the visibility group. Each group
 * may hold a key for one table's column and a plain key for the field. The tests drive this
 * through a fake form and controller, which init() rebuilds over an emptied settings store.
 */
#include "core/settings/settingsini.h"
#include "fakeform.h"
#include "widgets/columns/columnsettings.h"
#include "widgets/mdimodequery.h"

#include <QTest>

namespace {

// Matches the values of setUpProgram(): company 10, database prod, the fourth word of the module
// context with its slash turned into an underscore, then the form name.
const QString kVisibilityGroup = QStringLiteral("visibility_10_prod_lager_auftrag--kunde");
const QString kSettingsGroup = QStringLiteral("FIBU_01--kunde");

} // namespace

class TestColumnSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void groupNames_data();
    void groupNames();
    void lookupOrder_data();
    void lookupOrder();
    void resetValueReadsAsStored();
    void writesGoToTheVisibilityGroup();
    void strayWindowIgnoresTheStore_data();
    void strayWindowIgnoresTheStore();
    void noForm();

private:
    void setUpProgram();

    // The test owns both objects, and the form merely gets the controller's address. Resetting
    // m_controller therefore leaves a form without its program.
    std::unique_ptr<FakeForm> m_form;
    std::unique_ptr<FakeScreenController> m_controller;
};

// QTest calls this before each test function and again before each data row, so no row sees values
// that an earlier one stored.
void TestColumnSettings::init()
{
    NYX::clearSettingsIni();
    setMdiModeQuery(nullptr);
    m_form = std::make_unique<FakeForm>(QStringLiteral("kunde"));
    m_form->key = kSettingsGroup;
    // Inside a container the form is no stray window, so its stored settings are honoured unless a
    // test changes this.
    m_form->inContainer = true;
    m_controller = std::make_unique<FakeScreenController>();
    m_form->controller = m_controller.get();
    setUpProgram();
}

void TestColumnSettings::cleanup()
{
    // Drops the query that strayWindowIgnoresTheStore() installs, so it does not reach beyond its
    // own row.
    setMdiModeQuery(nullptr);
}

void TestColumnSettings::setUpProgram()
{
    m_controller->companyValue = QStringLiteral("10");
    m_controller->databaseValue = QStringLiteral("prod");
    m_controller->moduleContextValue = QStringLiteral("a b c lager/auftrag");
}

// Company, database and a fourth word in the module context are all required. An empty
// visibilityName stands for "no such group".
void TestColumnSettings::groupNames_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("moduleContext");
    QTest::addColumn<QString>("visibilityName");

    QTest::newRow("four words") << "10"
                                << "prod"
                                << "a b c lager/auftrag" << kVisibilityGroup;
    // Outer blanks are trimmed, inner ones become underscores, and a run of blanks separates words
    // only once: "  a  b c   lager " still has lager as its fourth word.
    QTest::newRow("blanks inside and around") << " 1 0 "
                                              << " prod db"
                                              << "  a  b c   lager "
                                              << "visibility_1_0_prod_db_lager--kunde";
    QTest::newRow("three words") << "10"
                                 << "prod"
                                 << "a b lager"
                                 << "";
    QTest::newRow("no company") << ""
                                << "prod"
                                << "a b c lager"
                                << "";
    // Blanks alone count as no database.
    QTest::newRow("blank database") << "10"
                                    << "  "
                                    << "a b c lager"
                                    << "";
}

void TestColumnSettings::groupNames()
{
    QFETCH(QString, company);
    QFETCH(QString, database);
    QFETCH(QString, moduleContext);
    QFETCH(QString, visibilityName);

    m_controller->companyValue = company;
    m_controller->databaseValue = database;
    m_controller->moduleContextValue = moduleContext;
    QCOMPARE(visibilityGroupName(m_form.get()), visibilityName);
    // visibilityGroup() always has a usable answer: when no name can be built, it returns the
    // settings group.
    QCOMPARE(visibilityGroup(m_form.get()), visibilityName.isEmpty() ? kSettingsGroup : visibilityName);
    QCOMPARE(tableSettingsGroup(m_form.get()), kSettingsGroup);

    // Without its program the form falls back to its settings group.
    m_controller.reset();
    QCOMPARE(visibilityGroupName(m_form.get()), QString());
    QCOMPARE(visibilityGroup(m_form.get()), kSettingsGroup);
}

// The expected field value comes from the plain keys alone. The column value tries the table key
// of the visibility group, that of the settings group, then the plain keys in the same order. The
// first value that is not empty wins, and -1 is the default passed in.
void TestColumnSettings::lookupOrder_data()
{
    QTest::addColumn<QString>("visibilityTable");
    QTest::addColumn<QString>("settingsTable");
    QTest::addColumn<QString>("visibilityPlain");
    QTest::addColumn<QString>("settingsPlain");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("field");

    QTest::newRow("nothing stored") << ""
                                    << ""
                                    << ""
                                    << "" << -1 << -1;
    QTest::newRow("plain key alone hides") << ""
                                           << ""
                                           << "1"
                                           << "" << 1 << 1;
    QTest::newRow("table key first") << "0"
                                     << ""
                                     << "1"
                                     << "" << 0 << 1;
    QTest::newRow("visibility wins") << ""
                                     << ""
                                     << "0"
                                     << "1" << 0 << 0;
    QTest::newRow("empty visibility value keeps the fallback") << ""
                                                               << ""
                                                               << ""
                                                               << "1" << 1 << 1;
    // The settings group's table key beats the visibility group's plain key, so the column reads 1
    // while the field reads 0.
    QTest::newRow("table key of the fallback before plain keys") << ""
                                                                 << "1"
                                                                 << "0"
                                                                 << "" << 1 << 0;
    // Text that is no number still counts as stored: the result is 0, not the default -1.
    QTest::newRow("no number reads 0") << ""
                                       << ""
                                       << "ja"
                                       << "" << 0 << 0;
}

void TestColumnSettings::lookupOrder()
{
    QFETCH(QString, visibilityTable);
    QFETCH(QString, settingsTable);
    QFETCH(QString, visibilityPlain);
    QFETCH(QString, settingsPlain);
    QFETCH(int, column);
    QFETCH(int, field);

    const auto store = [](const QString &group, const QString &key, const QString &value) {
        NYX::writeSettingToIni(group, key, value);
    };
    // All four keys are written even when the value is empty, because an empty value has to read
    // like a missing one.
    store(kVisibilityGroup, QStringLiteral("artikel/menge/hideColumn"), visibilityTable);
    store(kSettingsGroup, QStringLiteral("artikel/menge/hideColumn"), settingsTable);
    store(kVisibilityGroup, QStringLiteral("menge/hideColumn"), visibilityPlain);
    store(kSettingsGroup, QStringLiteral("menge/hideColumn"), settingsPlain);

    QCOMPARE(readTableHideColumn(m_form.get(), QStringLiteral("artikel"), QStringLiteral("menge"), -1),
             column);
    QCOMPARE(readHideColumn(m_form.get(), QStringLiteral("menge"), -1), field);
    const ColumnSettings settings = loadColumnSettings(m_form.get());
    // The maps loaded in one go must give the same answer as the direct read.
    QCOMPARE(hideColumnFromMaps(settings, QStringLiteral("menge"), -1), field);
}

void TestColumnSettings::resetValueReadsAsStored()
{
    QVariantHash keys;
    // -1 is a value to store here, not a sign of absence. Reading with the default 5 tells the two
    // apart, and the plain key is set along with the table key.
    setTableHideColumnValue(keys, QStringLiteral("artikel"), QStringLiteral("menge"), -1);
    saveColumnSettings(m_form.get(), keys);
    QCOMPARE(readHideColumn(m_form.get(), QStringLiteral("menge"), 5), -1);
    QCOMPARE(readTableHideColumn(m_form.get(), QStringLiteral("artikel"), QStringLiteral("menge"), 5), -1);
}

void TestColumnSettings::writesGoToTheVisibilityGroup()
{
    saveHideColumn(m_form.get(), QStringLiteral("name"), 1);
    saveTableHideColumn(m_form.get(), QStringLiteral("artikel"), QStringLiteral("menge"), 0);
    QVariantHash keys;
    setHideColumnValue(keys, QStringLiteral("ort"), 1);
    // Saving a set of keys adds to the group; the entries written before it remain, as the
    // comparisons below show.
    saveColumnSettings(m_form.get(), keys);

    const QHash<QString, QString> stored = NYX::readSettingsGroup(kVisibilityGroup);
    QCOMPARE(stored.value(QStringLiteral("name/hideColumn")), QStringLiteral("1"));
    QCOMPARE(stored.value(QStringLiteral("artikel/menge/hideColumn")), QStringLiteral("0"));
    // Saving for a table also updates the field's plain key.
    QCOMPARE(stored.value(QStringLiteral("menge/hideColumn")), QStringLiteral("0"));
    QCOMPARE(stored.value(QStringLiteral("ort/hideColumn")), QStringLiteral("1"));
    // The settings group is only a fallback for reading and must stay untouched by writes.
    QVERIFY(NYX::readSettingsGroup(kSettingsGroup).isEmpty());
}

void TestColumnSettings::strayWindowIgnoresTheStore_data()
{
    QTest::addColumn<bool>("inContainer");
    QTest::addColumn<bool>("tabHosted");
    QTest::addColumn<bool>("mdi");
    QTest::addColumn<QString>("moduleContext");
    QTest::addColumn<bool>("suppressed");

    // Suppression needs all four conditions at once: no container, no tab, MDI on and a module
    // context. Each further row breaks one of them.
    QTest::newRow("free window, MDI on") << false << false << true << "a b c lager" << true;
    QTest::newRow("in a container") << true << false << true << "a b c lager" << false;
    QTest::newRow("in a tab") << false << true << true << "a b c lager" << false;
    QTest::newRow("MDI off") << false << false << false << "a b c lager" << false;
    QTest::newRow("no module context") << false << false << true << "" << false;
}

void TestColumnSettings::strayWindowIgnoresTheStore()
{
    QFETCH(bool, inContainer);
    QFETCH(bool, tabHosted);
    QFETCH(bool, mdi);
    QFETCH(QString, moduleContext);
    QFETCH(bool, suppressed);

    m_form->inContainer = inContainer;
    m_form->tabHosted = tabHosted;
    m_controller->moduleContextValue = moduleContext;
    setMdiModeQuery([mdi] { return mdi; });
    // Must follow the change of the module context, since the name depends on it: with an empty
    // context this is the settings group.
    const QString group = visibilityGroup(m_form.get());
    NYX::writeSettingToIni(group, QStringLiteral("menge/hideColumn"), QStringLiteral("1"));

    QCOMPARE(columnSettingsSuppressed(m_form.get()), suppressed);
    QCOMPARE(readHideColumn(m_form.get(), QStringLiteral("menge"), -1), suppressed ? -1 : 1);
    QCOMPARE(readTableHideColumn(m_form.get(), QStringLiteral("artikel"), QStringLiteral("menge"), -1),
             suppressed ? -1 : 1);

    // For a stray window this save is dropped, so the 1 stored above survives; otherwise 0
    // replaces it.
    saveTableHideColumn(m_form.get(), QStringLiteral("artikel"), QStringLiteral("menge"), 0);
    QCOMPARE(NYX::readSettingsFromIni(group, QStringLiteral("menge/hideColumn")),
             suppressed ? QStringLiteral("1") : QStringLiteral("0"));
    // The field menu stores also for such a window; the readers read always.
    saveHideColumn(m_form.get(), QStringLiteral("menge"), 1);
    QCOMPARE(hideColumnFromMaps(loadColumnSettings(m_form.get()), QStringLiteral("menge"), -1), 1);
}

// Every function accepts a null form and answers with the fallback or default it was given, or
// with an empty name.
void TestColumnSettings::noForm()
{
    QCOMPARE(tableSettingsGroup(nullptr, QStringLiteral("fallback")), QStringLiteral("fallback"));
    QCOMPARE(visibilityGroupName(nullptr), QString());
    QVERIFY(!columnSettingsSuppressed(nullptr));
    QCOMPARE(readHideColumn(nullptr, QStringLiteral("x"), 7), 7);
}

QTEST_MAIN(TestColumnSettings)

#include "tst_columnsettings.moc"
