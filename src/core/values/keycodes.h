#pragma once

#include <QString>

namespace NYX {

// 4GL key codes as the protocol sends them (decimal text). Printable characters use their own code.
namespace KeyCode {
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int FirstNamed = 126; // codes from here up to LastNamed are named keys, not characters
inline constexpr int Up = 2000;
inline constexpr int Down = 2001;
inline constexpr int Left = 2002;
inline constexpr int Right = 2003;
inline constexpr int PrevPage = 2006;
inline constexpr int Help = 2008;
inline constexpr int Accept = 2016;
inline constexpr int LastNamed = 2999;
inline constexpr int FunctionKeyBase = LastNamed; // function key n has the code FunctionKeyBase + n
} // namespace KeyCode

// The 4GL key name of a key code ("3004" -> "f5", "2000" -> "up", "65" -> "A"). A text that is not a
// number, and a code without a name, comes back unchanged.
QString keyCodeToName(const QString &code);

// The key code (decimal text) of a 4GL key name, compared without regard to case ("F5" -> "3004",
// "escape" -> "27", "enter" -> "2016"). Any other name, "accept" among them, comes back unchanged.
QString keyNameToCode(const QString &name);

} // namespace NYX
