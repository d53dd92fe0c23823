#pragma once

#include <QList>

#include <optional>

class QMdiSubWindow;

// A module container's order of importance of its sub-windows, independent of the MDI area's z-order:
// new windows go on top, a window the program makes current moves to the top, a destroyed one leaves.
// Records with the same group id are the windows of one program and of the related programs it started
// with RUN; their pid / parent pid links form the tree of programs. The stack decides which window takes
// the activation when one of a group is activated (a program never comes over the windows of a RUN child
// it waits for) and which becomes active after a close. GUI thread.
class SubWindowStack
{
public:
    struct Record
    {
        QMdiSubWindow *window = nullptr;
        int pid = 0;       // the program's process id; negative for utility windows
        int parentPid = 0; // the program that started it
        bool isRelated = true;
        int groupId = 0;
        bool visuallyMaximized = false;
    };

    const QList<Record> &records() const { return m_records; }
    bool isEmpty() const { return m_records.isEmpty(); }
    void append(const Record &record) { m_records.append(record); }
    void clear() { m_records.clear(); }
    QList<Record>::const_iterator begin() const { return m_records.cbegin(); }
    QList<Record>::const_iterator end() const { return m_records.cend(); }

    const Record *find(const QMdiSubWindow *subWindow) const;
    Record *find(const QMdiSubWindow *subWindow);
    // Takes the window's record out; none when it has no record.
    std::optional<Record> take(const QMdiSubWindow *subWindow);
    void moveToTop(const QMdiSubWindow *subWindow);

    // Whether the program pid descends from the ancestor through related links of the records.
    bool isDescendantPid(int pid, int ancestorPid) const;
    // The topmost window of the same group that the activation of the window goes to instead: a newer
    // window of its program or a window of a related descendant program; null when there is none. Help
    // companions are collected, never chosen. Writes its decision as "Z-ORDER:" lines to stderr.
    QMdiSubWindow *topmostRelatedChild(QMdiSubWindow *subWindow, QList<QMdiSubWindow *> *companions) const;
    // The position of the window to activate after closing goes: another visible window of its program,
    // else one of its parent program (related windows only); -1 when it was not active (keep the active
    // one), -2 when it has no record or nothing fits (the MDI area decides).
    int successorIndex(QMdiSubWindow *closing, bool wasActive) const;

private:
    QList<Record> m_records;
};
