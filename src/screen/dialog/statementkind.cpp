/*
 * Translates the statement names in a program's commands into StatementKind, and a kind into its
 * Context value. The three name functions form a chain, FREE to end to start, in which each link
 * handles the names it treats differently and passes the rest on. A name added to the start
 * function is therefore accepted for ends and FREE too, unless they reject it first.
 */
#include "screen/dialog/statementkind.h"

#include "widgets/context/context.h"

std::optional<StatementKind> statementKindFromStart(const QString &type)
{
    if (type == QLatin1String("MENU"))
        return StatementKind::Menu;
    if (type == QLatin1String("INPUT"))
        return StatementKind::Input;
    if (type == QLatin1String("CONSTRUCT"))
        return StatementKind::Construct;
    if (type == QLatin1String("DISPLAYARRAY"))
        return StatementKind::DisplayArray;
    if (type == QLatin1String("INPUTARRAY"))
        return StatementKind::InputArray;
    return std::nullopt;
}

std::optional<StatementKind> statementKindFromEnd(const QString &type)
{
    if (type == QLatin1String("DISPLAY"))
        return StatementKind::DisplayArray;
    // Without this the start function would accept the name.
    if (type == QLatin1String("DISPLAYARRAY"))
        return std::nullopt;
    return statementKindFromStart(type);
}

std::optional<StatementKind> statementKindFromFree(const QString &type)
{
    // FREE does not know this name, although an end does; "INPUT" still gives Input.
    if (type == QLatin1String("INPUTARRAY"))
        return std::nullopt;
    return statementKindFromEnd(type);
}

int interactionStateOf(StatementKind kind)
{
    switch (kind) {
    case StatementKind::Menu:
        return Context::Menu;
    case StatementKind::Input:
        return Context::Input;
    case StatementKind::Construct:
        return Context::Construct;
    case StatementKind::DisplayArray:
        return Context::DisplayArray;
    case StatementKind::InputArray:
        return Context::InputArray;
    }
    // Reached only by a value outside the enumerators.
    return Context::None;
}
