#pragma once

#include <QKeyEvent>

#include <deque>
#include <memory>

// The keys a user typed while the program was busy, in arrival order. Each entry is an owned copy of the
// key press (type, key, modifiers, text, auto-repeat and count; no native codes), so a replayed key is
// sent by the client itself and is never taken for a new spontaneous press. An entry may also be a held
// move: the step to the next field that a filled auto-next field owes while the program is busy, kept as
// a Tab in front of the keys typed after it. GUI thread.
class TypeAheadBuffer
{
public:
    TypeAheadBuffer() = default;
    TypeAheadBuffer(const TypeAheadBuffer &) = delete;
    TypeAheadBuffer &operator=(const TypeAheadBuffer &) = delete;

    void append(const QKeyEvent &event);
    // Puts a held move in front of every key.
    void prependHeldMove();
    int count() const { return static_cast<int>(m_keys.size()); }
    bool isEmpty() const { return m_keys.empty(); }
    QKeyEvent *first() const { return m_keys.empty() ? nullptr : m_keys.front().key.get(); }
    QKeyEvent *at(int index) const { return m_keys.at(static_cast<size_t>(index)).key.get(); }
    bool firstIsHeldMove() const { return !m_keys.empty() && m_keys.front().heldMove; }
    bool isHeldMove(int index) const { return m_keys.at(static_cast<size_t>(index)).heldMove; }
    void dropFirst();
    void clear() { m_keys.clear(); }

private:
    struct Entry
    {
        std::unique_ptr<QKeyEvent> key;
        bool heldMove = false;
    };
    std::deque<Entry> m_keys;
};
