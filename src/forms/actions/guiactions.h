#pragma once

#include "widgets/events/fglevent.h"

#include <QList>
#include <QString>

class QObject;

// What a triggered form command does when the client may run it itself.
enum class GuiActionEffect {
    NotGuiAction,   // no GUI action of that name: the program receives it
    ProgramHandles, // the program registered the name in the current context
    CloseRefused,   // a close on the master menu form while module forms run: warning toast only
    Accept,         // the form's accept
    RequestClose,   // the form lifecycle's close request
    InsertRow,
    DeleteRow,
    CopySelection, // the focused field's selection to the clipboard
    Ignored,       // editcut, editpaste, nextpage, prevpage: nothing
    NextField,
    PrevField,
    NextRow,
    PrevRow,
    FirstRow,
    LastRow,
    NextTab,
    PrevTab,
};

// The text of the warning toast of a refused close, and how long it shows.
inline constexpr char closeRefusedText[] = "Bitte schließen Sie zuerst alle Module";
inline constexpr int closeRefusedToastMs = 3000;

// "cancel", "ende" and "abbruch" (exact).
bool isCloseActionName(const QString &name);

// A menu action, ON ACTION or ON KEY registered with that name (exact) in the current events.
bool programHandlesAction(const QList<Fgl::Event> *events, const QString &name);

// The effect of a triggered command: a refused close first (closeRefused: the form is the master form
// of its company and ending is not allowed), then the program's own handler, then the GUI action of the
// name. Every result but NotGuiAction and ProgramHandles means the client handled the command.
GuiActionEffect guiActionEffect(const QString &name, const QList<Fgl::Event> *events, bool closeRefused);

// The form operation a row, field or folder-page command runs: the form's slot of that name (the field
// and row moves with sendEvent true), or its insert-row / delete-row operation. Null for the other
// effects.
struct FormCommandCall
{
    const char *method = nullptr;
    bool withSendEvent = false;
};
FormCommandCall formCommandForEffect(GuiActionEffect effect);

// Runs that operation on the form by name. False, with a warning, when the effect has none or the form
// does not offer it.
bool runFormCommand(QObject *form, GuiActionEffect effect);

// The stderr line of a close command that no 4GL handler takes ("... handlersInContext=-1" without a
// current event list).
QString noHandlerTraceLine(const QString &timestamp, const QString &actionName, const QString &windowName,
                           int contextDepth, const QList<Fgl::Event> *events, int state);

// The event a command the program receives becomes: ON KEY when the current events register an ON KEY
// whose attribute, or the key name of its code, equals the name ignoring case; else ON ACTION. The field
// is the column name of the focused field in INPUT, CONSTRUCT and INPUT ARRAY.
Fgl::Event triggeredActionEvent(const QString &actionName, const QList<Fgl::Event> *events, int state,
                                const QString &focusedColumnName);

// The fatal-error text of a handler reached by something that is not an Action.
QString actionSenderErrorText(const QString &formName, const QObject *sender);
inline constexpr char actionSenderErrorTitle[] = "Action error";
