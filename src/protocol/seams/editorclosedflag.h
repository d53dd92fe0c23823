#pragma once

#include <QMetaType>

#include <atomic>
#include <memory>

// The closed state of an editor window that a protocol worker waits for: the window sets it on the GUI
// thread when it is closed (saved or not, also when saving failed), the worker polls it.
class EditorClosedState
{
public:
    void markClosed() { m_closed.store(true); }
    bool isClosed() const { return m_closed.load(); }

private:
    std::atomic<bool> m_closed{false};
};

// Shared by the window and the waiting worker, so neither outlives what the other reads.
using EditorClosedFlag = std::shared_ptr<EditorClosedState>;
Q_DECLARE_METATYPE(EditorClosedFlag)
