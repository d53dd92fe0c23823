#pragma once

#include <QString>

#include <optional>

// The dialog statements a program starts and ends, by the names its commands use for them.
enum class StatementKind {
    Menu,
    Input,
    Construct,
    DisplayArray,
    InputArray,
};

// The statement a start names ("MENU", "INPUT", "CONSTRUCT", "DISPLAYARRAY", "INPUTARRAY"); nothing
// for any other name, PROMPT among them. Names are compared case-sensitively.
std::optional<StatementKind> statementKindFromStart(const QString &type);
// The statement an end or a FREE names: the same names, except that a display array is called
// "DISPLAY" there.
std::optional<StatementKind> statementKindFromEnd(const QString &type);
std::optional<StatementKind> statementKindFromFree(const QString &type);

// The entry the statement puts on a form's interaction-state stack (the dialog context type).
int interactionStateOf(StatementKind kind);
