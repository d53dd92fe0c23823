#pragma once

#include <QHash>
#include <QString>
#include <QVariantHash>

class FormWindowInfo;

// Whether the fields and table columns of a form are hidden, as the user chose in the form's
// "Show/Hide Fields" menu and the table header menus. A value is stored as decimal text under
// "<label>/hideColumn" (a field, or a column whatever its table) and "<table>/<label>/hideColumn" (a
// column of one table) in settings.ini: 1 hidden, 0 shown, a negative value no choice. The values live
// in the form's visibility group, which follows the user's company, database and module; the form's
// settings group (which follows its container) is the fallback. GUI thread only; nothing is cached.

// Every key of a form's visibility group (primary) and of its settings group (fallback; empty when both
// groups have the same name). A key's value is the primary one unless that is empty.
struct ColumnSettings
{
    QHash<QString, QString> primary;
    QHash<QString, QString> fallback;

    // The first non-empty of "<table>/<label>/hideColumn" (primary, fallback) and "<label>/hideColumn"
    // (primary, fallback) as a number (a text that is no number reads as 0); the default when all are
    // empty.
    int hideColumn(const QString &tableName, const QString &columnName, int defaultValue) const;
};

// The form's settings group (FormWindowInfo::settingsKey); the fallback without a form.
QString tableSettingsGroup(const FormWindowInfo *form, const QString &fallback = QString());

// "visibility_<company>_<database>_<last module word>--<form name>" (blanks and "/" as "_") when the
// form's program has a company, a database and a module context of at least four words; else empty.
QString visibilityGroupName(const FormWindowInfo *form);

// visibilityGroupName, else the settings group.
QString visibilityGroup(const FormWindowInfo *form);

// True for a free-standing form window (neither in a module container nor in a tab) of a live program
// with a module context while MDI mode is on: such a window is a stray of a container's program, and
// the readers ignore the store for it.
bool columnSettingsSuppressed(const FormWindowInfo *form);

// Both groups of the form, read now (also while suppressed).
ColumnSettings loadColumnSettings(const FormWindowInfo *form);

// "<label>/hideColumn" from the primary map, else the fallback map; the default when both are empty.
int hideColumnFromMaps(const ColumnSettings &settings, const QString &name, int defaultValue);

// The stored visibility of a form field; the default while suppressed or when nothing is stored.
int readHideColumn(const FormWindowInfo *form, const QString &name, int defaultValue);

// The stored visibility of a table column (ColumnSettings::hideColumn); the default while suppressed.
int readTableHideColumn(const FormWindowInfo *form, const QString &tableName, const QString &columnName,
                        int defaultValue);

// Writes "<label>/hideColumn" into the visibility group (also while suppressed).
void saveHideColumn(const FormWindowInfo *form, const QString &name, int value);

// Writes a key set into the visibility group in one go (also while suppressed).
void saveColumnSettings(const FormWindowInfo *form, const QVariantHash &keys);

// Writes both keys of a table column into the visibility group; nothing while suppressed.
void saveTableHideColumn(const FormWindowInfo *form, const QString &tableName, const QString &columnName,
                         int value);

// Put the keys of a field or of a table column into a key set for saveColumnSettings.
void setHideColumnValue(QVariantHash &keys, const QString &name, int value);
void setTableHideColumnValue(QVariantHash &keys, const QString &tableName, const QString &columnName,
                             int value);
