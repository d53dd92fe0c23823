#pragma once

#include <QString>

// Text helpers shared by the ring menu, its pulldown and the action panel.

// The icon name a caption looks for: lower case, "oe", "ue", "ae" and "ss" for the umlauts and sharp s,
// without any "...", trimmed ("Drucken ..." gives "drucken").
QString foldedIconName(const QString &text);

// The caption without its first "&" (how HIDE OPTION and SHOW OPTION name an option).
QString withoutFirstAmpersand(const QString &caption);
