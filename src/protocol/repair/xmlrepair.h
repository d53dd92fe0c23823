#pragma once

#include <QString>

// Repair passes for the envelopes of the 4GL programs, which send field values as they stand in the
// database: stray ampersands and characters that XML forbids. Pure functions, callable from any thread.
namespace NYX {

// The text with every '&' that does not start a reference (amp, lt, gt, quot, apos, or a decimal or
// hexadecimal character reference, ';' included, within the 12 characters after it) written as "&amp;".
// Unchanged, and not copied, when the text holds no '&'.
QString repairAmpersands(const QString &text);

struct ForbiddenCharRepair
{
    QString text;           // the repaired text
    int count = 0;          // characters and references replaced
    int firstPosition = -1; // of the first replacement in the repaired text; -1 when none
};

// Replaces by one blank each: the UTF-16 code units 0x00-0x08, 0x0B, 0x0C, 0x0E-0x1F, 0xFFFE and 0xFFFF,
// and each numeric character reference that names a forbidden code point (forbiddenCharRefLength).
// Tab, line feed and carriage return stay. The text is not copied when nothing is replaced.
ForbiddenCharRepair replaceXmlForbiddenChars(const QString &text);

// The length, "&#" and ';' included, of the numeric character reference at position when it names a
// code point XML forbids (below 0x20 other than tab, line feed and carriage return, a surrogate, 0xFFFE,
// 0xFFFF or above 0x10FFFF); otherwise 0.
int forbiddenCharRefLength(const QString &text, qsizetype position);

// Where a character of a frame lies, for incident texts.
struct XmlPositionInfo
{
    QString command; // the command element (depth 3), with " " and its NAME when it has one
    QString field;   // the field of the value, when it can be told
    int row = 0;     // SUBSCRIPT of the enclosing ROW; 0 when not found
    int column = 0;  // 1-based position of the value within its VS; 0 when not found
};

XmlPositionInfo locateXmlPosition(const QString &frame, qsizetype position);

// The characters from position - before to position + after, with line feed, carriage return and tab
// written as \n, \r and \t, a backslash doubled, other characters below 0x20 as \xHH and above 0xFFFD as
// \uHHHH.
QString escapeForIncident(const QString &text, qsizetype position, qsizetype before, qsizetype after);

} // namespace NYX
