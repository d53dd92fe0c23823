/*
 * Keeps the sub-window records in one list whose last element is the top, so a higher index means
 * nearer to the top. Lookups scan the list by window pointer. The decisions combine that order
 * with the pid links: topmostRelatedChild uses isDescendantPid to find windows of started
 * programs, and successorIndex looks for the same program first and then its parent.
 */
#include "windows/containers/subwindowstack.h"

#include <QMdiSubWindow>
#include <QVariant>

#include <cstdio>

namespace {

// A pid chain longer than this is taken as a loop.
constexpr int maxAncestorSteps = 20;

} // namespace

// The pointer leads into the list itself, so it must not be kept across append, take, moveToTop or
// clear.
const SubWindowStack::Record *SubWindowStack::find(const QMdiSubWindow *subWindow) const
{
    for (const Record &record : m_records) {
        if (record.window == subWindow)
            return &record;
    }
    return nullptr;
}

SubWindowStack::Record *SubWindowStack::find(const QMdiSubWindow *subWindow)
{
    for (Record &record : m_records) {
        if (record.window == subWindow)
            return &record;
    }
    return nullptr;
}

// The other records keep their order, but those above the removed one move down by one index.
std::optional<SubWindowStack::Record> SubWindowStack::take(const QMdiSubWindow *subWindow)
{
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).window == subWindow)
            return m_records.takeAt(i);
    }
    return std::nullopt;
}

// The order of the others is kept: A, B, C becomes B, C, A when A is moved. An unknown window
// changes nothing.
void SubWindowStack::moveToTop(const QMdiSubWindow *subWindow)
{
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).window == subWindow) {
            if (i != m_records.size() - 1)
                m_records.append(m_records.takeAt(i));
            return;
        }
    }
}

// Climbs from record to record by parentPid. With 30 started by 20 and 20 by 10, asking for 30
// under 10 goes 30, 20, 10 and returns the isRelated flag of the record of 20, the one directly
// below the ancestor. Pid 0 stands for no program and ends the climb; a pid without a record gives
// false.
bool SubWindowStack::isDescendantPid(int pid, int ancestorPid) const
{
    if (ancestorPid == 0)
        return false;
    int c = pid;
    for (int step = 0; step < maxAncestorSteps && c != 0; ++step) {
        for (const Record &record : m_records) {
            if (record.pid == c) {
                c = record.parentPid;
                if (c == ancestorPid)
                    return record.isRelated;
                break;
            }
        }
    }
    return false;
}

QMdiSubWindow *SubWindowStack::topmostRelatedChild(QMdiSubWindow *subWindow,
                                                   QList<QMdiSubWindow *> *companions) const
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).window == subWindow) {
            index = i;
            break;
        }
    }
    // Without a program there are no child windows to look for, so pid 0 is treated like a missing
    // record.
    if (index < 0 || m_records.at(index).pid == 0) {
        std::fprintf(stderr,
                     "Z-ORDER: findTopmostRelatedChild: window not found in stack (index=%d pid=%d)\n",
                     int(index), index < 0 ? 0 : m_records.at(index).pid);
        return nullptr;
    }
    const Record self = m_records.at(index);
    std::fprintf(
        stderr, "Z-ORDER: findTopmostRelatedChild for '%s' index=%d pid=%d parentPid=%d groupId=%d\n",
        subWindow->windowTitle().toUtf8().constData(), int(index), self.pid, self.parentPid, self.groupId);
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        const Record &record = m_records.at(i);
        std::fprintf(stderr, "Z-ORDER:   [%d] '%s' pid=%d parentPid=%d isRelated=%d groupId=%d\n", int(i),
                     record.window ? record.window->windowTitle().toUtf8().constData() : "(null)", record.pid,
                     record.parentPid, record.isRelated ? 1 : 0, record.groupId);
    }
    QMdiSubWindow *best = nullptr;
    qsizetype bestIndex = -1;
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        const Record &record = m_records.at(i);
        if (!record.window || record.window == subWindow || !record.window->isVisible() ||
            record.groupId != self.groupId)
            continue;
        const QWidget *content = record.window->widget();
        // Companions of descendant programs are collected wherever they lie in the stack, and the
        // caller may pass null if it does not want them.
        if (content && content->property("nyxHelpCompanion").toBool()) {
            if (companions && record.isRelated && isDescendantPid(record.pid, self.pid))
                companions->append(record.window);
            continue;
        }
        if (!record.isRelated)
            continue;
        bool match = false;
        const QByteArray title = record.window->windowTitle().toUtf8();
        // Within one program only windows above this one count, while a descendant program's
        // window counts even from below. In the stack child, A, B, where A and B share a pid,
        // asking for A matches both others and yields B, the higher one.
        if (record.pid == self.pid && i > index) {
            std::fprintf(stderr, "Z-ORDER:   Case 1 match: [%d] '%s' (same PID, higher index)\n", int(i),
                         title.constData());
            match = true;
        } else if (record.pid != self.pid && isDescendantPid(record.pid, self.pid)) {
            std::fprintf(stderr, "Z-ORDER:   Case 2 match: [%d] '%s' (descendant, pid=%d ancestor=%d)\n",
                         int(i), title.constData(), record.pid, self.pid);
            match = true;
        }
        if (match && i > bestIndex) {
            best = record.window;
            bestIndex = i;
        }
    }
    if (best)
        std::fprintf(stderr, "Z-ORDER:   => topmost child: '%s' at index %d\n",
                     best->windowTitle().toUtf8().constData(), int(bestIndex));
    else
        std::fprintf(stderr, "Z-ORDER:   => no related child found\n");
    std::fflush(stderr);
    return best;
}

// Has to be called while the closing window still has its record; after take the answer would be
// -2. The index returned also counts that record, so it is valid only until the list changes.
int SubWindowStack::successorIndex(QMdiSubWindow *closing, bool wasActive) const
{
    qsizetype closingIndex = -1;
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).window == closing)
            closingIndex = i;
    }
    if (closingIndex < 0)
        return -2;
    if (!wasActive)
        return -1;
    const Record &closed = m_records.at(closingIndex);
    // isHidden() is true only for a window that is itself hidden, so windows still qualify while
    // the container around them is not shown.
    auto eligible = [closing](const Record &record) {
        return record.window && record.window != closing && !record.window->isHidden();
    };
    if (closed.pid != 0) {
        // Searching from the end finds the window nearest the top first.
        for (qsizetype i = m_records.size() - 1; i >= 0; --i) {
            if (i != closingIndex && eligible(m_records.at(i)) && m_records.at(i).pid == closed.pid)
                return int(i);
        }
    }
    if (closed.isRelated && closed.parentPid > 0) {
        for (qsizetype i = m_records.size() - 1; i >= 0; --i) {
            if (eligible(m_records.at(i)) && m_records.at(i).pid == closed.parentPid)
                return int(i);
        }
    }
    return -2;
}
