/*
 * Stores and finds the hide/show choice for form fields and table columns in groups of the
 * settings file. The readers first ask whether the form is suppressed, then load a primary and a
 * fallback group and search them by key; the writers go to the primary group alone. Both sides
 * take the group name from visibilityGroup and the keys from the same two key builders, so a
 * change to either must serve reading and writing alike, or stored choices are no longer found.
 */
#include "widgets/columns/columnsettings.h"

#include "core/settings/settingsini.h"
#include "widgets/formwindowinfo.h"
#include "widgets/mdimodequery.h"
#include "widgets/screencontrollerinfo.h"

#include <QRegularExpression>

namespace {

const QLatin1String kHideColumnSuffix("/hideColumn");
// A module context names at least this many words before its last word names the module.
constexpr int kMinModuleContextWords = 4;

QString fieldKey(const QString &name)
{
    return name + kHideColumnSuffix;
}

QString tableKey(const QString &tableName, const QString &columnName)
{
    return tableName + QLatin1Char('/') + columnName + kHideColumnSuffix;
}

QStringList moduleContextWords(const ScreenControllerInfo *controller)
{
    return controller->moduleContext().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString lookup(const ColumnSettings &settings, const QString &key)
{
    const QString primary = settings.primary.value(key);
    return primary.isEmpty() ? settings.fallback.value(key) : primary;
}

} // namespace

int ColumnSettings::hideColumn(const QString &tableName, const QString &columnName, int defaultValue) const
{
    // The table's own key is tried in both groups before the plain key is tried in either. If the
    // fallback holds "orders/Price/hideColumn" as 0 and the primary holds "Price/hideColumn" as 1,
    // the result is 0.
    QString value = lookup(*this, tableKey(tableName, columnName));
    if (value.isEmpty())
        value = lookup(*this, fieldKey(columnName));
    // The default replaces only a missing value: a stored "-1" comes back as -1, and the caller
    // has to treat it as no choice.
    return value.isEmpty() ? defaultValue : value.toInt();
}

QString tableSettingsGroup(const FormWindowInfo *form, const QString &fallback)
{
    return form ? form->settingsKey() : fallback;
}

QString visibilityGroupName(const FormWindowInfo *form)
{
    if (!form)
        return QString();
    const ScreenControllerInfo *controller = form->screenController();
    if (!controller)
        return QString();
    const QStringList words = moduleContextWords(controller);
    const QString company = controller->company().trimmed();
    const QString database = controller->database().trimmed();
    if (company.isEmpty() || database.isEmpty() || words.size() < kMinModuleContextWords)
        return QString();
    // The arg() overload with several strings fills all markers in one pass, so a "%1" inside a
    // company name is not expanded again.
    QString name = QStringLiteral("visibility_%1_%2_%3").arg(company, database, words.last());
    static const QRegularExpression separators(QStringLiteral("[ /]"));
    // Only the part built so far is cleaned; the form name is appended afterwards and keeps its
    // blanks and slashes. Company "A B", database "db/1", last word "m" and form "f" give
    // "visibility_A_B_db_1_m--f".
    name.replace(separators, QStringLiteral("_"));
    return name + QStringLiteral("--") + form->formName();
}

QString visibilityGroup(const FormWindowInfo *form)
{
    const QString name = visibilityGroupName(form);
    return name.isEmpty() ? tableSettingsGroup(form) : name;
}

bool columnSettingsSuppressed(const FormWindowInfo *form)
{
    if (!form || form->isInContainer() || form->isTabHosted())
        return false;
    const ScreenControllerInfo *controller = form->screenController();
    return controller && !controller->moduleContext().isEmpty() && mdiModeEnabled();
}

ColumnSettings loadColumnSettings(const FormWindowInfo *form)
{
    ColumnSettings settings;
    const QString visibility = visibilityGroup(form);
    const QString settingsGroup = tableSettingsGroup(form);
    settings.primary = NYX::readSettingsGroup(visibility);
    // Equal names mean that the primary group already is the settings group; a second read would
    // only repeat its values.
    if (settingsGroup != visibility)
        settings.fallback = NYX::readSettingsGroup(settingsGroup);
    return settings;
}

int hideColumnFromMaps(const ColumnSettings &settings, const QString &name, int defaultValue)
{
    const QString value = lookup(settings, fieldKey(name));
    return value.isEmpty() ? defaultValue : value.toInt();
}

int readHideColumn(const FormWindowInfo *form, const QString &name, int defaultValue)
{
    // Tested before loading, so a suppressed form gets the default even when a choice is stored,
    // and the groups are not read.
    if (columnSettingsSuppressed(form))
        return defaultValue;
    return hideColumnFromMaps(loadColumnSettings(form), name, defaultValue);
}

int readTableHideColumn(const FormWindowInfo *form, const QString &tableName, const QString &columnName,
                        int defaultValue)
{
    if (columnSettingsSuppressed(form))
        return defaultValue;
    return loadColumnSettings(form).hideColumn(tableName, columnName, defaultValue);
}

void saveHideColumn(const FormWindowInfo *form, const QString &name, int value)
{
    NYX::writeSettingToIni(visibilityGroup(form), fieldKey(name), QString::number(value));
}

void saveColumnSettings(const FormWindowInfo *form, const QVariantHash &keys)
{
    NYX::writeSettingsGroup(visibilityGroup(form), keys);
}

void saveTableHideColumn(const FormWindowInfo *form, const QString &tableName, const QString &columnName,
                         int value)
{
    if (columnSettingsSuppressed(form))
        return;
    QVariantHash keys;
    setTableHideColumnValue(keys, tableName, columnName, value);
    NYX::writeSettingsGroup(visibilityGroup(form), keys);
}

void setHideColumnValue(QVariantHash &keys, const QString &name, int value)
{
    keys.insert(fieldKey(name), QString::number(value));
}

void setTableHideColumnValue(QVariantHash &keys, const QString &tableName, const QString &columnName,
                             int value)
{
    keys.insert(tableKey(tableName, columnName), QString::number(value));
    // The plain key is written as well, so a column of the same name in another table follows this
    // choice as long as it has no entry of its own. The last table written decides the plain
    // value.
    keys.insert(fieldKey(columnName), QString::number(value));
}
