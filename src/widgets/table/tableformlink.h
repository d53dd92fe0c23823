#pragma once

#include <QStringList>

class QObject;
class QWidget;

// What a screen-array table asks of its form window beyond DialogForm (widgets/context/dialogform.h).
// The form window (FglForm) implements both; a table whose parent implements neither has no form and
// raises no events.
//
// The table reaches the rest of the form through DialogForm (current dialog context, registered events,
// event queue, current field widget, sort flag) and through its own signals, which the form connects
// when it takes its layout: fieldEvent, addToQueue, nextfield, prevfield, setArrLineSignal, accepted and
// error (the status line). The cell-editor delegate connects each editor to the form's slots by name:
// fieldEvent(Fgl::Event), nextfield(), prevfield(), setBufferTouched(), checkField() and
// setLastCursor(int,int); a slot the form lacks is skipped.
class TableFormLink
{
public:
    virtual ~TableFormLink() = default;

    // True while the form waits for the user's input (outside such a wait the form keeps only "ACCEPT"
    // and "INTERRUPT" in its queue).
    virtual bool isWaitingForInput() const = 0;

    // What a running paste and a cell drop ask of the form; a form without a program answers with the
    // defaults.
    // The program's windows a paste lets the user work in: the form's 4GL dialog, the program's open
    // prompt, the program's current window.
    virtual QWidget *formDialogWidget() const { return nullptr; }
    virtual bool hasProgram() const { return false; }
    virtual QWidget *programPrompt() const { return nullptr; }
    virtual QWidget *programCurrentForm() const { return nullptr; }
    // The six texts of the last drop (source table, row, column; target table, row, column).
    virtual void setLastTableDrop(const QStringList &references) { Q_UNUSED(references) }
    // Raises ON ACTION of that name as a button of the form would.
    virtual void raiseOnAction(const QString &actionName) { Q_UNUSED(actionName) }
};

// The form window behind an object as a table's form link; null for anything else.
inline TableFormLink *tableFormLink(QObject *object)
{
    return dynamic_cast<TableFormLink *>(object);
}
