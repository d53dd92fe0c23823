#pragma once

#include <QList>

class Context;
class DialogForm;

// The dialog contexts of one program, one per nesting level of its dialog statements: an ON KEY block of
// an INPUT may start a DISPLAY ARRAY, which ends before the INPUT goes on. The last context is the
// current one. Starting an inner level parks the events queued on the form in the outer context and
// disables the outer fields; ending it gives them back and enables the outer fields again. Owned by the
// screen controller, which owns the contexts through it. GUI thread only.
class DialogContexts
{
public:
    DialogContexts() = default;
    ~DialogContexts();
    DialogContexts(const DialogContexts &) = delete;
    DialogContexts &operator=(const DialogContexts &) = delete;

    // The context at the index, creating contexts until it exists; null for a negative index. form is the
    // program's current form, or null.
    Context *getContext(int index, DialogForm *form);
    // Removes and deletes the context at the index and makes the last remaining one current on the form;
    // nothing for an index beyond the last.
    void freeContext(int index, DialogForm *form);

    Context *currentContext() const { return m_contexts.isEmpty() ? nullptr : m_contexts.last(); }
    int count() const { return static_cast<int>(m_contexts.size()); }
    Context *at(int index) const { return m_contexts.value(index); }

private:
    QList<Context *> m_contexts;
};
