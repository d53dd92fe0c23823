#pragma once

#include <QString>

// The texts a hosting window's tab tries, from the full window title to its shortest form, until the
// tabs fit the strip.
namespace NYX::TabTitles {

// Pass 0: the title; pass 1: the part before the first " - ", trimmed; pass 2 (and beyond): of that,
// the part before the first blank.
QString shortened(const QString &title, int pass);

inline constexpr int lastPass = 2;

} // namespace NYX::TabTitles
