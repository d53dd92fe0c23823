#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace NYX {

// The listen port when NYX_LISTEN_PORT gives none that may be used.
inline constexpr quint16 defaultListenPort = 1350;
inline constexpr quint16 lowestListenPort = 1024;

// Sets QT_QUICK_BACKEND to "software" unless it already holds a value.
void defaultQuickBackendToSoftware();

// True when an argument after the program name is exactly "--verify".
bool hasVerifyOption(int argc, char **argv);

// The scale factor to put into QT_SCALE_FACTOR: NYX_SCALE_FACTOR unchanged when it is set and not empty,
// else the display setting unless it is empty or exactly "auto". Empty: leave QT_SCALE_FACTOR alone.
QByteArray scaleFactorFor(const QByteArray &environmentValue, const QString &displaySetting);

// Reads NYX_SCALE_FACTOR and "Display/scaleFactor" and sets QT_SCALE_FACTOR accordingly.
void applyScaleFactorSetting();

// The port of the text when it is an unsigned decimal number in 1024..65535, else 1350.
quint16 listenPortFrom(const QByteArray &text);

// listenPortFrom(NYX_LISTEN_PORT).
quint16 listenPortFromEnvironment();

} // namespace NYX
