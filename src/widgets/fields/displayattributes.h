#pragma once

class QWidget;

// The bits of a 4GL display attribute word. The colour selection is the word masked with ColorMask:
// 0x000 default, 0x100 red, 0x200 green, 0x300 yellow, 0x400 blue, 0x500 magenta, 0x600 cyan, 0x700 white;
// 0x800 and above select no colour.
namespace DisplayAttribute {
inline constexpr int None = -1;
inline constexpr int ColorMask = 0xF00;
inline constexpr int Red = 0x100;
inline constexpr int Green = 0x200;
inline constexpr int Yellow = 0x300;
inline constexpr int Blue = 0x400;
inline constexpr int Magenta = 0x500;
inline constexpr int Cyan = 0x600;
inline constexpr int White = 0x700;
inline constexpr int NoColor = 0x800;
inline constexpr int Reverse = 0x1000;
inline constexpr int Underline = 0x2000;
inline constexpr int Bold = 0x4000;
inline constexpr int LabelBlueAsText = 0x8000; // blue on a label is the ordinary text colour
inline constexpr int AlsoBold = 0x10000;
inline constexpr int Invisible = 0x20000;
} // namespace DisplayAttribute

// Applies a 4GL display attribute word to a field widget: text colour, reverse background, underline,
// bold and invisible (password echo), in the colours of the theme in force. Text fields get a colour
// style sheet (and the property "nyxServerColor" while it is set); labels a "color" style sheet and their
// header colour. -1 means no attributes. Always returns true.
bool setDisplayAttributes(int attr, QWidget *widget);
