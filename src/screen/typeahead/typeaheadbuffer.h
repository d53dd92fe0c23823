#pragma once

#include <QKeyEvent>

#include <deque>
#include <memory>

// The keys a user typed while the program was busy, in arrival order. Each entry is an owned copy of the
// key press (type, key, modifiers, text, auto-repeat and count; no native codes), so a replayed key is
// sent by the client itself and is never taken for a new spontaneous press. GUI thread.
class TypeAheadBuffer
{
public:
    TypeAheadBuffer() = default;
    TypeAheadBuffer(const TypeAheadBuffer &) = delete;
    TypeAheadBuffer &operator=(const TypeAheadBuffer &) = delete;

    void append(const QKeyEvent &event);
    int count() const { return static_cast<int>(m_keys.size()); }
    bool isEmpty() const { return m_keys.empty(); }
    QKeyEvent *first() const { return m_keys.empty() ? nullptr : m_keys.front().get(); }
    QKeyEvent *at(int index) const { return m_keys.at(static_cast<size_t>(index)).get(); }
    void dropFirst();
    void clear() { m_keys.clear(); }

private:
    std::deque<std::unique_ptr<QKeyEvent>> m_keys;
};
