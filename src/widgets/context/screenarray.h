#pragma once

#include <QModelIndex>
#include <QTableView>

// What a dialog context needs of a screen-array table beyond QTableView: the array counters and modes it
// pushes and the cursor bookkeeping it takes over. The screen-array table (TableView) implements it.
class ScreenArray
{
public:
    virtual ~ScreenArray() = default;

    // ARRCOUNT as last given to setArrCount, and the pushes of ARRCOUNT and MAXARRSIZE.
    virtual int arrayCount() const = 0;
    virtual void setArrCount(int count) = 0;
    virtual void setMaxArrSize(int count) = 0;
    // The statement's NONEWLINES switch and whether the table belongs to an INPUT ARRAY.
    virtual void setNoNewLinesMode(bool on) = 0;
    virtual void setInputArrayMode(bool on) = 0;
    // Switches the table between input mode (INPUT ARRAY) and display mode.
    virtual void setInputEnabled(bool enabled) = 0;
    virtual bool isReadOnlyColumn(int column) const = 0;
    // Moves the cursor to a cell (row and column counted from 1).
    virtual void setCurrentField(int row, int column, bool sendEvents) = 0;
    // The cursor cell whose row change the context has not taken over yet (invalid when none).
    virtual QModelIndex pendingRowIndex() const = 0;
    virtual void clearPendingRowIndex() = 0;
    // Marks the table as belonging to a context that an inner statement has left behind.
    virtual void setContextInactive(bool inactive) = 0;
};

// The table view behind an object as a screen array; null for anything else.
inline ScreenArray *screenArray(QObject *object)
{
    return qobject_cast<QTableView *>(object) ? dynamic_cast<ScreenArray *>(object) : nullptr;
}
