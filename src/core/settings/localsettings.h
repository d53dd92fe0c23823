#pragma once

#include <QString>

namespace NYX {

// settings-local.ini: switches that belong to this PC only (never synchronised with the server). No
// global lock; every call opens its own store. An empty group name means the General section.

// The text of the key; "-1" when the key is absent (an empty stored value reads as empty).
QString readLocalSetting(const QString &group, const QString &key);
void writeLocalSetting(const QString &group, const QString &key, const QString &value);
void removeLocalSetting(const QString &group, const QString &key);

// "activeWindowGlow" (General): on unless it holds 0 or a text that is no number. Read once per process.
bool activeWindowGlowEnabled();

// "screenFormsReset" (General): "1" while an emptied settings.ini still has to reach the server.
bool screenFormsResetPending();
void clearScreenFormsReset();

// "TableviewRowHeight" (General): -1 when absent, 0 when it is no number.
int tableRowHeight();
void setTableRowHeight(int height);

// "fieldSizeFactor" of the group "Korvel AG": 1.1 unless a number above 0 is stored. Cached until the
// file changes; GUI thread only.
double fieldSizeFactor();
void setFieldSizeFactor(double factor);

} // namespace NYX
