#pragma once

#include <QString>

namespace NYX {

// The ASCII form under which a settings.ini group is stored: German umlauts, ß and the common accented
// letters are transliterated ("Übersicht" -> "Uebersicht"), every other non-ASCII character becomes "_".
// A pure ASCII name is its own encoding.
QString asciiGroupName(const QString &group);

// True when a context id carries the remains of a corrupt number ("0x0.", "0X0", "0.000000", "E-310",
// "E+0"); such an id is treated like an empty one when settings keys are built. False for an empty text.
bool isCorruptNumberText(const QString &text);

// The group key of a context-bound state: the trimmed context with every character outside A-Z, a-z,
// 0-9 and "_" replaced by "_", then "--" and the name; empty when the context is blank.
QString contextSettingsKey(const QString &context, const QString &name);

} // namespace NYX
