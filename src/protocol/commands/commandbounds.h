#pragma once

#include <QString>

class XmlElement;

// The counts of a command that size structures of the client, checked before the command reaches the
// screen: ARRCOUNT (the rows a screen array is padded to) and CONTEXT (dialog contexts, one per nesting
// level of dialog statements, created up to that index). The bounds lie far beyond what any program
// sends; a command past one is refused as a protocol error of its program. MAXARRSIZE is a ceiling
// only (rows are added one by one below it, never padded to it), so a dynamic array's large one passes.
class CommandBounds
{
public:
    // Rows of one screen array (ARRCOUNT).
    static constexpr int maxArrayRows = 1000000;
    // Index of a dialog context: nesting levels of dialog statements.
    static constexpr int maxContextIndex = 10000;

    // Empty when every count of the command lies within its bound; otherwise which one does not, as
    // "ARRCOUNT=2000000000 is above 1000000".
    static QString violation(const XmlElement &command);

    CommandBounds() = delete;
};
