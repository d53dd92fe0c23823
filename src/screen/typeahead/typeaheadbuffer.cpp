/*
 * Queues owned key copies in a deque: typed keys join at the back, held moves at the front.
 */
#include "screen/typeahead/typeaheadbuffer.h"

void TypeAheadBuffer::append(const QKeyEvent &event)
{
    m_keys.push_back({std::make_unique<QKeyEvent>(event.type(), event.key(), event.modifiers(), event.text(),
                                                  event.isAutoRepeat(), event.count()),
                      false});
}

void TypeAheadBuffer::prependHeldMove()
{
    m_keys.push_front({std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier), true});
}

// Destroys the event first() returned, so copy it beforehand.
void TypeAheadBuffer::dropFirst()
{
    if (!m_keys.empty())
        m_keys.pop_front();
}
