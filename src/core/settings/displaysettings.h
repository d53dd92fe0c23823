#pragma once

#include <QFont>
#include <QString>
#include <QVariant>

namespace NYX {

// The display INI "NYX-display.ini" in the local application-data location: font size, cursor width,
// button scale and scale factor. It took these keys over from the legacy native store of organisation
// "KORVEL" and application "NYX"; every write still goes to both. No global lock.

// The display INI's path; computed once per process.
QString displayIniPath();

// The value of the key; a key that only the legacy store holds is copied into the display INI first
// (each key migrates once). The default when neither store has it.
QVariant readDisplaySetting(const QString &key, const QVariant &defaultValue = QVariant());

// Writes the value into the legacy store and the display INI and drops the cached display values.
void writeDisplaySetting(const QString &key, const QVariant &value);

// A counter that moves whenever the display INI changed (by its file stamp) or was written here. Cached
// display values compare it with the count they were read at. GUI thread only.
int displayIniChangeCount();

// The change count without a look at the file: writes of this process move it at once, changes of the
// file by others as soon as the event loop has seen them (a file watcher). For values asked for very
// often. GUI thread only.
int displaySettingsGeneration();

// "Display/cursorWidth" clamped into 1..6 (default 2), cached. GUI thread only.
int cursorWidth();

// The application font: "Open Sans Semibold" at "Display/fontSize" points (10 when absent or outside
// 6..32).
QFont applicationFont();

// The default point size of "Display/fontSize".
int defaultFontSize();

} // namespace NYX
